#!/usr/bin/env bash
# The English catalogue is complete and current: lupdate over the sources into a copy of
# translations/redoz3uduruv_en.ts changes nothing (no source text missing from the file, no
# entry left for a text that is gone), and no entry is unfinished or has an empty translation.
# Usage: check_catalogue.sh LUPDATE SOURCE_DIR [LUPDATE OPTIONS...]
set -euo pipefail
lupdate=$1 src=$2
shift 2
ts=$src/translations/redoz3uduruv_en.ts
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$ts" "$tmp/copy.ts"
(cd "$src" && "$lupdate" -silent "$@" src tools -ts "$tmp/copy.ts")

failed=0
if ! diff -u "$ts" "$tmp/copy.ts" > "$tmp/diff"; then
  echo "translations/redoz3uduruv_en.ts is not current: run 'ninja update_translations' and translate:"
  grep '^[-+] *<source>' "$tmp/diff" | head -50
  failed=1
fi
# Unfinished, obsolete or empty entries, with the source text they belong to.
python3 - "$tmp/copy.ts" <<'PY' || failed=1
import sys, xml.etree.ElementTree as ET
bad = []
for msg in ET.parse(sys.argv[1]).getroot().iter("message"):
    src = msg.findtext("source")
    tr = msg.find("translation")
    if tr is None:
        bad.append(("no translation", src)); continue
    kind = tr.get("type")
    if kind in ("unfinished", "vanished", "obsolete"):
        bad.append((kind, src)); continue
    forms = tr.findall("numerusform")
    texts = [f.text for f in forms] if forms else [tr.text]
    if any(not (t or "").strip() for t in texts):
        bad.append(("empty", src))
for kind, src in bad:
    print(f"{kind}: {src!r}")
sys.exit(1 if bad else 0)
PY
exit $failed
