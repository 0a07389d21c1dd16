#!/usr/bin/env bash
# Start-up time and resident memory of the player: an empty list against a 999-song
# lastlist.m3u (startload 1). "Started" is when the list window is mapped on the X server
# and the program has said it is ready (REDOZ3UDURUV_READY_FD: one line once both windows
# are shown and the start list is loaded). Nothing is sent to the program, so the run
# measures a start exactly as a user gets it. Runs on a private Xvfb with silent audio.
# Usage: scripts/bench-startup.sh [BUILD] [RUNS]
set -euo pipefail
RUNS=${2:-5}
# shellcheck source=bench-lib.bash
source "$(dirname "$0")/bench-lib.bash"
mkdir -p "$work/songs" "$work/runtime"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
demo=("$ROOT"/resources/demo/*.mp3)
for i in $(seq -w 1 999); do ln "${demo[$((10#$i % ${#demo[@]}))]}" "$work/songs/song$i.mp3" 2>/dev/null ||
  cp "${demo[$((10#$i % ${#demo[@]}))]}" "$work/songs/song$i.mp3"; done

# run_once HOME -> prints "milliseconds rss_kib"
run_once() {
  REDOZ3UDURUV_HOME=$1 /usr/bin/python3 - "$PLAYER" <<'PY'
import os, select, subprocess, sys, time
r, w = os.pipe()
env = dict(os.environ, REDOZ3UDURUV_READY_FD=str(w))
t0 = time.monotonic()
p = subprocess.Popen([sys.argv[1]], env=env, pass_fds=(w,),
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
os.close(w)
line = b""
while not line.endswith(b"\n"):
    chunk = os.read(r, 64) if select.select([r], [], [], 60)[0] else b""
    if not chunk:
        p.kill()
        sys.exit("no ready line within 60 s (player ended, or too old for REDOZ3UDURUV_READY_FD)")
    line += chunk
t1 = time.monotonic()
# The window is normally mapped by then; if not, the first check that finds it ends the run.
def mapped():
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^listwindow$"],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
if not mapped():
    deadline = time.monotonic() + 20
    while not mapped():
        if time.monotonic() > deadline:
            sys.exit("the list window was never mapped")
        time.sleep(0.002)
    t1 = time.monotonic()
with open(f"/proc/{p.pid}/status") as f:
    rss = next(l.split()[1] for l in f if l.startswith("VmRSS"))
p.terminate()
p.wait()
print(round((t1 - t0) * 1000), rss)
PY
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
