#!/usr/bin/env bash
# redoz3uduruv-tag convert over a small library made here: CP932 tags (as Japanese Windows
# taggers wrote them) become Unicode that mutagen and GStreamer read right, every other frame
# keeps its bytes, a second run and --dry-run change nothing, -r walks nested folders through
# a symbolic link loop, and failures give one "PATH: reason" line and exit status 1.
source "$2/tests/common/tagtool-lib.bash"
PY=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# make_song FILE TITLE ARTIST: a v2.3 tag whose texts are CP932 in encoding 0, with cover art,
# lyrics, a TXXX and a PRIV frame.
make_song() {
    cp "$SRC/tests/data/mp3write/ffmpeg_v23.mp3" "$1"
    $PY - "$1" "$2" "$3" <<'PYEOF'
import sys
from mutagen.id3 import ID3, TIT2, TPE1, COMM, USLT, TXXX, PRIV
def legacy(s): return s.encode("cp932").decode("latin1")
t = ID3(sys.argv[1])
t.add(TIT2(encoding=0, text=legacy(sys.argv[2])))
t.add(TPE1(encoding=0, text=legacy(sys.argv[3])))
t.add(COMM(encoding=0, lang="jpn", desc="", text=legacy("コメントです")))
t.add(USLT(encoding=0, lang="jpn", desc="", text=legacy("一行目\n二行目")))
t.add(TXXX(encoding=0, desc=legacy("説明"), text=legacy("値")))
t.add(PRIV(owner="x.example", data=b"\x00\x01\xff\xfe"))
t.save(v2_version=3)
PYEOF
}

# frames FILE: mutagen's view of every frame (text as read, binary frames as a digest).
frames() {
    $PY - "$1" <<'PYEOF'
import sys, hashlib
from mutagen.id3 import ID3
t = ID3(sys.argv[1], translate=False)
out = ["version=%d" % t.version[1]]
for key in sorted(t.keys()):
    f = t[key]
    if key.startswith("PRIV"):
        out.append("PRIV:%s=%s" % (f.owner, hashlib.md5(f.data).hexdigest()))
    elif key.startswith("APIC"):
        out.append("%s=%s" % (key, hashlib.md5(f.data).hexdigest()))
    elif hasattr(f, "text"):
        text = f.text if isinstance(f.text, str) else "|".join(str(x) for x in f.text)
        out.append("%s=%s" % (key, text.replace("\n", "\\n")))
print(" ".join(out))
PYEOF
}

stamp() { stat -c '%Y.%y' "$@"; }

lib=$work/lib
mkdir -p "$lib/アルバム/disc2" "$lib/other"
make_song "$lib/アルバム/01.mp3" "桜の歌" "歌手"
make_song "$lib/アルバム/disc2/02.mp3" "夜明け" "バンド"
make_song "$lib/other/03.MP3" "ｶﾀｶﾅ題名" "表示"   # half-width kana, 0x95 0x5C ("表") trail byte
ln -s .. "$lib/アルバム/disc2/loop"                  # a loop back to アルバム
ln -s ../アルバム "$lib/other/again"                 # the same folder through a second name
printf 'not audio at all' > "$lib/other/notes.txt"
touch -d '2001-02-03 04:05:06' "$lib"/アルバム/01.mp3 "$lib"/アルバム/disc2/02.mp3 "$lib"/other/03.MP3

cover_before=$($PY -c "import sys;from mutagen.id3 import ID3;print(__import__('hashlib').md5(ID3(sys.argv[1]).getall('APIC')[0].data).hexdigest())" "$lib/アルバム/01.mp3")

# --dry-run: lists the changes, writes no byte and keeps every time.
sums=$(cd "$lib" && find . -type f -name '*.[mM][pP]3' -print0 | sort -z | xargs -0 md5sum)
times=$(cd "$lib" && find . -type f -print0 | sort -z | xargs -0 stat -c '%n %Y')
out=$("$TOOL" convert --dry-run -r "$lib")
check dry-status 0 $?
check dry-summary "3 would change, 0 unchanged, 0 failed" "$(tail -n 1 <<<"$out")"
case "$out" in *"01.mp3: TIT2: "*" → \"桜の歌\""*) ;; *) echo "FAIL dry-title: [$out]"; fail=1 ;; esac
# Files are converted on several threads but reported in walk order, each file's lines together.
check dry-order "$(printf '%s\n' "$lib/other/03.MP3" "$lib/other/again/01.mp3" "$lib/other/again/disc2/02.mp3")" \
      "$(sed -n 's/^\(.*\.[mM][pP]3\): .*/\1/p' <<<"$out" | uniq)"
check dry-bytes "$sums" "$(cd "$lib" && find . -type f -name '*.[mM][pP]3' -print0 | sort -z | xargs -0 md5sum)"
check dry-times "$times" "$(cd "$lib" && find . -type f -print0 | sort -z | xargs -0 stat -c '%n %Y')"

# -r: each song once (sorted), though two links lead back into アルバム.
out=$("$TOOL" convert -r --keep-mtime "$lib")
check convert-status 0 $?
check convert-summary "3 changed, 0 unchanged, 0 failed" "$out"
got=$(frames "$lib/アルバム/01.mp3")
for part in "TIT2=桜の歌" "TPE1=歌手" "COMM::jpn=コメントです" "USLT::jpn=一行目\\n二行目" "TXXX:説明=値" \
            "TXXX:mood=calm" "APIC:Album cover=$cover_before" "version=3" \
            "PRIV:x.example=$(printf '\x00\x01\xff\xfe' | md5sum | cut -d' ' -f1)"; do
    case " $got " in *" $part "*) ;; *) echo "FAIL mutagen: [$part] not in [$got]"; fail=1 ;; esac
done
case "$(frames "$lib/other/03.MP3")" in *"TIT2=ｶﾀｶﾅ題名 TPE1=表示"*) ;; *) echo "FAIL kana: $(frames "$lib/other/03.MP3")"; fail=1 ;; esac
check keep-mtime "2001-02-03 04:05:06" "$(stat -c '%y' "$lib/アルバム/01.mp3" | cut -c1-19)"
gst=$(env -u LC_MESSAGES gst-launch-1.0 -t filesrc location="$lib/アルバム/disc2/02.mp3" ! id3demux ! fakesink 2>&1 |
      sed -n 's/^ *\(title\|artist\): //p' | tr '\n' ' ')
check gstreamer "夜明け バンド " "$gst"

# A second run changes nothing: same bytes, same times.
touch -d '2002-01-01 00:00:00' "$lib/アルバム/01.mp3"
sums=$(cd "$lib" && find . -type f -name '*.[mM][pP]3' -print0 | sort -z | xargs -0 md5sum)
out=$("$TOOL" convert -r "$lib")
check again-summary "0 changed, 3 unchanged, 0 failed" "$out"
check again-bytes "$sums" "$(cd "$lib" && find . -type f -name '*.[mM][pP]3' -print0 | sort -z | xargs -0 md5sum)"
check again-mtime "2002-01-01 00:00:00" "$(stat -c '%y' "$lib/アルバム/01.mp3" | cut -c1-19)"

# --to v2.4-utf8: the version changes and so does every text frame's encoding.
"$TOOL" convert --to v2.4-utf8 "$lib/アルバム/01.mp3" >/dev/null
got=$(frames "$lib/アルバム/01.mp3")
case "$got" in "version=4 APIC:Album cover=$cover_before "*"TIT2=桜の歌"*) ;; *) echo "FAIL v24: [$got]"; fail=1 ;; esac

# Paths from standard input (NUL-separated), and --from-v1 on a file without an ID3v2 tag.
plain=$work/plain.mp3
cp "$SRC/tests/data/mp3write/ffmpeg_v23.mp3" "$plain"
"$TOOL" delete-v2 "$plain" >/dev/null && "$TOOL" set-v1 "$plain" --title "旧タグ" --track 5 --genre 13 >/dev/null
out=$(printf '%s\0' "$plain" | "$TOOL" convert --from-v1 -0 -)
check from-v1-summary "1 changed, 0 unchanged, 0 failed" "$out"
got=$(frames "$plain")
for part in "TIT2=旧タグ" "TRCK=5" "version=3"; do
    case " $got " in *" $part "*) ;; *) echo "FAIL from-v1: [$part] not in [$got]"; fail=1 ;; esac
done

# A v2.2 tag becomes the chosen version; --v1 update writes ID3v1 from the ID3v2 texts, with a
# warning for what does not fit; --v1 delete removes it.
v22=$work/v22.mp3
cp "$SRC/tests/data/mp3/v22.mp3" "$v22"
out=$("$TOOL" convert --to v2.4-utf8 --v1 update "$v22")
check v22-summary "1 changed, 0 unchanged, 0 failed" "$out"
check v22-version '"v2Version":4' "$("$TOOL" info "$v22" | grep -o '"v2Version":[0-9]*')"
check v22-v1 '"v1Title":"v2 two"' "$("$TOOL" info "$v22" | grep -o '"v1Title":"[^"]*"')"
"$TOOL" set-v2 "$v22" --title "とても長い題名がここにあります二十文字" >/dev/null
err=$("$TOOL" convert --v1 update "$v22" 2>&1 >/dev/null)
check v1-cut "$v22: ID3v1 title cut to 30 bytes" "$err"
"$TOOL" convert --v1 delete "$v22" >/dev/null
check v1-deleted '"hasV1":0' "$("$TOOL" info "$v22" | grep -o '"hasV1":[0-9]')"

# Failures: one line each, the others still converted, exit status 1.
make_song "$work/ok.mp3" "題名" "人"
printf 'plain text, no audio' > "$work/text.mp3"
err=$("$TOOL" convert "$work/missing.mp3" "$work/text.mp3" "$work/ok.mp3" 2>&1 >"$work/out")
check errors-status 1 $?
check errors-lines "$(printf '%s\n' "$work/missing.mp3: no such file" "$work/text.mp3: not an MP3 file")" "$err"
check errors-summary "1 changed, 0 unchanged, 2 failed" "$(cat "$work/out")"

# A read-only file: as an unprivileged user when the tests run as root.
make_song "$work/ro.mp3" "題名" "人"
chmod 0444 "$work/ro.mp3"
before=$(md5sum < "$work/ro.mp3")
if [ "$(id -u)" -eq 0 ]; then
    chmod 0755 "$work"
    err=$(setpriv --reuid=65534 --regid=65534 --clear-groups "$TOOL" convert "$work/ro.mp3" 2>&1 >/dev/null)
else
    err=$("$TOOL" convert "$work/ro.mp3" 2>&1 >/dev/null)
fi
check readonly-status 1 $?
check readonly-line "$work/ro.mp3: permission denied" "$err"
check readonly-bytes "$before" "$(md5sum < "$work/ro.mp3")"

# A tag whose size reaches into the audio: convert and set-v2's frame options refuse with the
# writer's reason (one line, exit status 1) when the new frames do not fit before the audio or
# the audio follows the frames right away; the file stays byte for byte. A tag whose new frames
# fit keeps the audio at its offsets.
for case in "legacy_tag_into_audio:パディングでもないデータ" "frames_then_audio:読み取れないフレーム"; do
    name=${case%%:*}
    reason=${case#*:}
    f=$work/$name.mp3
    cp "$SRC/tests/data/mp3/$name.mp3" "$f"
    before=$(md5sum < "$f")
    err=$("$TOOL" convert --to v2.4-utf8 "$f" 2>&1 >/dev/null)
    check "$name-status" 1 $?
    case "$err" in "$f: "*"$reason"*) ;; *) echo "FAIL $name-reason: [$err]"; fail=1 ;; esac
    check "$name-lines" 1 "$(wc -l <<<"$err")"
    err=$("$TOOL" set-v2 "$f" --album-artist "とても長いアルバムアーティスト" 2>&1 >/dev/null)
    check "$name-set-status" 1 $?
    case "$err" in "$f: "*"$reason"*) ;; *) echo "FAIL $name-set-reason: [$err]"; fail=1 ;; esac
    check "$name-bytes" "$before" "$(md5sum < "$f")"
done
f=$work/into.mp3
cp "$SRC/tests/data/mp3/tag_size_into_audio.mp3" "$f"
kept=$((10 + 26 + 19 + 40))  # header, TIT2, TPE1, padding: the audio starts here
before=$(tail -c +$((kept + 1)) "$f" | md5sum)
size=$(stat -c %s "$f")
out=$("$TOOL" convert --to v2.4-utf8 "$f")
check into-summary "1 changed, 0 unchanged, 0 failed" "$out"
check into-audio "$before" "$(tail -c +$((kept + 1)) "$f" | md5sum)"
check into-size "$size" "$(stat -c %s "$f")"
check into-version '"v2Version":4' "$("$TOOL" info "$f" | grep -o '"v2Version":[0-9]*')"

"$TOOL" convert --to v9 "$work/ok.mp3" 2>/dev/null
check usage-status 2 $?
"$TOOL" convert --help | grep -q -- "--from-v1"
check help-status 0 $?

exit $fail
