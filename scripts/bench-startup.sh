#!/usr/bin/env bash
# Start-up to a usable window with 999 songs given on the command line, and the resident
# memory one second later: ours against Audacious and Qmmp (each skipped as "not installed"
# when missing). Ours is usable when its list window is mapped on the X server and it has
# said it is ready (REDOZ3UDURUV_READY_FD: one line once both windows are shown and the
# list is loaded); a peer when a window of its process is mapped (it may still be adding
# songs then, so the comparison favours the peers). Nothing is sent to any program. Each
# program runs once untimed first (its settings folder created), then BENCH_RUNS times
# (default 3), each in its own private home, runtime folder and session bus, on a private
# Xvfb with silent audio.
# Usage: scripts/bench-startup.sh [BUILD]
set -euo pipefail
if [ -z "${REDOZ_BENCH_BUS:-}" ] && command -v dbus-run-session >/dev/null; then
  exec env REDOZ_BENCH_BUS=1 dbus-run-session -- bash "$0" "$@" 2> >(grep -v '^dbus-daemon' >&2)
fi
# shellcheck source=bench-lib.bash
source "$(dirname "$0")/bench-lib.bash"
make_999_songs

/usr/bin/python3 - "$PLAYER" "$work" "$ROOT/bench" <<'PY'
import os, select, shutil, subprocess, sys, time
player, work, benchdir = sys.argv[1:4]
sys.path.insert(0, benchdir)
from benchrows import emit, runs
songs = sorted(os.path.join(work, "songs", n) for n in os.listdir(os.path.join(work, "songs")))
quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

def window_mapped(pid, name=None):
    argv = ["xdotool", "search", "--onlyvisible"] + (["--name", name] if name else ["--pid", str(pid)])
    return subprocess.run(argv, **quiet).returncode == 0

def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        return int(next(l.split()[1] for l in f if l.startswith("VmRSS")))

class NoWindow(Exception):
    pass

def one_run(name, argv, home):
    os.makedirs(os.path.join(home, "runtime"), mode=0o700, exist_ok=True)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_RUNTIME_DIR=os.path.join(home, "runtime"), REDOZ3UDURUV_HOME=os.path.join(home, "redoz"))
    os.makedirs(env["REDOZ3UDURUV_HOME"], exist_ok=True)
    with open(os.path.join(env["REDOZ3UDURUV_HOME"], "redoz3uduruv.ini"), "w") as f:
        f.write("[main]\nstartload=0\n")
    ours = name == "redoz3uduruv"
    r, w = os.pipe()
    if ours:
        env["REDOZ3UDURUV_READY_FD"] = str(w)
    t0 = time.monotonic()
    log = open(os.path.join(work, name + ".log"), "w")  # its complaints, for when it fails
    p = subprocess.Popen(argv + songs, env=env, pass_fds=(w,) if ours else (), stdout=subprocess.DEVNULL,
                         stderr=log)
    log.close()
    os.close(w)
    try:
        if ours:
            if not select.select([r], [], [], 120)[0] or not os.read(r, 64):
                sys.exit("ours gave no ready line within 120 s")
        deadline = t0 + 120
        while not window_mapped(p.pid, "^listwindow$" if ours else None):
            if time.monotonic() > deadline or p.poll() is not None:
                raise NoWindow(f"no window within 120 s (exit status {p.poll()})")
            time.sleep(0.005)
        ms = (time.monotonic() - t0) * 1000
        time.sleep(1.0)
        rss = rss_kib(p.pid) / 1024.0
    finally:
        os.close(r)
        p.terminate()
        try:
            p.wait(10)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
    return ms, rss

programs = [("redoz3uduruv", [player]), ("Audacious", ["audacious"]), ("Qmmp", ["qmmp"])]
for name, argv in programs:
    if shutil.which(argv[0]) is None:
        emit("start-up to a usable window, 999 songs", name, [], "ms", note="not installed")
        emit("resident memory 1 s after start-up, 999 songs", name, [], "MiB", note="not installed")
        continue
    home = os.path.join(work, "home-" + name)
    ours = name == "redoz3uduruv"
    times, mems = [], []
    try:
        one_run(name, argv, home)  # settings created, caches warm
        for _ in range(runs()):
            ms, rss = one_run(name, argv, home)
            times.append(ms)
            mems.append(rss)
    except NoWindow as e:
        # A peer that fails to start leaves its rows saying so; the others are still measured.
        if ours:
            sys.exit(f"{name}: {e}")
        with open(os.path.join(work, name + ".log"), errors="replace") as f:
            said = f.read().strip().splitlines()[-5:]
        print(f"{name}: {e}" + "".join("\n  " + line for line in said), file=sys.stderr)
        emit("start-up to a usable window, 999 songs", name, [], "ms", note=str(e))
        emit("resident memory 1 s after start-up, 999 songs", name, [], "MiB", note=str(e))
        continue
    emit("start-up to a usable window, 999 songs", name, times, "ms", ours=ours)
    emit("resident memory 1 s after start-up, 999 songs", name, mems, "MiB", ours=ours)
PY
