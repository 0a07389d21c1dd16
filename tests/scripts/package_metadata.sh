#!/usr/bin/env bash
# The files that integrate the program with a desktop and with the package tools: the
# desktop entry and the AppStream metadata pass their validators, the manual pages format
# without warnings, the icons and files they name exist, and every place that states the
# version agrees. Needs desktop-file-utils, appstream and groff (exit 77 when missing).
set -euo pipefail
SRC=$(cd "${2:-.}" && pwd)
RES="$SRC/resources"
for tool in desktop-file-validate appstreamcli groff dpkg-parsechangelog identify; do
  command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

desktop="$RES/redoz3uduruv.desktop"
metainfo="$RES/redoz3uduruv.metainfo.xml"

out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate reports: $out"
out=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1) || fail "appstreamcli validate: $out"

for man in "$RES"/man/*.1; do
  out=$(LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 "$man" 2>&1)
  [ -z "$out" ] || fail "groff warnings in $(basename "$man"): $out"
done
for prog in redoz3uduruv redoz3uduruv-tag; do
  [ -f "$RES/man/$prog.1" ] || fail "no manual page for $prog"
done

# The metainfo file is installed under its component id; the id and the desktop file it
# launches must match what the install rules use.
id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
grep -q "set(REDOZ_APPSTREAM_ID $id)" "$RES/CMakeLists.txt" ||
  fail "component id $id differs from REDOZ_APPSTREAM_ID in resources/CMakeLists.txt"
grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" ||
  fail "metainfo does not launch $(basename "$desktop")"
grep -q '<summary xml:lang="ja">' "$metainfo" || fail "metainfo has no Japanese summary"
grep -q '<screenshot type="default">' "$metainfo" || fail "metainfo has no default screenshot"
# The screenshot kept in the tree is the image the metainfo describes (name and size).
shot="$RES/screenshots/$(sed -n 's:.*<image type="source"[^>]*>.*/\([^/<]*\)</image>.*:\1:p' "$metainfo")"
size=$(sed -n 's:.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)".*:\1x\2:p' "$metainfo")
[ -f "$shot" ] || fail "no screenshot $shot for the metainfo's image"
[ -f "$shot" ] && [ "$(identify -format '%wx%h' "$shot")" != "$size" ] && fail "$shot is not $size"

# Every icon name the desktop entry or the program's association uses, at every size.
icon=$(sed -n 's/^Icon=//p' "$desktop")
for name in "$icon" redoz3uduruv-playfile; do
  for size in 16 22 24 32 48 64 128 256; do
    png="$RES/icons/hicolor/${size}x${size}/$name.png"
    [ -f "$png" ] || { fail "missing icon $png"; continue; }
    [ "$(identify -format '%wx%h' "$png" 2>/dev/null || echo unknown)" = "${size}x${size}" ] ||
      fail "$png is not ${size}x${size}"
  done
  /usr/bin/python3 -c 'import sys, xml.dom.minidom as m; m.parse(sys.argv[1])' \
    "$RES/icons/$name.svg" 2>/dev/null || fail "$name.svg is not well-formed"
done

# One version everywhere: CMake, the package, the newest metainfo release, the man pages.
version=$(sed -n 's/^project(redoz3uduruv VERSION \([0-9.]*\).*/\1/p' "$SRC/CMakeLists.txt")
[ "$(dpkg-parsechangelog -l "$SRC/debian/changelog" -S Version)" = "$version" ] ||
  fail "debian/changelog version differs from the CMake project version $version"
[ "$(grep -o '<release version="[^"]*"' "$metainfo" | head -n1)" = "<release version=\"$version\"" ] ||
  fail "newest metainfo release is not $version"
for man in "$RES"/man/*.1; do
  grep -q "^\.TH .* \"redoz3uduruv $version\"" "$man" || fail "$(basename "$man") does not say version $version"
done

[ "$failures" -eq 0 ] || exit 1
echo "ok"
