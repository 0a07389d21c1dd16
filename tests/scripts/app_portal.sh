#!/usr/bin/env bash
# Global shortcuts through the desktop portal: on a Wayland session (WAYLAND_DISPLAY set)
# whose portal offers GlobalShortcuts, the nine actions are bound there with the stored
# keys as preferred triggers, the portal's Activated signal runs them, and no X11 grab is
# made. A mock portal on a private session bus stands in for the desktop.
set -euo pipefail
BUILD=$(cd "$1" && pwd); SRC=$(cd "$2" && pwd)
[ -x "$BUILD/src/app/redoz3uduruv" ] || { echo "player not built: skipped"; exit 0; }
/usr/bin/python3 -c 'import dbus, gi' 2>/dev/null || { echo "python3-dbus/python3-gi missing: skipped"; exit 77; }
command -v dbus-run-session >/dev/null || { echo "dbus-run-session missing: skipped"; exit 77; }
if [ -z "${REDOZ_PRIVATE_BUS:-}" ]; then
  REDOZ_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$SRC/tests/app/xvfb-lib.bash"
start_xvfb
export LANG=ja_JP.UTF-8  # the Japanese texts this test reads
export WAYLAND_DISPLAY=redoz-test-no-compositor  # the session kind; Qt itself stays on xcb

portal() {  # mock-portal arguments…
  /usr/bin/python3 "$SRC/tests/app/mock_portal.py" "$@" >"$WORK/portal.log" 2>&1 &
  PORTAL_PID=$!
  PIDS+=("$PORTAL_PID")
  for _ in $(seq 50); do grep -q ready "$WORK/portal.log" && return 0; sleep 0.1; done
  fail "mock portal did not start"
}
activate() {
  gdbus call --session --dest org.freedesktop.portal.Desktop --object-path /test/MockPortal \
    --method test.MockPortal.Activate "$1" | grep -q true || fail "no bound session for $1"
}

# repeat: Ctrl+Shift+R (0x00060052); shuffle: Alt + extended mark + F9 (0x00090078);
# play: Num 5 (0x00000065); the other six have no stored key.
printf '[main]\nstartload=1\n[hotkey]\nset=1\nrepeat=393298\nshuffle=589944\nplay=101\n' \
  >"$REDOZ3UDURUV_HOME/redoz3uduruv.ini"
: >"$REDOZ3UDURUV_HOME/lastlist.m3u"
portal
start_player
wait_for_window
for _ in $(seq 100); do grep -q '^bound' "$WORK/portal.log" && break; sleep 0.1; done
expect_eq "shortcuts bound" "$(grep '^bound' "$WORK/portal.log")" "bound 9"
expect_eq "repeat's trigger" "$(awk '$2 == "repeat" {print $3}' "$WORK/portal.log")" "CTRL+SHIFT+r"
expect_eq "shuffle's trigger" "$(awk '$2 == "shuffle" {print $3}' "$WORK/portal.log")" "ALT+F9"
expect_eq "play's trigger" "$(awk '$2 == "play" {print $3}' "$WORK/portal.log")" "KP_5"
expect_eq "folder without a trigger" "$(awk '$2 == "folder" {print $3, $4}' "$WORK/portal.log")" "- フォルダを開く"

activate repeat
activate repeat
activate shuffle
# The X11 grab is not used alongside the portal: this press reaches nobody.
xdotool key ctrl+shift+r
sleep 1.5
stop_player
expect_eq "repeat after two activations" "$(ini_value main repeat)" 2
expect_eq "shuffle after one activation" "$(ini_value main shuffle)" 1
grep -q '^close ' "$WORK/portal.log" || fail "the session was not closed at the end"

# A portal that refuses the shortcuts: the stored keys are reported as not registered.
kill "$PORTAL_PID"
portal --refuse
start_player
wait_for_window
for _ in $(seq 50); do grep -q 'ホットキーを登録できませんでした' "$WORK/player.log" && break; sleep 0.1; done
expect_eq "the notice" "$(grep 'ホットキーを登録できませんでした' "$WORK/player.log")" \
  "redoz3uduruv: ホットキーを登録できませんでした: Num 5, Ctrl+Shift+R, Alt+F9"
stop_player
echo "ok"
