#!/usr/bin/env bash
# Hand-off time of a second start: the whole second process (exec to exit) with 999 song
# paths and without paths (raise only), against `/bin/true` plus one socket round trip of
# an empty hand-off to the same running instance (the floor for any second start).
# Each 999-path run gets a fresh running instance, so that one run's loading never delays
# the next one's answer. Median, min and max of RUNS. Private Xvfb, silent audio.
# Usage: scripts/bench-handoff.sh [BUILD] [RUNS]
set -euo pipefail
RUNS=${2:-10}
# shellcheck source=bench-lib.bash
source "$(dirname "$0")/bench-lib.bash"
mkdir -p "$work/songs" "$work/runtime" "$work/home"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" REDOZ3UDURUV_HOME="$work/home"
printf '[main]\nstartload=0\n' >"$work/home/redoz3uduruv.ini"
demo=("$ROOT"/resources/demo/*.mp3)
for i in $(seq -w 1 999); do ln "${demo[$((10#$i % ${#demo[@]}))]}" "$work/songs/song$i.mp3" 2>/dev/null ||
  cp "${demo[$((10#$i % ${#demo[@]}))]}" "$work/songs/song$i.mp3"; done

/usr/bin/python3 - "$PLAYER" "$RUNS" "$work/songs" "$XDG_RUNTIME_DIR/redoz3uduruv/instance.sock" <<'PY'
import os, select, socket, statistics, subprocess, sys, time
player, runs, songs, sock_path = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
paths = sorted(os.path.join(songs, n) for n in os.listdir(songs))
quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

def start_primary():
    r, w = os.pipe()
    p = subprocess.Popen([player], env=dict(os.environ, REDOZ3UDURUV_READY_FD=str(w)),
                         pass_fds=(w,), **quiet)
    os.close(w)
    if not select.select([r], [], [], 60)[0] or not os.read(r, 64):
        p.kill()
        sys.exit("the running instance gave no ready line within 60 s")
    os.close(r)
    return p

def stop(p):
    p.terminate()
    p.wait()

def timed(argv):
    t0 = time.perf_counter()
    status = subprocess.run(argv, **quiet).returncode
    ms = (time.perf_counter() - t0) * 1000
    if status != 0:
        sys.exit(f"{argv[0]} ended with status {status}")
    return ms

def round_trip():
    t0 = time.perf_counter()
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.connect(sock_path)
    s.sendall(b"RZH1\0\0\0\0")
    s.recv(16)
    s.close()
    return (time.perf_counter() - t0) * 1000

def row(name, values):
    print(f"{name:<40} median {statistics.median(values):7.1f} ms  min {min(values):7.1f}  max {max(values):7.1f}  (n={len(values)})")
    return statistics.median(values)

many = []
for _ in range(runs):
    p = start_primary()
    time.sleep(0.2)
    many.append(timed([player] + paths))
    stop(p)

p = start_primary()
time.sleep(0.2)
none, trips, true = [], [], []
for _ in range(runs):
    none.append(timed([player]))
    time.sleep(0.1)
    trips.append(round_trip())
    time.sleep(0.1)
    true.append(timed(["/bin/true"]))
stop(p)

m_many = row("second start, 999 paths", many)
m_none = row("second start, no paths (raise)", none)
m_true = row("/bin/true", true)
m_trip = row("socket round trip (empty hand-off)", trips)
floor = m_true + m_trip
print(f"{'floor: /bin/true + round trip':<40} {floor:7.1f} ms")
print(f"ratio no paths / floor: {m_none / floor:.2f}x (target <= 3x); 999 paths / no paths: {m_many / m_none:.2f}x")
PY
