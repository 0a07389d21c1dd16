#!/usr/bin/env bash
# `make bench`: runs every comparison and prints ONE table (bench/table.py), also written to
# bench/results/latest.md. Each measurement: ours, each peer, the ratio of the medians,
# every cell median [min–max] of BENCH_RUNS runs (default 3). A peer that is not installed
# gives a row that says so. The measuring scripts' own lines go to BUILD/bench-log.txt.
# Usage: scripts/run-bench.sh [BUILD]
set -uo pipefail
BUILD=$(cd "${1:-build}" && pwd)
ROOT=$(cd "$(dirname "$0")/.." && pwd)
export BENCH_RUNS=${BENCH_RUNS:-3}
export BENCH_ROWS="$BUILD/bench-rows.jsonl"
LOG="$BUILD/bench-log.txt"
: >"$BENCH_ROWS"
: >"$LOG"
status=0
step() {
  echo "bench: $1" >&2
  shift
  "$@" >>"$LOG" 2>&1 || { echo "bench: failed: $* (see $LOG)" >&2; status=1; }
}

step "start-up with 999 songs (ours, Audacious, Qmmp)" bash "$ROOT/scripts/bench-startup.sh" "$BUILD"
step "hand-off (ours, audacious -e, /bin/true)" bash "$ROOT/scripts/bench-handoff.sh" "$BUILD"
step "engines against gst-launch-1.0 and mpg123" bash "$ROOT/scripts/bench-engines.sh" "$BUILD"
json="$BUILD/bench-json"
mkdir -p "$json"
# Each run of the analysis benchmark in a process of its own: every process writes its own
# 999 files, so that where they happen to lie in memory weighs on the figures no more than
# on one run in BENCH_RUNS.
rm -f "$json"/analyze-*.json
for run in $(seq "$BENCH_RUNS"); do
  step "analysis of 999 files (ours, TagLib, floor), run $run" "$BUILD/bench/analyze_bench" \
    --benchmark_format=json --benchmark_out="$json/analyze-$run.json"
done
step "one-field edit of a 20 MB file (ours, mutagen)" "$BUILD/bench/tagwrite_bench" --benchmark_filter=Title \
  --benchmark_repetitions="$BENCH_RUNS" --benchmark_format=json --benchmark_out="$json/tagwrite.json"
/usr/bin/python3 "$ROOT/bench/table.py" gbench "$json/tagwrite.json" "$json"/analyze-*.json >>"$LOG"
if command -v mid3iconv >/dev/null; then
  step "convert of 999 files (ours, mid3iconv)" bash "$ROOT/bench/convert_bench.sh" "$BUILD"
else
  /usr/bin/python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); from benchrows import emit
emit("convert of 999 CP932-tagged files", "redoz3uduruv-tag convert", [], "ms", ours=True, note="peer missing: not run")
emit("convert of 999 CP932-tagged files", "mid3iconv -e cp932", [], "ms", note="not installed")' "$ROOT/bench" >>"$LOG"
fi
/usr/bin/python3 "$ROOT/bench/table.py" render "$BENCH_ROWS" "$ROOT/bench/results/latest.md"
exit $status
