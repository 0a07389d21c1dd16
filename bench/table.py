#!/usr/bin/env python3
"""The single table of `make bench`.

  table.py gbench ANALYZE.json TAGWRITE.json   rows from the Google Benchmark programs
                                               (appended to BENCH_ROWS)
  table.py render ROWS OUT.md                   prints the table and writes it to OUT.md

A row file holds one JSON object per line (bench/benchrows.py): a measurement, a program,
whether it is ours, a unit and the values of the runs. For each measurement the table
shows ours, then each peer with the ratio ours / peer of the medians; every cell is
median [min–max] of the runs."""
import json
import os
import platform
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchrows import emit  # noqa: E402

# Targets the project has set itself, as "ours / peer ≤ x".
TARGETS = {
    ("start-up to a usable window, 999 songs", "Audacious"): 1.0,
    ("start-up to a usable window, 999 songs", "Qmmp"): 1.0,
    ("hand-off of 999 paths to the running instance", "audacious -e"): 0.5,
    ("999 handed paths: all of them in the running instance's list", "Audacious (playlist length over D-Bus)"): 1.0,
    ("hand-off without paths (raise)", "/bin/true + socket round trip"): 3.0,
    ("CPU ms per s of playback, MCI", "gst-launch-1.0 playbin"): 1.0,
    ("CPU ms per s of playback, DirectShow", "gst-launch-1.0 decodebin"): 1.0,
    ("CPU ms per s of playback, VBMP3", "mpg123 -o dummy"): 1.5,
    ("analysis of 999 files (CPU time)", "open-and-read floor"): 1.2,
}


def gbench(analyze_json, tagwrite_json):
    def iterations(path):
        try:
            with open(path, encoding="utf-8") as f:
                data = json.load(f)
        except (OSError, ValueError):
            return {}
        out = {}
        for b in data.get("benchmarks", []):
            if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
                continue
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
            out.setdefault(b["run_name"], []).append((b["real_time"] * scale, b["cpu_time"] * scale))
        return out

    # The analysis and its peers run side by side, round after round, in one benchmark;
    # each repetition reports every program's median CPU time per pass as a counter.
    side_by_side = []
    try:
        with open(analyze_json, encoding="utf-8") as f:
            side_by_side = [b for b in json.load(f).get("benchmarks", [])
                            if b.get("run_name", "").startswith("BM_SideBySide")
                            and b.get("run_type", "iteration") == "iteration" and not b.get("error_occurred")]
    except (OSError, ValueError):
        pass
    m = "analysis of 999 files (CPU time)"
    for counter, program, ours in [("ours", "redoz3uduruv", True),
                                   ("taglib", "TagLib", False),
                                   ("floor", "open-and-read floor", False),
                                   ("same_reads", "open and read where the analysis reads", False)]:
        values = [b[counter] for b in side_by_side if counter in b]
        emit(m, program, values, "ms", ours=ours, note="" if values else "not built (no libtag)")

    t = iterations(tagwrite_json)
    for m, ours_name, peers in [
        ("one-field edit of a 20 MB file, in place", "BM_TitleInPlace/iterations:50",
         [("BM_TitleMutagen/1/iterations:1/manual_time", "mutagen + fsync"),
          ("BM_TitleMutagen/0/iterations:1/manual_time", "mutagen, no fsync")]),
        ("one-field edit of a 20 MB file, rewrite", "BM_TitleRewrite/iterations:10",
         [("BM_TitleMutagen/2/iterations:1/manual_time", "mutagen + fsync")]),
    ]:
        emit(m, "redoz3uduruv", [real for real, _ in t.get(ours_name, [])], "ms", ours=True)
        for name, program in peers:
            values = [real for real, _ in t.get(name, [])]
            emit(m, program, values, "ms", note="" if values else "not installed")


def cell(values, unit):
    if not values:
        return "–"
    med = statistics.median(values)
    fmt = (lambda v: f"{v:.0f}") if med >= 100 else (lambda v: f"{v:.1f}") if med >= 1 else (lambda v: f"{v:.2f}")
    return f"{fmt(med)} {unit} [{fmt(min(values))}–{fmt(max(values))}]"


def render(rows_path, out_path):
    rows = []
    with open(rows_path, encoding="utf-8") as f:
        for line in f:
            if line.strip():
                rows.append(json.loads(line))
    order, by = [], {}
    for r in rows:
        if r["measurement"] not in by:
            order.append(r["measurement"])
            by[r["measurement"]] = []
        by[r["measurement"]].append(r)
    runs = os.environ.get("BENCH_RUNS", "3")
    lines = [
        f"# Benchmarks ({time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())})",
        "",
        f"Host: {platform.node()}, {os.cpu_count()} CPUs, Linux {platform.release()}. "
        f"Each cell: median [min–max] of the runs (BENCH_RUNS={runs} unless the row's program "
        "repeats itself). Ratio: our median / the peer's median; below 1 we are faster or smaller.",
        "",
        "| measurement | program | result | ratio (ours / peer) | target |",
        "|---|---|---|---|---|",
    ]
    for m in order:
        group = by[m]
        ours = next((r for r in group if r["ours"]), None)
        for r in group:
            if r["ours"]:
                ratio, target = "", ""
            elif not r["values"]:
                ratio, target = r["note"] or "not installed", ""
            elif ours and ours["values"]:
                q = statistics.median(ours["values"]) / statistics.median(r["values"])
                goal = TARGETS.get((m, r["program"]))
                ratio = f"{q:.2f}×"
                target = "" if goal is None else f"≤ {goal}× {'met' if q <= goal else 'MISSED'}"
            else:
                ratio, target = "–", ""
            result = cell(r["values"], r["unit"]) if r["values"] else (r["note"] or "–")
            lines.append(f"| {m} | {r['program']}{' (ours)' if r['ours'] else ''} | {result} | {ratio} | {target} |")
    text = "\n".join(lines) + "\n"
    sys.stdout.write(text)
    os.makedirs(os.path.dirname(out_path) or ".", exist_ok=True)
    with open(out_path, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "gbench":
        gbench(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "render":
        render(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)
