#!/usr/bin/env bash
# Starts the player on the demo songs. With a display (X11 or Wayland) it simply runs the
# player. Without one it runs the player on a virtual X server with silent audio and a
# fresh data folder, lets it play a few seconds, saves a screenshot of both windows,
# prints the screenshot's path and closes the player with SIGTERM.
set -euo pipefail
BUILD=$(cd "${1:-build}" && pwd)
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PLAYER="$BUILD/src/app/redoz3uduruv"
DEMO=("$ROOT"/resources/demo/*.mp3)

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$PLAYER" "${DEMO[@]}"
fi

work=$(mktemp -d /tmp/redoz3uduruv-run.XXXXXX)
xvfb_pid=""
player_pid=""
cleanup() {
  [ -n "$player_pid" ] && kill "$player_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work/home" "$work/runtime"
}
trap cleanup EXIT

# A free display number chosen by the server itself.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
exec 3>&-
export DISPLAY=":$(head -n1 "$work/display")"

mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
export REDOZ3UDURUV_HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
export REDOZ3UDURUV_AUDIO=null QT_QPA_PLATFORM=xcb
"$PLAYER" "${DEMO[@]}" >"$work/player.log" 2>&1 &
player_pid=$!
sleep 5
shot="$work/screenshot.png"
import -window root -crop 400x320+0+0 "$shot"
kill -TERM "$player_pid"
status=0
wait "$player_pid" || status=$?
player_pid=""
echo "redoz3uduruv: played the demo songs for 5 seconds on a virtual display (exit status $status)."
echo "screenshot of both windows: $shot"
