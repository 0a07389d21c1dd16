# Shared set-up of the timing scripts (sourced, not run): BUILD (first argument, default
# "build"), ROOT, PLAYER, a private work folder removed on exit, and a private Xvfb with
# silent audio exported as DISPLAY; make_999_songs. BENCH_RUNS (default 3) is read by the
# Python parts through bench/benchrows.py.
BUILD=$(cd "${1:-build}" && pwd)
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PLAYER="$BUILD/src/app/redoz3uduruv"
[ -x "$PLAYER" ] || { echo "build the player first: $PLAYER" >&2; exit 1; }

work=$(mktemp -d /tmp/redoz3uduruv-bench.XXXXXX)
xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
exec 3>"$work/display"
# -noreset: an X server resets when its last client leaves, and a program that connects
# during the reset is turned away ("cannot open display"); between two measured programs
# the server often has no client at all.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
exec 3>&-
export DISPLAY=":$(head -n1 "$work/display")" REDOZ3UDURUV_AUDIO=null QT_QPA_PLATFORM=xcb

# make_999_songs: $work/songs/song001.mp3 … song999.mp3, hard links to the demo songs
make_999_songs() {
  mkdir -p "$work/songs"
  local demo=("$ROOT"/resources/demo/*.mp3) i
  for i in $(seq -w 1 999); do
    ln "${demo[$((10#$i % ${#demo[@]}))]}" "$work/songs/song$i.mp3" 2>/dev/null ||
      cp "${demo[$((10#$i % ${#demo[@]}))]}" "$work/songs/song$i.mp3"
  done
}
