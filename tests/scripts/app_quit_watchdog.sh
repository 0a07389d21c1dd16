#!/usr/bin/env bash
# A developer build whose quit hangs prints every thread's stack: the player writes its
# sound into a pipe nobody reads (wav:FIFO), so its streaming thread blocks in a write and
# the stop at quit waits for it; some seconds after SIGTERM the watchdog's gdb shows the
# threads, among them the one blocked in the write.
set -euo pipefail
BUILD=$(cd "$1" && pwd); SRC=$(cd "$2" && pwd)
[ -x "$BUILD/src/app/redoz3uduruv" ] || { echo "player not built: skipped"; exit 77; }
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$BUILD/CMakeCache.txt")
case "$type" in
  Debug|RelWithDebInfo) ;;
  *) echo "build type '$type' has no quit watchdog: skipped"; exit 77 ;;
esac
for tool in gdb Xvfb; do
  command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done
source "$SRC/tests/app/xvfb-lib.bash"
start_xvfb
make_songs a.mp3

mkfifo "$WORK/sound.wav"
exec 7<>"$WORK/sound.wav"   # keeps the pipe open and never reads it
REDOZ3UDURUV_AUDIO="wav:$WORK/sound.wav" start_player "$WORK/songs/a.mp3"
wait_for_window
sleep 1
kill -TERM "$PLAYER_PID"
# The watchdog waits 5 s, then gdb attaches; generous for a loaded machine.
for _ in $(seq 600); do
  grep -q "end of the stacks" "$WORK/player.log" && break
  kill -0 "$PLAYER_PID" 2>/dev/null || fail "the player ended: no hang to watch (the test's premise broke)"
  sleep 0.1
done
grep -q "quitting has taken more than 5 s" "$WORK/player.log" || fail "no watchdog line"
grep -q "end of the stacks" "$WORK/player.log" || fail "the stacks did not end within the wait"
grep -q "^Thread 1 " "$WORK/player.log" || fail "no stack of the main thread"
grep -q "WavWriter::Append" "$WORK/player.log" || fail "the thread blocked in the write is not among the stacks"
exec 7<&-
echo "ok"
