#!/usr/bin/env bash
# redoz3uduruv-tag and the undo journals it does not trust: a journal folder others may write
# into, and a FIFO named as a journal. Each is told once on standard error, the commands work
# as usual and nothing hangs.
source "$2/tests/common/tagtool-lib.bash"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
DATA=$SRC/tests/data/songlist
journal=$work/state/redoz3uduruv/journal
mkdir -p "$journal"
sleep 0 & wait $!
dead=$!  # a pid no process has any more

# A folder every user may write into: nothing in it is read.
chmod 0777 "$journal"
err=$(XDG_STATE_HOME=$work/state timeout 60 "$TOOL" text "$DATA/tagged.mp3" "$DATA/plain.mp3" 2>&1 >/dev/null)
check unsafe-status 0 $?
check unsafe-message "書き込みの取り消し記録のフォルダ \"$journal\" は、他のユーザーのもの、他のユーザーが書き込めるもの、またはリンクです その中の記録は使いません" "$err"

# A FIFO in our own folder: left alone, told once, no hang.
chmod 0700 "$journal"
mkfifo "$journal/$dead-0badf00d.journal"
err=$(XDG_STATE_HOME=$work/state timeout 60 "$TOOL" text "$DATA/tagged.mp3" "$DATA/plain.mp3" 2>&1 >/dev/null)
check fifo-status 0 $?
check fifo-message "書き込みの取り消し記録 \"$journal/$dead-0badf00d.journal\" は、他のユーザーのもの、他のユーザーが書き込めるもの、通常のファイルでないもの、または大きすぎるものです 使わずにそのまま残しました" "$err"
[ -p "$journal/$dead-0badf00d.journal" ] || { echo "FAIL fifo-left: the FIFO was removed"; fail=1; }

exit $fail
