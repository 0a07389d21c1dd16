#!/usr/bin/env bash
# Two real processes: a second start hands its paths to the running instance in order and
# exits 0; three paths sent while the first instance is still starting all load; SIGTERM
# writes lastlist.m3u and the window state like "終了".
set -euo pipefail
BUILD=$(cd "$1" && pwd); SRC=$(cd "$2" && pwd)
[ -x "$BUILD/src/app/redoz3uduruv" ] || { echo "player not built: skipped"; exit 0; }
source "$SRC/tests/app/xvfb-lib.bash"
start_xvfb
make_songs a.mp3 b.mp3 c.mp3 d.mp3 e.mp3 f.mp3 "g h.mp3"
S="$WORK/songs"
printf '[main]\nstartload=1\nmainwindowx=30\nmainwindowy=40\nlistwindowx=30\nlistwindowy=40\nrepeat=2\n' \
  >"$REDOZ3UDURUV_HOME/redoz3uduruv.ini"

# 1. Paths handed over while the first instance starts: sent at once, all three load.
start_player "$S/a.mp3"
wait_for_socket
"$PLAYER" "$S/b.mp3" "$S/c.mp3" "$S/d.mp3" >>"$WORK/second.log" 2>&1 || fail "early second start: status $?"
wait_for_window

# 2. A second start after start-up, with a relative path: arrives in order, exits 0.
(cd "$S" && "$PLAYER" e.mp3 "$S/f.mp3" "g h.mp3") >>"$WORK/second.log" 2>&1 || fail "second start: status $?"
# A second start without paths only raises the running one.
"$PLAYER" >>"$WORK/second.log" 2>&1 || fail "second start without paths: status $?"

stop_player
got=$(tr -d '\r' <"$REDOZ3UDURUV_HOME/lastlist.m3u")
expected=$(printf '%s\n' "$S/a.mp3" "$S/b.mp3" "$S/c.mp3" "$S/d.mp3" "$S/e.mp3" "$S/f.mp3" "$S/g h.mp3")
expect_eq "lastlist.m3u" "$got" "$expected"
expect_eq mainwindowshow "$(ini_value main mainwindowshow)" 1
expect_eq listwindowshow "$(ini_value main listwindowshow)" 1
expect_eq mainwindowx "$(ini_value main mainwindowx)" 30
expect_eq mainwindowy "$(ini_value main mainwindowy)" 40
expect_eq "list docked below the main window: x" "$(ini_value main listwindowx)" 30
expect_eq "list docked below the main window: y" "$(ini_value main listwindowy)" 160
# Command-line paths do not restore the saved play modes; the close saves the player's.
expect_eq repeat "$(ini_value main repeat)" 0

# 3. The next start reads lastlist.m3u back (startload 1) and plays nothing.
start_player
wait_for_window
stop_player
got=$(tr -d '\r' <"$REDOZ3UDURUV_HOME/lastlist.m3u")
expect_eq "lastlist.m3u after a start with startload 1" "$got" "$expected"
echo "ok"
