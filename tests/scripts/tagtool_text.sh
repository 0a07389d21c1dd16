#!/usr/bin/env bash
# redoz3uduruv-tag text: song texts of the committed song-list fixtures, default and
# given formats, and the exit status for a file that cannot be read.
source "$2/tests/common/tagtool-lib.bash"
DATA=$SRC/tests/data/songlist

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
