#!/usr/bin/env bash
# What a second start may cost the running player, and what a frozen player costs it.
# 1. A runtime folder whose name is not UTF-8 still makes one instance: the second start
#    (the launcher, and the GUI program started directly) hands over and ends.
# 2. Against a stopped (SIGSTOP) player a second start gives up within seconds and says so:
#    on standard error, in a box where there is a display, exit status non-zero. Once the
#    player runs again it does not load those paths (their sender said it failed), and it
#    still takes the next second start.
set -euo pipefail
BUILD=$(cd "$1" && pwd); SRC=$(cd "$2" && pwd)
[ -x "$BUILD/src/app/redoz3uduruv" ] || { echo "player not built: skipped"; exit 77; }
for tool in Xvfb xdotool timeout; do
  command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done
source "$SRC/tests/app/xvfb-lib.bash"
start_xvfb
make_songs a.mp3 b.mp3 c.mp3 d.mp3 e.mp3
S="$WORK/songs"
printf '[main]\nstartload=1\n' >"$REDOZ3UDURUV_HOME/redoz3uduruv.ini"
export XDG_RUNTIME_DIR="$WORK/run-"$'\xff\xfe\x8b\xc8'
mkdir -m 700 "$XDG_RUNTIME_DIR"

# second_start WHAT PROGRAM ARGS... : at most 60 s, status in $status
second_start() {
  local what=$1
  shift
  status=0
  timeout 60 "$@" >>"$WORK/second.log" 2>&1 || status=$?
  [ "$status" != 124 ] || fail "$what: still running after 60 s (it became another player, or waits too long)"
}

start_player "$S/a.mp3"
wait_for_window
[ -S "$XDG_RUNTIME_DIR/redoz3uduruv/instance.sock" ] || fail "no socket in the runtime folder named by its bytes"
second_start "launcher" "$PLAYER" "$S/b.mp3"
expect_eq "launcher's second start" "$status" 0
second_start "GUI program" "$BUILD/src/app/redoz3uduruv-gui" "$S/c.mp3"
expect_eq "GUI program's second start" "$status" 0

# The player stops answering.
sleep 0.5
kill -STOP "$PLAYER_PID"
: >"$WORK/second.log"
second_start "launcher without a display against a stopped player" \
  env -u DISPLAY QT_QPA_PLATFORM=xcb "$PLAYER" "$S/d.mp3"
[ "$status" != 0 ] || fail "a second start against a stopped player reported success"
grep -q "the running player does not answer" "$WORK/second.log" || fail "no word on standard error"

"$PLAYER" "$S/d.mp3" >>"$WORK/second.log" 2>&1 &
SECOND=$!
PIDS+=("$SECOND")
box=""
for _ in $(seq 600); do
  box=$(xdotool search --onlyvisible --pid "$SECOND" 2>/dev/null | head -n1) && [ -n "$box" ] && break
  kill -0 "$SECOND" 2>/dev/null || break
  sleep 0.1
done
[ -n "$box" ] || fail "no box for a player that does not answer"
xdotool windowfocus --sync "$box" key --clearmodifiers Return
status=0
wait "$SECOND" || status=$?
expect_eq "status after the box" "$status" 1

kill -CONT "$PLAYER_PID"
sleep 1
second_start "launcher after the player runs again" "$PLAYER" "$S/e.mp3"
expect_eq "second start after SIGCONT" "$status" 0
sleep 0.5
stop_player
expect_eq "lastlist.m3u" "$(tr -d '\r' <"$REDOZ3UDURUV_HOME/lastlist.m3u")" \
  "$(printf '%s\n' "$S/a.mp3" "$S/b.mp3" "$S/c.mp3" "$S/e.mp3")"
echo "ok"
