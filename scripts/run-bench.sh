#!/usr/bin/env bash
# Runs every benchmark: the Google Benchmark programs built into BUILD/bench and the
# scripts that time whole commands. Results go to stdout.
set -uo pipefail
BUILD=$(cd "${1:-build}" && pwd)
ROOT=$(cd "$(dirname "$0")/.." && pwd)
status=0
for b in "$BUILD"/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true || status=1
done
for s in "$ROOT"/scripts/bench-*.sh; do
  [ -f "$s" ] || continue
  echo "== $(basename "$s")"
  bash "$s" "$BUILD" || status=1
done
exit $status
