#!/usr/bin/env bash
# A second start that goes away while the running instance shows the not-loaded box for
# its paths: the running instance survives pressing OK, still takes hand-offs and saves
# its list at the end. (The box used to run inside the socket's handler; the socket was
# deleted inside the box and OK crashed the player.)
set -euo pipefail
BUILD=$(cd "$1" && pwd); SRC=$(cd "$2" && pwd)
[ -x "$BUILD/src/app/redoz3uduruv" ] || { echo "player not built: skipped"; exit 0; }
source "$SRC/tests/app/xvfb-lib.bash"
start_xvfb
make_songs a.mp3 b.mp3
S="$WORK/songs"
printf '[main]\nstartload=1\n' >"$REDOZ3UDURUV_HOME/redoz3uduruv.ini"

start_player "$S/a.mp3"
wait_for_window

# The sender hands over a path that fails and stays connected until the box is open.
/usr/bin/python3 "$SRC/tests/app/fake_sender.py" "$XDG_RUNTIME_DIR/redoz3uduruv/instance.sock" \
  "$WORK/go" "$S/missing.mp3" >>"$WORK/sender.log" 2>&1 &
SENDER=$!
box=""
for _ in $(seq 200); do
  box=$(xdotool search --onlyvisible --name '^(エラー|Error)$' 2>/dev/null | head -n1) && [ -n "$box" ] && break
  kill -0 "$PLAYER_PID" 2>/dev/null || fail "player ended before the box opened"
  sleep 0.1
done
[ -n "$box" ] || fail "the not-loaded box did not open"
touch "$WORK/go"
wait "$SENDER" || fail "fake sender failed"
sleep 1  # the instance sees the disconnect while the box is open

# OK: the box's default button.
xdotool windowfocus --sync "$box" key --clearmodifiers Return
for _ in $(seq 100); do
  xdotool search --onlyvisible --name '^(エラー|Error)$' >/dev/null 2>&1 || break
  kill -0 "$PLAYER_PID" 2>/dev/null || fail "player ended when OK was pressed"
  sleep 0.1
done
xdotool search --onlyvisible --name '^(エラー|Error)$' >/dev/null 2>&1 && fail "the box did not close on OK"
sleep 0.5
kill -0 "$PLAYER_PID" 2>/dev/null || fail "player ended after the box closed"

# Still the running instance: a real second start is taken.
"$PLAYER" "$S/b.mp3" >>"$WORK/second.log" 2>&1 || fail "second start: status $?"
sleep 0.5
stop_player
expect_eq "lastlist.m3u" "$(tr -d '\r' <"$REDOZ3UDURUV_HOME/lastlist.m3u")" "$(printf '%s\n' "$S/a.mp3" "$S/b.mp3")"
echo "ok"
