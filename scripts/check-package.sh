#!/usr/bin/env bash
# Checks the package that scripts/build-deb.sh left in OUT (default out/): its desktop
# and AppStream files and manual pages, lintian, and an install, run and purge on this
# machine. Each check is a script test of tests/scripts/package_*.sh; exit 77 means skipped.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${OUT:-$ROOT/out}
version=$(dpkg-parsechangelog -l "$ROOT/debian/changelog" -S Version)
export REDOZ_DEB="$OUT/redoz3uduruv_${version}_$(dpkg-architecture -q DEB_HOST_ARCH).deb"
[ -f "$REDOZ_DEB" ] || { echo "check-package: $REDOZ_DEB missing (make deb)" >&2; exit 1; }

failed=()
for check in metadata lint install; do
  echo "== package_$check"
  status=0
  bash "$ROOT/tests/scripts/package_$check.sh" "$ROOT/build" "$ROOT" || status=$?
  case $status in
    0) ;;
    77) echo "(skipped)" ;;
    *) failed+=("package_$check") ;;
  esac
done
[ "${#failed[@]}" -eq 0 ] || { echo "check-package: failed: ${failed[*]}" >&2; exit 1; }
echo "check-package: $REDOZ_DEB passed"
