#!/usr/bin/env bash
# Builds the Debian package of this checkout with dpkg-buildpackage and collects
# redoz3uduruv_<version>_<arch>.deb, its debug symbols, .buildinfo and .changes in OUT
# (default out/). The package build reuses ccache; the test suite is not run again here
# (`make test` runs it), so DEB_BUILD_OPTIONS gets nocheck unless the caller set options.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
OUT=$(mkdir -p "${OUT:-$ROOT/out}" && cd "${OUT:-$ROOT/out}" && pwd)

version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
cmake_version=$(sed -n 's/^project(redoz3uduruv VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
if [ "$version" != "$cmake_version" ]; then
  echo "build-deb: debian/changelog has $version but CMakeLists.txt has $cmake_version" >&2
  exit 1
fi

rm -f "$OUT"/redoz3uduruv_*.deb "$OUT"/redoz3uduruv-dbgsym_*.deb \
      "$OUT"/redoz3uduruv_*.buildinfo "$OUT"/redoz3uduruv_*.changes
export DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-"nocheck parallel=$(nproc)"}
export REDOZ_DEB_DESTDIR="$OUT"
dpkg-buildpackage -b -us -uc \
  --buildinfo-option=-u"$OUT" --buildinfo-file="$OUT/redoz3uduruv_${version}_${arch}.buildinfo" \
  --changes-option=-u"$OUT" --changes-file="$OUT/redoz3uduruv_${version}_${arch}.changes"
# Leave the checkout as it was: no build folder, no debhelper state.
debian/rules clean >/dev/null
echo "build-deb: $OUT/redoz3uduruv_${version}_${arch}.deb"
