"""Shared by the timing scripts: one measured row (a program's runs of one measurement),
printed for the reader and, when BENCH_ROWS names a file, appended to it as one JSON line
for bench/table.py, which prints the single table of `make bench`."""
import json
import os
import statistics


def emit(measurement, program, values, unit, ours=False, note=""):
    """values: the runs (empty when the program is missing; note says why)."""
    if values:
        print(f"{measurement} | {program}: median {statistics.median(values):.1f} {unit}"
              f"  min {min(values):.1f}  max {max(values):.1f}  (n={len(values)})", flush=True)
    else:
        print(f"{measurement} | {program}: {note or 'no value'}", flush=True)
    path = os.environ.get("BENCH_ROWS")
    if path:
        with open(path, "a", encoding="utf-8") as f:
            f.write(json.dumps({"measurement": measurement, "program": program, "ours": ours,
                                "unit": unit, "values": values, "note": note},
                               ensure_ascii=False) + "\n")


def runs():
    """BENCH_RUNS (default 3): how often each program is measured."""
    return max(1, int(os.environ.get("BENCH_RUNS", "3")))
