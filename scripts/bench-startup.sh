#!/usr/bin/env bash
# Start-up time and resident memory of the player: an empty list against a 999-song
# lastlist.m3u (startload 1). "Started" is when a second start's hand-off is answered:
# the running instance answers only from its event loop, after both windows are painted
# and the list is loaded. Runs on a private Xvfb with silent audio.
# Usage: scripts/bench-startup.sh [BUILD] [RUNS]
set -euo pipefail
BUILD=$(cd "${1:-build}" && pwd)
RUNS=${2:-5}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PLAYER="$BUILD/src/app/redoz3uduruv"
[ -x "$PLAYER" ] || { echo "build the player first: $PLAYER" >&2; exit 1; }

work=$(mktemp -d /tmp/redoz3uduruv-bench.XXXXXX)
xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
exec 3>&-
export DISPLAY=":$(head -n1 "$work/display")" REDOZ3UDURUV_AUDIO=null QT_QPA_PLATFORM=xcb
mkdir -p "$work/songs" "$work/runtime"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
demo=("$ROOT"/resources/demo/*.mp3)
for i in $(seq -w 1 999); do ln "${demo[$((10#$i % ${#demo[@]}))]}" "$work/songs/song$i.mp3" 2>/dev/null ||
  cp "${demo[$((10#$i % ${#demo[@]}))]}" "$work/songs/song$i.mp3"; done

now_ms() { date +%s%3N; }

# run_once HOME -> prints "milliseconds rss_kib"
run_once() {
  export REDOZ3UDURUV_HOME=$1
  local t0 t1 pid rss
  t0=$(now_ms)
  "$PLAYER" >/dev/null 2>&1 &
  pid=$!
  /usr/bin/python3 - "$XDG_RUNTIME_DIR/redoz3uduruv/instance.sock" <<'PY'
import socket, sys, time
while True:
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        s.connect(sys.argv[1])
        break
    except OSError:
        s.close()
        time.sleep(0.002)
s.sendall(b"\0")
s.recv(16)
PY
  t1=$(now_ms)
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
  kill -TERM "$pid"
  wait "$pid" || true
  echo "$((t1 - t0)) $rss"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }

for case in empty 999; do
  home="$work/home-$case"
  mkdir -p "$home"
  printf '[main]\nstartload=1\n' >"$home/redoz3uduruv.ini"
  if [ "$case" = 999 ]; then ls "$work"/songs/*.mp3 >"$home/lastlist.m3u"; else : >"$home/lastlist.m3u"; fi
  : >"$work/times-$case"; : >"$work/rss-$case"
  for _ in $(seq "$RUNS"); do
    # the close rewrites lastlist.m3u; keep the input identical for every run
    cp "$home/lastlist.m3u" "$work/lastlist-$case.keep"
    read -r ms rss < <(run_once "$home")
    cp "$work/lastlist-$case.keep" "$home/lastlist.m3u"
    echo "$ms" >>"$work/times-$case"; echo "$rss" >>"$work/rss-$case"
  done
  t=$(median <"$work/times-$case"); r=$(median <"$work/rss-$case")
  eval "t_$case=$t r_$case=$r"
  printf 'start-up, %-5s list: median %5d ms over %d runs, resident memory %6d KiB\n' "$case" "$t" "$RUNS" "$r"
done
awk -v a="$t_999" -v b="$t_empty" -v c="$r_999" -v d="$r_empty" \
  'BEGIN {printf "ratio 999/empty: start-up %.2fx, resident memory %.2fx\n", a / b, c / d}'
