#!/usr/bin/env bash
# Installs the built package on this machine (dpkg -i), runs the tag tool and the player
# (on a private Xvfb, with its demo songs) from the installed paths, then purges the
# package and checks that nothing of it is left under /usr. The player runs as the
# calling user (root here) with a fresh XDG configuration folder: its data must land
# there, never under /usr.
# Needs root, and the package through REDOZ_DEB (`make check-package` passes it); exit 77
# otherwise, or when a copy of the program is already installed (it would be replaced).
set -euo pipefail
SRC=$(cd "${2:-.}" && pwd)
DEB=${REDOZ_DEB:-}
[ -n "$DEB" ] || { echo "REDOZ_DEB not set (make check-package builds and passes it): skipped"; exit 77; }
[ -f "$DEB" ] || { echo "FAIL: $DEB does not exist" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "not root, cannot dpkg -i: skipped"; exit 77; }
# dpkg's state of the package: empty or "not-installed" when nothing of it is present.
pkg_state() { dpkg-query -W -f='${db:Status-Status}' redoz3uduruv 2>/dev/null || true; }
case "$(pkg_state)" in
  "" | not-installed) ;;
  *) echo "redoz3uduruv is installed on this machine ($(pkg_state)); not replacing it: skipped"; exit 77 ;;
esac

# Files of ours anywhere in /usr except /usr/local (where `make install` puts a copy).
ours_under_usr() { find /usr -path /usr/local -prune -o -name '*redoz3uduruv*' -print; }
leftovers=$(ours_under_usr)
[ -z "$leftovers" ] || { echo "FAIL: files of ours under /usr before the install:" >&2; echo "$leftovers" >&2; exit 1; }

# dpkg, waiting up to ten minutes while another package manager holds its lock.
run_dpkg() {  # LOG ARGS...
  local log=$1
  shift
  for _ in $(seq 120); do
    dpkg "$@" >"$log" 2>&1 && return 0
    grep -q 'lock' "$log" || return 1
    sleep 5
  done
  return 1
}

WORK=$(mktemp -d /tmp/redoz-pkgtest.XXXXXX)
XVFB_PID=""
PLAYER_PID=""
installed=0
cleanup() {
  [ -n "$PLAYER_PID" ] && kill -KILL "$PLAYER_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  [ "$installed" -eq 1 ] && run_dpkg "$WORK/cleanup.log" --purge redoz3uduruv || true
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; for f in "$WORK"/*.log; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done >&2; exit 1; }

version=$(dpkg-deb -f "$DEB" Version)
installed=1
run_dpkg "$WORK/dpkg-install.log" -i "$DEB" || fail "dpkg -i (missing dependencies?)"
dpkg-query -L redoz3uduruv >"$WORK/files"

for f in /usr/bin/redoz3uduruv /usr/bin/redoz3uduruv-gui /usr/bin/redoz3uduruv-tag \
         /usr/share/applications/redoz3uduruv.desktop /usr/share/man/man1/redoz3uduruv-gui.1.gz \
         /usr/share/icons/hicolor/48x48/apps/redoz3uduruv.png \
         /usr/share/icons/hicolor/scalable/apps/redoz3uduruv.svg \
         /usr/share/redoz3uduruv/genre.txt /usr/share/redoz3uduruv/skin/yozora/skin.ini \
         /usr/share/redoz3uduruv/demo/01-asa.mp3 /usr/share/man/man1/redoz3uduruv.1.gz \
         /usr/share/man/man1/redoz3uduruv-tag.1.gz /usr/share/doc/redoz3uduruv/copyright; do
  [ -f "$f" ] || fail "the package did not install $f"
done
ls /usr/share/metainfo/*.metainfo.xml | xargs grep -l '<launchable type="desktop-id">redoz3uduruv.desktop<' \
  >/dev/null || fail "no metainfo file launches redoz3uduruv.desktop"

# The programs look for their data below their prefix only, never in the tree they
# were built from.
built_in=$(grep -l -F "$SRC" /usr/bin/redoz3uduruv /usr/bin/redoz3uduruv-gui /usr/bin/redoz3uduruv-tag || true)
[ -z "$built_in" ] || fail "$built_in names the build tree $SRC"

# Nothing below /usr may change from here on.
touch "$WORK/marker"

# The tag tool from its installed path.
out=$(/usr/bin/redoz3uduruv-tag --version) || fail "redoz3uduruv-tag --version failed"
[ "$out" = "redoz3uduruv-tag $version" ] || fail "redoz3uduruv-tag --version printed '$out'"
out=$(/usr/bin/redoz3uduruv-tag text /usr/share/redoz3uduruv/demo/01-asa.mp3) || fail "tag tool text failed"
[[ "$out" == *"レドズ楽団 - 朝の音階" ]] || fail "song text of the installed demo song: '$out'"

# The player from its installed path, its data folder left to the default (no
# REDOZ3UDURUV_HOME), everything it plays appended to a WAV file.
exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
exec 3>&-
[ -s "$WORK/display" ] || fail "Xvfb did not start"
mkdir -p "$WORK/home" "$WORK/config" "$WORK/runtime"
chmod 700 "$WORK/runtime"
(
  unset REDOZ3UDURUV_HOME WAYLAND_DISPLAY
  cd "$WORK/home"
  export DISPLAY=":$(head -n1 "$WORK/display")" HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" \
         XDG_RUNTIME_DIR="$WORK/runtime" REDOZ3UDURUV_AUDIO="wav:$WORK/played.wav" \
         QT_QPA_PLATFORM=xcb LANG=C.UTF-8
  exec /usr/bin/redoz3uduruv /usr/share/redoz3uduruv/demo/*.mp3
) >"$WORK/player.log" 2>&1 &
PLAYER_PID=$!
for _ in $(seq 200); do
  DISPLAY=":$(head -n1 "$WORK/display")" xdotool search --onlyvisible --name '^listwindow$' >/dev/null 2>&1 && break
  kill -0 "$PLAYER_PID" 2>/dev/null || fail "the player ended early"
  sleep 0.1
done
for _ in $(seq 100); do
  [ "$(stat -c %s "$WORK/played.wav" 2>/dev/null || echo 0)" -gt 100000 ] && break
  sleep 0.1
done
kill -TERM "$PLAYER_PID"
status=0
wait "$PLAYER_PID" || status=$?
PLAYER_PID=""
[ "$status" -eq 0 ] || fail "the player ended with status $status"
[ "$(stat -c %s "$WORK/played.wav" 2>/dev/null || echo 0)" -gt 100000 ] || fail "the player played no sound"

changed=$(find /usr/bin/redoz3uduruv /usr/bin/redoz3uduruv-gui /usr/bin/redoz3uduruv-tag /usr/share/redoz3uduruv \
  -newer "$WORK/marker")
[ -z "$changed" ] || fail "the installed program wrote under /usr: $changed"
data="$WORK/config/redoz3uduruv"
# A first start creates the folder (private) and seeds it from /usr/share/redoz3uduruv.
[ "$(stat -c %a "$data" 2>/dev/null)" = 700 ] || fail "data folder $data missing or not private"
for f in redoz3uduruv.ini genre.txt skin/yozora/skin.ini; do
  [ -f "$data/$f" ] || fail "no $f in the XDG data folder"
done

# Removal leaves nothing of ours: no file of the package, no name of ours under /usr,
# no entry in the desktop's MIME cache.
run_dpkg "$WORK/dpkg-purge.log" --purge redoz3uduruv || fail "dpkg --purge failed"
installed=0
case "$(pkg_state)" in "" | not-installed) ;; *) fail "package state after purge: $(pkg_state)" ;; esac
while read -r f; do
  [ -d "$f" ] && continue  # folders shared with other packages (icons, man1, …)
  [ ! -e "$f" ] || fail "$f is left after purge"
done <"$WORK/files"
leftovers=$(ours_under_usr)
[ -z "$leftovers" ] || fail "left under /usr after purge: $leftovers"
if [ -f /usr/share/applications/mimeinfo.cache ] && grep -q redoz3uduruv /usr/share/applications/mimeinfo.cache; then
  fail "mimeinfo.cache still names redoz3uduruv"
fi
echo "ok: installed $version, ran both programs from /usr/bin, purged without leftovers"
