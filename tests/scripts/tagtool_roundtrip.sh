#!/usr/bin/env bash
# Round trip through other programs' files: for each tag-update fixture (written by mutagen,
# eyeD3, id3lib, kid3-cli, ffmpeg and by hand in CP932), set one field with the tag tool and
# compare mutagen's view of all frames before and after: only the edited frame differs.
source "$2/tests/common/tagtool-lib.bash"
FRAMES="/usr/bin/python3 $SRC/tests/data/tagupdate/mutagen_frames.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# fixture  option  value  frame ids that may change (regular expression on the frame key)
while IFS='|' read -r fixture option value frames; do
    f=$work/$fixture
    cp "$SRC/tests/data/tagupdate/$fixture" "$f"
    $FRAMES "$f" > "$work/before"
    if ! "$TOOL" set-v2 "$f" "$option" "$value"; then
        echo "FAIL $fixture: set-v2 $option failed"
        fail=1
        continue
    fi
    $FRAMES "$f" > "$work/after"
    changed=$(diff "$work/before" "$work/after" | grep '^[<>]' | cut -c3- | cut -f1 | sort -u | grep -Ev "^($frames)" )
    if [ -n "$changed" ]; then
        echo "FAIL $fixture $option: other frames changed: $changed"
        diff "$work/before" "$work/after"
        fail=1
    fi
    if ! grep -q "$value" "$work/after"; then
        echo "FAIL $fixture $option: the new value is not in the tag"
        fail=1
    fi
done <<'CASES'
mutagen_itunes.mp3|--year|2020|TYER|TDRC
mutagen_itunes.mp3|--comment|新しいコメント|COMM::jpn
mutagen_latin1.mp3|--title|Déjà vu (remix)|TIT2
eyed3_latin1.mp3|--year|2006|TYER|TDRC
id3lib.mp3|--artist|Lemmy|TPE1
kid3.mp3|--album|別のアルバム|TALB
ffmpeg.mp3|--composer|作曲者|TCOM
cp932.mp3|--year|2001|TYER
CASES

exit $fail
