#!/usr/bin/env bash
# A second start hands over before it builds any GUI: with no display at all it still
# gives its paths (or, without paths, only raises) to the running instance and exits 0.
# The command users start links no Qt at all; the GUI program started directly makes the
# same check.
# A crashed instance's socket left in XDG_RUNTIME_DIR does not stop the next first start.
# An instance that holds the lock but never listens is reported after the retries (exit 1).
# The start-up report for benchmarks survives its reader going away.
set -euo pipefail
BUILD=$(cd "$1" && pwd); SRC=$(cd "$2" && pwd)
[ -x "$BUILD/src/app/redoz3uduruv" ] || { echo "player not built: skipped"; exit 0; }
source "$SRC/tests/app/xvfb-lib.bash"
start_xvfb
make_songs a.mp3 b.mp3 c.mp3 d.mp3
S="$WORK/songs"
printf '[main]\nstartload=1\n' >"$REDOZ3UDURUV_HOME/redoz3uduruv.ini"

# second_start ARGS... : a start with no X server to reach (xcb, DISPLAY unset)
second_start() {
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$PLAYER" "$@" >>"$WORK/second.log" 2>&1
}

libs=$(ldd "$PLAYER") || fail "ldd $PLAYER"
if grep -qi -e qt -e libx -e libgl <<<"$libs"; then fail "the launcher links GUI libraries: $libs"; fi

start_player "$S/a.mp3"
wait_for_window
second_start "$S/b.mp3" || fail "second start without a display: status $?"
second_start || fail "second start without a display or paths: status $?"
PLAYER="$BUILD/src/app/redoz3uduruv-gui" second_start || fail "the GUI program's own second start: status $?"
sleep 0.5
stop_player
expect_eq "lastlist.m3u" "$(tr -d '\r' <"$REDOZ3UDURUV_HOME/lastlist.m3u")" "$(printf '%s\n' "$S/a.mp3" "$S/b.mp3")"

# A crash leaves the socket file behind; the next start is the first again.
start_player "$S/c.mp3"
wait_for_window
kill -KILL "$PLAYER_PID"
wait "$PLAYER_PID" 2>/dev/null || true
[ -S "$XDG_RUNTIME_DIR/redoz3uduruv/instance.sock" ] || fail "the crashed instance left no socket to test with"
# Without a display and without a running instance a start must try the GUI, and fail.
if (second_start "$S/d.mp3") 2>/dev/null; then fail "a start with a stale socket and no display claimed success"; fi
start_player "$S/c.mp3"
wait_for_window
second_start "$S/d.mp3" || fail "second start after a stale socket: status $?"
sleep 0.5
stop_player
expect_eq "lastlist.m3u after a stale socket" "$(tr -d '\r' <"$REDOZ3UDURUV_HOME/lastlist.m3u")" \
  "$(printf '%s\n' "$S/c.mp3" "$S/d.mp3")"

# REDOZ3UDURUV_READY_FD (for benchmarks): "ready" once started, then "list N" after each
# hand-off; a reader that has gone away does not end the player.
mkfifo "$WORK/report"
exec 8<>"$WORK/report"
export REDOZ3UDURUV_READY_FD=9
start_player "$S/a.mp3" 9>"$WORK/report" 8<&-  # the player holds only the writing end
unset REDOZ3UDURUV_READY_FD
read -r -t 30 line <&8 || fail "no ready line"
expect_eq "first report line" "$line" "ready"
second_start "$S/b.mp3" "$S/c.mp3" || fail "second start with a report: status $?"
read -r -t 30 line <&8 || fail "no list line after a hand-off"
expect_eq "report after a hand-off" "$line" "list 3"
exec 8<&-
second_start "$S/d.mp3" || fail "second start after the report reader left: status $?"
sleep 1
kill -0 "$PLAYER_PID" 2>/dev/null || fail "the player ended when its report reader had gone"
stop_player

# The lock held by a process that never listens: the second start retries, then says so.
flock "$XDG_RUNTIME_DIR/redoz3uduruv/instance.lock" sleep 120 &
HOLDER=$!
PIDS+=("$HOLDER")
sleep 0.3
"$PLAYER" "$S/a.mp3" >>"$WORK/second.log" 2>&1 &
SECOND=$!
PIDS+=("$SECOND")
box=""
for _ in $(seq 400); do
  box=$(xdotool search --onlyvisible --name '^redoz3uduruv$' 2>/dev/null | head -n1) && [ -n "$box" ] && break
  kill -0 "$SECOND" 2>/dev/null || break
  sleep 0.1
done
[ -n "$box" ] || fail "no box for an instance that never listens"
xdotool windowfocus --sync "$box" key --clearmodifiers Return
status=0
wait "$SECOND" || status=$?
expect_eq "status after the box" "$status" 1
kill "$HOLDER" 2>/dev/null || true
echo "ok"
