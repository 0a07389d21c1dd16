#!/usr/bin/env bash
# lintian on the built package: no errors, and every warning it still gives is one the
# README lists with its reason. The package comes from `make check-package` through
# REDOZ_DEB (exit 77 without it or without lintian).
set -euo pipefail
SRC=$(cd "${2:-.}" && pwd)
DEB=${REDOZ_DEB:-}
[ -n "$DEB" ] || { echo "REDOZ_DEB not set (make check-package builds and passes it): skipped"; exit 77; }
[ -f "$DEB" ] || { echo "FAIL: $DEB does not exist" >&2; exit 1; }
command -v lintian >/dev/null || { echo "lintian missing: skipped"; exit 77; }

status=0
report=$(lintian --fail-on error --tag-display-limit 0 "$DEB" 2>&1) || status=$?
echo "$report"
[ "$status" -eq 0 ] || { echo "FAIL: lintian reports errors (status $status)" >&2; exit 1; }

# The README's list: lines "- `tag`: reason" in the section "Install as a package".
documented=$(awk '/^## Install as a package/{s=1; next} /^## /{s=0} s' "$SRC/README.md" |
  sed -n 's/^- `\([a-z0-9+.-]*\)`:.*/\1/p' | sort -u)
undocumented=()
for tag in $(echo "$report" | sed -n 's/^W: [^:]*: \([a-z0-9+.-]*\).*/\1/p' | sort -u); do
  grep -qx "$tag" <<<"$documented" || undocumented+=("$tag")
done
[ "${#undocumented[@]}" -eq 0 ] ||
  { echo "FAIL: lintian warnings not listed in the README: ${undocumented[*]}" >&2; exit 1; }
echo "ok"
