#!/usr/bin/env bash
# CPU per second of playback, whole program against whole program: each engine driven by
# its own bench/engine_driver_* (creates the engine, opens, plays the file to its end with
# the null output while asking position and end every 200 ms as the player's tick does,
# exits; linked with its engine's libraries only) against its media stack's own player on
# the same file, each process
# measured from exec to exit (user + system CPU of the process and its threads, from
# wait4). MCI (playbin) against `gst-launch-1.0 playbin` with a clock-synchronised
# fakesink, DirectShow (decodebin pipeline) against the same pipeline in gst-launch-1.0,
# VBMP3 (libmpg123) against `mpg123 -o dummy` (which decodes as fast as it can: only its
# CPU time counts, not its pace). BENCH_RUNS rounds (default 3); in each round each engine
# runs at the same time as its peer (one on each core of a two-core machine), so that a
# busy moment of the shared machine hits both, and the pairs run one after the other, so
# that the other engines do not crowd them.
# BENCH_AUDIO_SECONDS is the length of the file (default 30).
# Usage: scripts/bench-engines.sh [BUILD]
set -euo pipefail
BUILD=$(cd "${1:-build}" && pwd)
ROOT=$(cd "$(dirname "$0")/.." && pwd)
for engine in playbin decodebin mpg123; do
  [ -x "$BUILD/bench/engine_driver_$engine" ] || { echo "build bench/engine_driver_$engine first" >&2; exit 1; }
done
SECONDS_OF_AUDIO=${BENCH_AUDIO_SECONDS:-30}
work=$(mktemp -d /tmp/redoz3uduruv-engines.XXXXXX)
trap 'rm -rf "$work"' EXIT
sox -n -r 44100 -c 2 -b 16 "$work/music.wav" synth "$SECONDS_OF_AUDIO" pluck C3 pluck E3 pluck G3 \
  remix 1,2 2,3 gain -6 2>/dev/null
lame --quiet -b 320 "$work/music.wav" "$work/music.mp3"
rm "$work/music.wav"

REDOZ3UDURUV_AUDIO=null /usr/bin/python3 - "$BUILD/bench/engine_driver_" "$work/music.mp3" "$SECONDS_OF_AUDIO" "$ROOT/bench" <<'PY'
import os, shutil, subprocess, sys, time
driver, song, audio_s, benchdir = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4]
sys.path.insert(0, benchdir)
from benchrows import emit, runs

uri = "file://" + song
pairs = [
    ("MCI", "playbin", "gst-launch-1.0 playbin",
     ["gst-launch-1.0", "-q", "playbin", f"uri={uri}", "audio-sink=fakesink sync=true"]),
    ("DirectShow", "decodebin", "gst-launch-1.0 decodebin",
     ["gst-launch-1.0", "-q", "filesrc", f"location={song}", "!", "decodebin", "!", "audioconvert",
      "!", "audioresample", "!", "fakesink", "sync=true"]),
    ("VBMP3", "mpg123", "mpg123 -o dummy", ["mpg123", "-q", "-o", "dummy", song]),
]

def run_all(programs):
    """Starts every argv at once; CPU ms per second of audio of each, from wait4."""
    started = {subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).pid: key
               for key, argv in programs.items()}
    result = {}
    while started:
        pid, status, usage = os.wait4(-1, 0)
        key = started.pop(pid)
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"{key} ended with status {status}")
        result[key] = (usage.ru_utime + usage.ru_stime) * 1000.0 / audio_s
    return result

values = {}
for _ in range(runs()):
    for engine, suffix, peer, peer_argv in pairs:
        programs = {engine: [driver + suffix, song]}
        if shutil.which(peer_argv[0]):
            programs[peer] = peer_argv
        for key, v in run_all(programs).items():
            values.setdefault(key, []).append(v)
for engine, suffix, peer, peer_argv in pairs:
    measurement = f"CPU ms per s of playback, {engine}"
    emit(measurement, f"redoz3uduruv {engine}", values[engine], "ms", ours=True)
    emit(measurement, peer, values.get(peer, []), "ms", note="" if peer in values else "not installed")
PY
