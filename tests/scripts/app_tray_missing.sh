#!/usr/bin/env bash
# A desktop without a notification area (Xvfb has none) and settings that hide both
# windows into the tray: the main window starts shown with a taskbar entry (no tool
# window), W does not hide it, and the reason is given once, without a modal box.
set -euo pipefail
BUILD=$(cd "$1" && pwd); SRC=$(cd "$2" && pwd)
[ -x "$BUILD/src/app/redoz3uduruv" ] || { echo "player not built: skipped"; exit 0; }
source "$SRC/tests/app/xvfb-lib.bash"
start_xvfb
export LANG=ja_JP.UTF-8  # the Japanese texts this test reads

printf '[main]\nstartload=1\ntasktrey=1\ntaskbar=0\nmainwindowshow=0\nlistwindowshow=0\n' \
  >"$REDOZ3UDURUV_HOME/redoz3uduruv.ini"
: >"$REDOZ3UDURUV_HOME/lastlist.m3u"
start_player
wait_for_socket
# The visible windows titled "redoz3uduruv": the main window, and the notice (a dialog).
main=""
for _ in $(seq 100); do
  for w in $(xdotool search --onlyvisible --name '^redoz3uduruv$' 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE | grep -q DIALOG || main=$w
  done
  [ -n "$main" ] && break
  sleep 0.1
done
[ -n "$main" ] || fail "the main window is not shown"
type=$(xprop -id "$main" _NET_WM_WINDOW_TYPE)
case "$type" in *UTILITY*) fail "the main window is a tool window without a taskbar entry: $type" ;; esac
state=$(xprop -id "$main" _NET_WM_STATE)
case "$state" in *SKIP_TASKBAR*) fail "the main window skips the taskbar: $state" ;; esac

for _ in $(seq 50); do grep -q '通知領域' "$WORK/player.log" && break; sleep 0.1; done
expect_eq "the reason, once" "$(grep -c '通知領域' "$WORK/player.log")" 1
[ -n "${REDOZ_SHOT_DIR:-}" ] && import -window root "$REDOZ_SHOT_DIR/tray_missing.png"

# W (the main window command) with the list hidden: the main window stays.
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
xdotool key --window "$main" w
sleep 0.5
xdotool search --onlyvisible --name '^redoz3uduruv$' | grep -qx "$main" || fail "W hid the last window"
stop_player
# The stored choice is kept for a desktop that has a tray.
expect_eq "tasktrey in the file" "$(ini_value main tasktrey)" 1
echo "ok"
