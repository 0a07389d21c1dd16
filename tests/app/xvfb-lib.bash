# Shared by the process tests in tests/scripts/app_*.sh (sourced, not run).
# Starts a private Xvfb on a free display, a private data folder and runtime folder, and
# cleans everything up on exit. Needs BUILD set.

PLAYER="$BUILD/src/app/redoz3uduruv"
WORK=$(mktemp -d /tmp/redoz-apptest.XXXXXX)
XVFB_PID=""
PIDS=()

cleanup() {
  for p in "${PIDS[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; for f in "$WORK"/*.log; do echo "--- $f"; cat "$f"; done >&2; exit 1; }

start_xvfb() {
  exec 3>"$WORK/display"
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
  exec 3>&-
  [ -s "$WORK/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$WORK/display")"
  mkdir -p "$WORK/home" "$WORK/runtime" "$WORK/songs"
  chmod 700 "$WORK/runtime"
  export REDOZ3UDURUV_HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/runtime"
  export REDOZ3UDURUV_AUDIO=null QT_QPA_PLATFORM=xcb LANG=C.UTF-8
  unset WAYLAND_DISPLAY
}

# make_songs NAME... : copies of a demo song under the given names in $WORK/songs
make_songs() {
  local demo=("$SRC"/resources/demo/*.mp3)
  local i=0
  for n in "$@"; do cp "${demo[$((i % ${#demo[@]}))]}" "$WORK/songs/$n"; i=$((i + 1)); done
}

# start_player ARGS... : starts the first instance in the background (PID in PLAYER_PID)
start_player() {
  "$PLAYER" "$@" >>"$WORK/player.log" 2>&1 &
  PLAYER_PID=$!
  PIDS+=("$PLAYER_PID")
}

# wait_for_socket: until the first instance holds the lock and listens (at most 20 s)
wait_for_socket() {
  for _ in $(seq 200); do
    [ -S "$XDG_RUNTIME_DIR/redoz3uduruv/instance.sock" ] && return 0
    sleep 0.1
  done
  fail "the first instance did not start listening"
}

# wait_for_window: until the list window is mapped (at most 20 s); the main window's
# title follows the player state.
wait_for_window() {
  for _ in $(seq 200); do
    xdotool search --onlyvisible --name '^listwindow$' >/dev/null 2>&1 && return 0
    kill -0 "$PLAYER_PID" 2>/dev/null || fail "player ended early"
    sleep 0.1
  done
  fail "main window did not appear"
}

# stop_player: SIGTERM and wait for the exit (at most 20 s); the status must be 0
stop_player() {
  kill -TERM "$PLAYER_PID"
  for _ in $(seq 200); do kill -0 "$PLAYER_PID" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$PLAYER_PID" 2>/dev/null && fail "player did not end on SIGTERM"
  wait "$PLAYER_PID" || fail "player ended with status $?"
}

# ini_value SECTION KEY
ini_value() {
  awk -v s="[$1]" -v k="$2" '/^\[/{in_s = ($0 == s)} in_s && index($0, k "=") == 1 {print substr($0, length(k) + 2)}' \
    "$REDOZ3UDURUV_HOME/redoz3uduruv.ini"
}

expect_eq() {  # what actual expected
  [ "$2" = "$3" ] || fail "$1: got '$2', expected '$3'"
}
