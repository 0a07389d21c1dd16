#!/usr/bin/env bash
# redoz3uduruv-tag set-v1 / set-v2 / delete-v1 / delete-v2 / rename on a copy of a fixture:
# the written tags as mutagen reads them, unchanged files, "PATH: reason" lines on errors and the
# summary line; several files, --dry-run and --keep-mtime.
source "$2/tests/common/tagtool-lib.bash"
CHECK="/usr/bin/python3 $SRC/tests/data/mp3write/mutagen_check.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

f=$work/song.mp3
cp "$SRC/tests/data/mp3write/ffmpeg_v24.mp3" "$f"

out=$("$TOOL" set-v2 "$f" --title "新しい題名" --track 3/12 --url "http://例.jp/")
check set-v2-status 0 $?
check set-v2-summary "1 changed, 0 unchanged, 0 failed" "$out"
out=$($CHECK "$f" "TIT2=新しい題名" "TPE1=Someone" "TRCK=3/12" "WXXX=http://%E4%BE%8B.jp/" "count:APIC=1" "count:TXXX=1")
check set-v2-mutagen "" "$out"

"$TOOL" set-v1 "$f" --title "題名" --track 7 --genre 13 >/dev/null
check set-v1-status 0 $?
out=$("$TOOL" info "$f" | grep -o '"v1Title":"[^"]*","v1Artist":"[^"]*"')
check set-v1-title '"v1Title":"題名","v1Artist":""' "$out"
out=$("$TOOL" info "$f" | grep -o '"v1Track":[0-9]*,"v1Genre":[0-9]*')
check set-v1-track '"v1Track":7,"v1Genre":13' "$out"

out=$("$TOOL" rename "$f" '%1tr2 - %2ti')
check rename-status 0 $?
check rename-path "$work/07 - 新しい題名.mp3" "$(head -n 1 <<<"$out")"
f="$work/07 - 新しい題名.mp3"

# The README's example on a file without ID3v1: the empty fields are named, nothing renamed.
cp "$SRC/tests/data/mp3write/ffmpeg_v24.mp3" "$work/nov1.mp3"
out=$("$TOOL" rename "$work/nov1.mp3" '%1tr3 - %1ti' 2>"$work/err")
check rename-empty-status 1 $?
check rename-empty-msg "$work/nov1.mp3: パターンの次の項目が空なので、ファイル名を変更しません: %1ti (ID3v1 タイトル), %1tr (ID3v1 トラック)" "$(cat "$work/err")"
test -f "$work/nov1.mp3" || { echo "FAIL rename-empty: file gone"; fail=1; }
test -e "$work/000 - .mp3" && { echo "FAIL rename-empty: renamed"; fail=1; }

cp "$f" "$work/taken.mp3"
err=$("$TOOL" rename "$f" 'taken' 2>&1 >/dev/null)
check rename-exists-status-msg "$f: ファイル名を編集できませんでした ($work/taken.mp3)" "$err"
test -f "$f" || { echo "FAIL rename-exists: file gone"; fail=1; }

err=$("$TOOL" rename "$f" '%2ti/x' 2>&1 >/dev/null)
check rename-forbidden "$f: ファイル名に使えない文字があります (\\ / : * ? \" < > |): 新しい題名/x" "$err"

before=$(md5sum < "$f")
err=$("$TOOL" set-v2 "$f" --mode 7 2>&1)
check bad-mode-status 2 $?
chmod 0444 "$f"
if [ "$(id -u)" -eq 0 ]; then  # root may write anything: run as nobody
    chmod 0755 "$work"
    err=$(setpriv --reuid=65534 --regid=65534 --clear-groups "$TOOL" set-v2 "$f" --title "x" 2>&1 >/dev/null)
else
    err=$("$TOOL" set-v2 "$f" --title "x" 2>&1 >/dev/null)
fi
check readonly-status 1 $?
check readonly-msg "$f: permission denied" "$err"
chmod 0644 "$f"
check unchanged "$before" "$(md5sum < "$f")"

"$TOOL" delete-v2 "$f" >/dev/null && "$TOOL" delete-v1 "$f" >/dev/null
check delete-status 0 $?
out=$("$TOOL" info "$f" | grep -o '"v2TagSize":[0-9]*,.*"hasV1":[0-9],"hasV2":[0-9]' | sed 's/,.*,"hasV1"/ hasV1/')
check deleted '"v2TagSize":0 hasV1:0,"hasV2":0' "$out"

err=$("$TOOL" delete-v2 "$work/missing.mp3" 2>&1 >/dev/null)
check missing-status 1 $?
check missing-msg "$work/missing.mp3: no such file" "$err"

# A tag that grows past its room is written to a new file: a second hard link keeps the old
# content, and the tool says so on stderr (the write itself succeeds).
cp "$SRC/tests/data/mp3write/ffmpeg_v24.mp3" "$work/linked.mp3"
ln "$work/linked.mp3" "$work/other-name.mp3"
err=$("$TOOL" set-v2 "$work/linked.mp3" --comment "$(printf 'long comment %.0s' {1..400})" 2>&1 >/dev/null)
check hardlink-status 0 $?
case "$err" in
    "$work/linked.mp3: "*"ハードリンク"*) ;;
    *) echo "FAIL hardlink-warning: got [$err]"; fail=1 ;;
esac

# A tag whose size reaches into the audio: a title that does not fit before the audio bytes
# in it is refused with the reason, and the file stays byte for byte.
h=$work/into_audio.mp3
cp "$SRC/tests/data/mp3/tag_size_into_audio.mp3" "$h"
before=$(md5sum < "$h")
err=$("$TOOL" set-v2 "$h" --title "$(printf 'long title %.0s' {1..10})" 2>&1 >/dev/null)
check into-audio-status 1 $?
case "$err" in
    "$h: ID3v2タグの領域に、フレームでもパディングでもないデータ（音声など）が含まれています"*) ;;
    *) echo "FAIL into-audio-msg: got [$err]"; fail=1 ;;
esac
check into-audio-unchanged "$before" "$(md5sum < "$h")"

# Several files: one of them already holds the value (not written, mtime kept), one is not an
# MP3 file; --dry-run lists old → new and writes nothing; --keep-mtime keeps the time.
mkdir -p "$work/many/sub"
for n in 1 2 3; do cp "$SRC/tests/data/mp3write/ffmpeg_v24.mp3" "$work/many/sub/$n.mp3"; done
"$TOOL" set-v2 "$work/many/sub/2.mp3" --album "共通" >/dev/null
printf 'text' > "$work/many/sub/4.mp3"
touch -d '2003-04-05 06:07:08' "$work"/many/sub/*.mp3
sums=$(md5sum "$work"/many/sub/*.mp3)
out=$("$TOOL" set-v2 --dry-run -r "$work/many" --album "共通" 2>"$work/err")
check dry-status 1 $?
check dry-lines "$(printf '%s\n' "$work/many/sub/1.mp3: album: \"\" → \"共通\"" "$work/many/sub/3.mp3: album: \"\" → \"共通\"" \
                   "2 would change, 1 unchanged, 1 failed")" "$out"
check dry-error "$work/many/sub/4.mp3: not an MP3 file" "$(cat "$work/err")"
check dry-bytes "$sums" "$(md5sum "$work"/many/sub/*.mp3)"
out=$(printf '%s\n' "$work/many/sub/1.mp3" "$work/many/sub/2.mp3" | "$TOOL" set-v2 --keep-mtime --album "共通" -)
check many-summary "1 changed, 1 unchanged, 0 failed" "$out"
check many-mtime "2003-04-05 06:07:08 2003-04-05 06:07:08 2003-04-05 06:07:08" \
      "$(stat -c '%y' "$work"/many/sub/[123].mp3 | cut -c1-19 | tr '\n' ' ' | sed 's/ $//')"
out=$($CHECK "$work/many/sub/1.mp3" "TALB=共通")
check many-mutagen "" "$out"

# ID3v1 limits give warning lines, not silence.
err=$("$TOOL" set-v1 "$work/many/sub/3.mp3" --title "$(printf 'x%.0s' {1..31})" --year 20245 --track 3 \
      --comment "$(printf 'c%.0s' {1..29})" 2>&1 >/dev/null)
check v1-warnings "$(printf '%s\n' "$work/many/sub/3.mp3: ID3v1 title cut to 30 bytes" \
                     "$work/many/sub/3.mp3: ID3v1 year cut to 4 bytes" \
                     "$work/many/sub/3.mp3: ID3v1 track dropped: the comment takes all 30 bytes")" "$err"

# Common frames: album artist, disc, lyrics, cover art in and out, any frame by its ID; info
# reports them; the same values again change nothing.
g=$work/frames.mp3
cp "$SRC/tests/data/mp3write/ffmpeg_v23.mp3" "$g"
printf '\xff\xd8\xff\xe0 not really a jpeg' > "$work/cover.jpg"
set_frames() { "$TOOL" set-v2 "$g" --album-artist "アルバム歌手" --disc 1/2 --lyrics "$(printf '一行目\n二行目')" \
                   --cover "$work/cover.jpg" --remove TSSE; }
out=$(set_frames)
check frames-summary "1 changed, 0 unchanged, 0 failed" "$out"
out=$($CHECK "$g" "TPE2=アルバム歌手" "TPOS=1/2" "count:APIC=1" "count:TSSE=0" "TIT2=Old Title" "count:TXXX=1")
check frames-mutagen "" "$out"
lyrics=$(/usr/bin/python3 -c "import sys; from mutagen.id3 import ID3; print(ID3(sys.argv[1]).getall('USLT')[0].text)" "$g")
check frames-lyrics "$(printf '一行目\n二行目')" "$lyrics"
out=$("$TOOL" info "$g" | grep -o '"v2AlbumArtist.*')
check frames-info '"v2AlbumArtist":"アルバム歌手","v2Disc":"1/2","v2Lyrics":"一行目\n二行目","pictures":1,"coverMime":"image/jpeg","coverType":3,"coverSize":22}' "$out"
check frames-again "0 changed, 1 unchanged, 0 failed" "$(set_frames)"
"$TOOL" set-v2 "$g" --remove-cover >/dev/null
check frames-no-cover '"pictures":0' "$("$TOOL" info "$g" | grep -o '"pictures":[0-9]*')"
"$TOOL" set-v2 "$g" --cover "$work/text.txt" >/dev/null 2>&1
check frames-bad-cover 2 $?

# rename over many files: the track "3/12" counts as 3; a tab from a tag is refused.
mkdir -p "$work/ren"
cp "$SRC/tests/data/mp3write/ffmpeg_v24.mp3" "$work/ren/a.mp3"
cp "$SRC/tests/data/mp3write/ffmpeg_v24.mp3" "$work/ren/b.mp3"
"$TOOL" set-v2 "$work/ren/a.mp3" --track 3/12 --title "朝" >/dev/null
"$TOOL" set-v2 "$work/ren/b.mp3" --track 4/12 --title "$(printf 'tab\there')" >/dev/null
out=$("$TOOL" rename --pattern '%2tr2 %2ti' -r "$work/ren" 2>"$work/err")
check rename-many-status 1 $?
check rename-many-out "$(printf '%s\n' "$work/ren/03 朝.mp3" "1 changed, 0 unchanged, 1 failed")" "$out"
check rename-control "$work/ren/b.mp3: ファイル名に制御文字 (タブ、改行など) は使えません: \"04 tab\\there\"" "$(cat "$work/err")"

exit $fail
