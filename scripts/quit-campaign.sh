#!/usr/bin/env bash
# The start/quit campaign: starts the player RUNS times on a private Xvfb with a song on
# its command line (REDOZ3UDURUV_AUDIO=null), sends SIGTERM DELAY seconds after the song
# began to play (the start-up report's "ready" line: the first song is started before it),
# and waits for the exit. A run that has not ended after HANG seconds counts as a hang: the
# developer build's quit watchdog has printed every thread's stack into that run's log by
# then, which is kept; the process is then killed. A run that ends with a status other
# than 0 is kept too.
#
#   scripts/quit-campaign.sh [BUILD] [RUNS] [DELAY] [ENGINES]
#     defaults: build, 300, 0.6, "0" (the setting's engine numbers, used in turn: "0 1 2")
#
# With QUIT_BUS=1 the runs share a private session bus (the media-player service and the
# song notifications are then on). Prints one line per 50 runs and a summary; logs of
# failed runs go to $QUIT_LOGS (default /tmp/redoz-quit-campaign). Exit status 0 only when
# every run ended with 0 in time.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
RUNS=${2:-300}
DELAY=${3:-0.6}
read -r -a ENGINES <<<"${4:-0}"
HANG=${HANG:-20}
PLAYER="$BUILD/src/app/redoz3uduruv"
[ -x "$PLAYER" ] || { echo "no $PLAYER: build the redoz3uduruv and redoz3uduruv-gui targets first" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "Xvfb missing" >&2; exit 2; }
LOGS=${QUIT_LOGS:-/tmp/redoz-quit-campaign}
mkdir -p "$LOGS"
WORK=$(mktemp -d /tmp/redoz-quit.XXXXXX)
XVFB_PID="" BUS_PID=""
cleanup() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  [ -n "$BUS_PID" ] && kill "$BUS_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
exec 3>&-
[ -s "$WORK/display" ] || { echo "Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$(head -n1 "$WORK/display")"
mkdir -p "$WORK/home" "$WORK/runtime"
chmod 700 "$WORK/runtime"
export REDOZ3UDURUV_HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/runtime"
export REDOZ3UDURUV_AUDIO=null QT_QPA_PLATFORM=xcb LANG=C.UTF-8
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
if [ "${QUIT_BUS:-0}" = 1 ]; then
  BUS_INFO=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1) || exit 2
  export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$BUS_INFO")
  BUS_PID=$(sed -n 2p <<<"$BUS_INFO")
fi
SONG=$(ls "$ROOT"/resources/demo/*.mp3 | head -n1)

hangs=0 failures=0 noready=0 done_runs=0
for i in $(seq "$RUNS"); do
  engine=${ENGINES[$(((i - 1) % ${#ENGINES[@]}))]}
  printf '[main]\ndll=%s\n' "$engine" >"$REDOZ3UDURUV_HOME/redoz3uduruv.ini"
  log="$WORK/run.log"
  rm -f "$WORK/report"
  mkfifo "$WORK/report"
  exec 8<>"$WORK/report"
  REDOZ3UDURUV_READY_FD=9 "$PLAYER" "$SONG" 9>"$WORK/report" 8<&- >"$log" 2>&1 &
  pid=$!
  if ! read -r -t 30 line <&8 || [ "$line" != ready ]; then
    noready=$((noready + 1))
  fi
  exec 8<&-
  sleep "$DELAY"
  kill -TERM "$pid" 2>/dev/null
  ended=0
  for _ in $(seq $((HANG * 10))); do
    kill -0 "$pid" 2>/dev/null || { ended=1; break; }
    sleep 0.1
  done
  status=0
  if [ "$ended" = 0 ]; then
    hangs=$((hangs + 1))
    cp "$log" "$LOGS/hang-$i-engine$engine.log"
    echo "run $i (engine $engine): no exit within $HANG s; log in $LOGS/hang-$i-engine$engine.log"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  else
    wait "$pid" || status=$?
    if [ "$status" != 0 ]; then
      failures=$((failures + 1))
      cp "$log" "$LOGS/status$status-$i-engine$engine.log"
      echo "run $i (engine $engine): exit status $status; log in $LOGS/status$status-$i-engine$engine.log"
    fi
  fi
  done_runs=$i
  [ $((i % 50)) = 0 ] && echo "$i runs: $hangs hangs, $failures bad exits, $noready without a ready line"
done
echo "quit campaign: $done_runs runs (SIGTERM $DELAY s after the song began; engines ${ENGINES[*]};" \
  "session bus: ${QUIT_BUS:-0}):" \
  "$hangs hangs, $failures bad exits, $noready without a ready line"
[ "$hangs" = 0 ] && [ "$failures" = 0 ]
