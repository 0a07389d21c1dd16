#!/usr/bin/env bash
# convert over a library of 999 songs tagged in CP932 (v2.3, encoding 0, with cover art,
# lyrics and TXXX), against mid3iconv -e cp932 (python3-mutagen) over the same copies.
# usage: bench/convert_bench.sh [BUILD] [COUNT]   prints both times and their ratio
# The tool syncs every changed file to the disk before it counts it as changed (mid3iconv does
# not); it converts 8 files at once, so that the syncs overlap. Run it with TMPDIR=/dev/shm as
# well to see the time without the disk's flush latency. mid3iconv's time varies a lot on a
# shared machine: run it a few times. With BENCH_ROWS set the two times also go to the table
# of `make bench` (one run each: making the copies takes most of a minute).
set -eu
BUILD=${1:-build}
COUNT=${2:-999}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
TOOL=$BUILD/tools/redoz3uduruv-tag
work=$(mktemp -d "${TMPDIR:-/tmp}/convert_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

seed=$work/seed.mp3
cp "$ROOT/tests/data/mp3write/ffmpeg_v23.mp3" "$seed"
/usr/bin/python3 - "$seed" <<'PYEOF'
import sys
from mutagen.id3 import ID3, TIT2, TPE1, TALB, COMM, USLT, TXXX
def legacy(s): return s.encode("cp932").decode("latin1")
t = ID3(sys.argv[1])
t.add(TIT2(encoding=0, text=legacy("桜の歌")))
t.add(TPE1(encoding=0, text=legacy("日本の歌手")))
t.add(TALB(encoding=0, text=legacy("アルバム名")))
t.add(COMM(encoding=0, lang="jpn", desc="", text=legacy("コメントです")))
t.add(USLT(encoding=0, lang="jpn", desc="", text=legacy("歌詞の一行目\n二行目")))
t.add(TXXX(encoding=0, desc=legacy("説明"), text=legacy("値")))
t.save(v2_version=3)
PYEOF

make_copies() {
    rm -rf "$work/$1"
    mkdir -p "$work/$1"
    for i in $(seq -w 1 "$COUNT"); do cp "$seed" "$work/$1/$i.mp3"; done
    sync
}

seconds() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -n 1; }

make_copies ours
ours=$(seconds "$TOOL" convert -r "$work/ours")
make_copies theirs
theirs=$(seconds sh -c 'mid3iconv -q -e cp932 "$@"' sh "$work"/theirs/*.mp3)
# The conversion must be real: a converted copy reads right.
/usr/bin/python3 -c "import sys; from mutagen.id3 import ID3; t=ID3(sys.argv[1]); assert str(t['TIT2']) == '桜の歌', t['TIT2']" \
    "$work/ours/$(seq -w 1 "$COUNT" | head -n 1).mp3"
again=$(seconds "$TOOL" convert -r "$work/ours")
echo "files:              $COUNT"
echo "convert:            ${ours}s"
echo "convert (2nd run):  ${again}s   (nothing to do)"
echo "mid3iconv -e cp932: ${theirs}s"
awk -v a="$ours" -v b="$theirs" 'BEGIN { if (b > 0) printf "ratio:              %.3f (goal: at most 0.5)\n", a / b }'
if [ -n "${BENCH_ROWS:-}" ]; then
  /usr/bin/python3 - "$ROOT/bench" "$ours" "$theirs" "$COUNT" <<'PYEOF'
import sys
sys.path.insert(0, sys.argv[1])
from benchrows import emit
m = f"convert of {sys.argv[4]} CP932-tagged files"
emit(m, "redoz3uduruv-tag convert", [float(sys.argv[2]) * 1000], "ms", ours=True)
emit(m, "mid3iconv -e cp932", [float(sys.argv[3]) * 1000], "ms")
PYEOF
fi
