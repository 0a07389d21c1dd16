#!/usr/bin/env bash
# redoz3uduruv-tag text: song texts of the committed song-list fixtures, default and
# given formats, and the exit status for a file that cannot be read.
set -u
# The tool speaks the language of the locale; these checks compare its Japanese texts. Only
# the messages are Japanese: the other programs keep the UTF-8 character set of LANG.
unset LC_ALL
export LC_MESSAGES=ja_JP.UTF-8 2>/dev/null
BUILD=$1
SRC=$2
TOOL=$BUILD/tools/redoz3uduruv-tag
DATA=$SRC/tests/data/songlist
fail=0

check() {  # name expected actual
    if [ "$2" != "$3" ]; then
        echo "FAIL $1: expected [$2], got [$3]"
        fail=1
    fi
}

out=$("$TOOL" text "$DATA/tagged.mp3" "$DATA/plain.mp3")
check default "$(printf '  0:02  Artist - タイトル\n  0:02  plain.mp3')" "$out"

out=$("$TOOL" text --format '[%fn] %ti' "$DATA/tagged.mp3")
check format '  0:02  [tagged.mp3] タイトル' "$out"

out=$("$TOOL" text "$DATA/missing.mp3" "$DATA/plain.mp3" 2>/dev/null)
status=$?
check missing-status 1 "$status"
check missing-rest '  0:02  plain.mp3' "$out"

"$TOOL" text >/dev/null 2>&1
check usage-status 2 "$?"

exit $fail
