#!/usr/bin/env bash
# Hand-off time of a second start: the whole second process (exec to exit) with 999 song
# paths against `audacious -e` with the same files to a running Audacious; the time from
# the same exec until the running instance's list holds all 999 songs (ours: its "list N"
# report line on REDOZ3UDURUV_READY_FD, after every file is analysed; Audacious: its
# playlist length over D-Bus, polled every 5 ms, which counts entries before their tags are
# read, in its favour); and without
# paths (raise only) against `/bin/true` plus one socket round trip of an empty hand-off to
# the same running instance (the floor for any second start). Each 999-path run gets a
# fresh running instance (ours and Audacious alike), so that one run's loading never
# delays the next one's answer. BENCH_RUNS runs (default 3); private Xvfb, session bus and
# runtime folder, silent audio.
# Usage: scripts/bench-handoff.sh [BUILD]
set -euo pipefail
if [ -z "${REDOZ_BENCH_BUS:-}" ] && command -v dbus-run-session >/dev/null; then
  exec env REDOZ_BENCH_BUS=1 dbus-run-session -- bash "$0" "$@" 2> >(grep -v '^dbus-daemon' >&2)
fi
# shellcheck source=bench-lib.bash
source "$(dirname "$0")/bench-lib.bash"
make_999_songs
mkdir -p "$work/runtime" "$work/home"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" REDOZ3UDURUV_HOME="$work/home" HOME="$work/home" \
       XDG_CONFIG_HOME="$work/home/.config"
printf '[main]\nstartload=0\n' >"$work/home/redoz3uduruv.ini"

/usr/bin/python3 - "$PLAYER" "$work/songs" "$XDG_RUNTIME_DIR/redoz3uduruv/instance.sock" "$ROOT/bench" <<'PY'
import os, select, shutil, socket, subprocess, sys, time
player, songs, sock_path, benchdir = sys.argv[1:5]
sys.path.insert(0, benchdir)
from benchrows import emit, runs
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
    return p, r

def wait_list_line(r, count):
    """Reads report lines until one says the list holds at least count songs."""
    pending = b""
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        if not select.select([r], [], [], 1)[0]:
            continue
        chunk = os.read(r, 4096)
        if not chunk:
            break
        pending += chunk
        *lines, pending = pending.split(b"\n")
        for line in lines:
            if line.startswith(b"list ") and int(line[5:]) >= count:
                return
    sys.exit("the running instance never reported the whole list")

def audacious_length():
    import dbus
    return dbus.Interface(dbus.SessionBus().get_object("org.atheme.audacious", "/org/atheme/audacious"),
                          "org.atheme.audacious").Length

def start_audacious():
    p = subprocess.Popen(["audacious"], **quiet)
    deadline = time.monotonic() + 60
    while subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(p.pid)], **quiet).returncode:
        if time.monotonic() > deadline or p.poll() is not None:
            sys.exit("Audacious showed no window within 60 s")
        time.sleep(0.05)
    return p

def stop(p):
    p.terminate()
    try:
        p.wait(10)
    except subprocess.TimeoutExpired:
        p.kill()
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

n = runs()
many, theirs, listed, their_listed = [], [], [], []
have_audacious = shutil.which("audacious") is not None
if have_audacious:
    p = start_audacious()  # settings created, caches warm
    stop(p)
for _ in range(n):
    p, r = start_primary()
    time.sleep(0.2)
    t0 = time.perf_counter()
    many.append(timed([player] + paths))
    wait_list_line(r, len(paths))
    listed.append((time.perf_counter() - t0) * 1000)
    os.close(r)
    stop(p)
    if have_audacious:
        p = start_audacious()
        length = audacious_length()
        time.sleep(0.2)
        t0 = time.perf_counter()
        theirs.append(timed(["audacious", "-e"] + paths))
        deadline = time.monotonic() + 120
        while int(length()) < len(paths):
            if time.monotonic() > deadline:
                sys.exit("Audacious never listed every song")
            time.sleep(0.005)
        their_listed.append((time.perf_counter() - t0) * 1000)
        stop(p)

p, r = start_primary()
time.sleep(0.2)
none, floor = [], []
for _ in range(n):
    none.append(timed([player]))
    time.sleep(0.1)
    trip = round_trip()
    time.sleep(0.1)
    floor.append(timed(["/bin/true"]) + trip)
os.close(r)
stop(p)

m = "hand-off of 999 paths to the running instance"
emit(m, "redoz3uduruv", many, "ms", ours=True)
emit(m, "audacious -e", theirs, "ms", note="" if have_audacious else "not installed")
m = "999 handed paths: all of them in the running instance's list"
emit(m, "redoz3uduruv", listed, "ms", ours=True)
emit(m, "Audacious (playlist length over D-Bus)", their_listed, "ms", note="" if have_audacious else "not installed")
m = "hand-off without paths (raise)"
emit(m, "redoz3uduruv", none, "ms", ours=True)
emit(m, "/bin/true + socket round trip", floor, "ms")
PY
