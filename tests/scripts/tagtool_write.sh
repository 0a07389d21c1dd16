#!/usr/bin/env bash
# redoz3uduruv-tag set-v1 / set-v2 / delete-v1 / delete-v2 / rename on a copy of a fixture:
# the written tags as mutagen reads them, unchanged files and Japanese messages on errors.
set -u
BUILD=$1
SRC=$2
TOOL=$BUILD/tools/redoz3uduruv-tag
CHECK="/usr/bin/python3 $SRC/tests/data/mp3write/mutagen_check.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

check() {  # name expected actual
    if [ "$2" != "$3" ]; then
        echo "FAIL $1: expected [$2], got [$3]"
        fail=1
    fi
}

f=$work/song.mp3
cp "$SRC/tests/data/mp3write/ffmpeg_v24.mp3" "$f"

"$TOOL" set-v2 "$f" --title "新しい題名" --track 3/12 --url "http://例.jp/"
check set-v2-status 0 $?
out=$($CHECK "$f" "TIT2=新しい題名" "TPE1=Someone" "TRCK=3/12" "WXXX=http://%E4%BE%8B.jp/" "count:APIC=1" "count:TXXX=1")
check set-v2-mutagen "" "$out"

"$TOOL" set-v1 "$f" --title "題名" --track 7 --genre 13
check set-v1-status 0 $?
out=$("$TOOL" info "$f" | grep -o '"v1Title":"[^"]*","v1Artist":"[^"]*"')
check set-v1-title '"v1Title":"題名","v1Artist":""' "$out"
out=$("$TOOL" info "$f" | grep -o '"v1Track":[0-9]*,"v1Genre":[0-9]*')
check set-v1-track '"v1Track":7,"v1Genre":13' "$out"

out=$("$TOOL" rename "$f" '%1tr2 - %2ti')
check rename-status 0 $?
check rename-path "$work/07 - 新しい題名.mp3" "$out"
f="$work/07 - 新しい題名.mp3"

cp "$f" "$work/taken.mp3"
err=$("$TOOL" rename "$f" 'taken' 2>&1 >/dev/null)
check rename-exists-status-msg "ファイル名を編集できませんでした" "$err"
test -f "$f" || { echo "FAIL rename-exists: file gone"; fail=1; }

err=$("$TOOL" rename "$f" '%2ti/x' 2>&1 >/dev/null)
check rename-forbidden "$(printf 'ファイル名に以下の文字は使えません\n \\ / : * ? " < > |')" "$err"

before=$(md5sum < "$f")
err=$("$TOOL" set-v2 "$f" --mode 7 2>&1)
check bad-mode-status 2 $?
chmod 0444 "$f"
if [ "$(id -u)" -ne 0 ]; then
    err=$("$TOOL" set-v2 "$f" --title "x" 2>&1)
    check readonly-status 1 $?
    check readonly-msg "ID3v2タグを編集できませんでした" "$err"
fi
chmod 0644 "$f"
check unchanged "$before" "$(md5sum < "$f")"

"$TOOL" delete-v2 "$f" && "$TOOL" delete-v1 "$f"
check delete-status 0 $?
out=$("$TOOL" info "$f" | grep -o '"v2TagSize":[0-9]*,.*"hasV1":[0-9],"hasV2":[0-9]' | sed 's/,.*,"hasV1"/ hasV1/')
check deleted '"v2TagSize":0 hasV1:0,"hasV2":0' "$out"

err=$("$TOOL" delete-v2 "$work/missing.mp3" 2>&1)
check missing-status 1 $?
check missing-msg "ID3v2タグを削除できませんでした" "$err"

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

exit $fail
