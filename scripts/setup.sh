#!/usr/bin/env bash
# Installs every Debian package that building, running, testing and benchmarking need.
# Safe to run repeatedly: it only calls apt-get when something is missing.
set -euo pipefail

PACKAGES=(
  # build
  cmake g++ ninja-build pkg-config make
  # Qt 6 widgets, local sockets
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-qpa-plugins
  # VBMP3 engine: libmpg123 + libout123 (output modules come with mpg123)
  libmpg123-dev libout123-0 mpg123
  # MCI and DirectShow engines: GStreamer
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base
  gstreamer1.0-plugins-good gstreamer1.0-tools
  # global hotkeys
  libxcb1-dev libxcb-keysyms1-dev libx11-dev libx11-xcb-dev
  # translations: lupdate/lrelease, Qt's own Japanese texts
  qt6-l10n-tools qt6-tools-dev qt6-translations-l10n
  # Japanese font
  fonts-ipafont-gothic
  # tests
  googletest libgtest-dev libgmock-dev xvfb xauth xdotool x11-utils imagemagick xdg-utils
  desktop-file-utils
  # the quit watchdog of developer builds prints the threads' stacks through gdb
  gdb
  # desktop integration tests: private session bus, MPRIS client, mock portal
  dbus dbus-daemon playerctl python3-dbus python3-dbusmock python3-gi libglib2.0-bin
  # test oracles and fixture generation
  python3 python3-mutagen ffmpeg sox lame twolame eyed3 id3v2 kid3-cli
  # fuzzing and sanitizers
  clang libclang-rt-14-dev
  # benchmarks
  libbenchmark-dev
  # peers the benchmark table compares against
  audacious qmmp libtag1-dev
  # the Debian package and its checks
  build-essential debhelper dpkg-dev lintian appstream groff-base
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
