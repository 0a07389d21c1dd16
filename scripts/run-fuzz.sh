#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for SECONDS each, starting from its seeds in
# fuzz/corpus/<target>/ (never written to: new inputs go to BUILD/fuzz-corpus/<target>/,
# findings to BUILD/fuzz-artifacts/). Prints runs and executions per target; exits 1 when
# any target found a fault.
# Usage: scripts/run-fuzz.sh BUILD SECONDS [TARGET...]
set -uo pipefail
BUILD=${1:?build folder}; SECONDS_EACH=${2:-60}; shift 2 || shift $#
SRC=$(cd "$(dirname "$0")/.." && pwd)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$SRC"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$BUILD/fuzz-artifacts" "$BUILD/fuzz-logs"
failed=()
summary=""
for t in "${targets[@]}"; do
  exe="$BUILD/fuzz/$t"
  [ -x "$exe" ] || { echo "run-fuzz: $exe not built" >&2; failed+=("$t"); continue; }
  corpus="$BUILD/fuzz-corpus/$t"
  mkdir -p "$corpus" "$SRC/fuzz/corpus/$t"
  args=(-max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$BUILD/fuzz-artifacts/$t-")
  [ -f "$SRC/fuzz/$t.dict" ] && args+=(-dict="$SRC/fuzz/$t.dict")
  log="$BUILD/fuzz-logs/$t.log"
  echo "== $t: $SECONDS_EACH s" >&2
  "$exe" "${args[@]}" "$corpus" "$SRC/fuzz/corpus/$t" >"$log" 2>&1
  rc=$?
  execs=$(grep -a -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -n1)
  rate=$(grep -a -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -n1)
  units=$(find "$corpus" -type f | wc -l)
  if [ $rc -eq 0 ]; then status=ok; else status="FAILED (see $log)"; failed+=("$t"); fi
  summary+=$(printf '%-20s %12s executions %8s/s  corpus %6s  %s' "$t" "${execs:-?}" "${rate:-?}" "$units" "$status")$'\n'
  if [ $rc -ne 0 ]; then grep -a -E 'property broken|^  [^ ]|ERROR:|SUMMARY' "$log" | head -n 20 >&2; fi
done
printf '%s' "$summary"
[ ${#failed[@]} -eq 0 ] || { echo "run-fuzz: faults found in: ${failed[*]}" >&2; exit 1; }
