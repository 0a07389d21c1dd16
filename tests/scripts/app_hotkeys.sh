#!/usr/bin/env bash
# Global hotkeys under a real X server: keys pressed with xdotool run their commands even
# though no window of the player has the focus; a value with the extended-key mark
# (modifiers 9 = Alt + 8) is grabbed with Alt alone; with "set" 0 nothing is grabbed.
set -euo pipefail
BUILD=$(cd "$1" && pwd); SRC=$(cd "$2" && pwd)
[ -x "$BUILD/src/app/redoz3uduruv" ] || { echo "player not built: skipped"; exit 0; }
source "$SRC/tests/app/xvfb-lib.bash"
start_xvfb

# repeat: Ctrl+Shift+R (0x00060052); shuffle: Alt + extended mark + F9 (0x00090078).
run_with_hotkeys() {  # set-flag
  printf '[main]\nstartload=1\n[hotkey]\nset=%s\nrepeat=393298\nshuffle=589944\n' "$1" \
    >"$REDOZ3UDURUV_HOME/redoz3uduruv.ini"
  : >"$REDOZ3UDURUV_HOME/lastlist.m3u"
  start_player
  wait_for_window
  xdotool key ctrl+shift+r
  xdotool key ctrl+shift+r
  xdotool key alt+F9
  sleep 1.5  # the keys are handled before the SIGTERM that follows
  stop_player
}

run_with_hotkeys 1
expect_eq "repeat after two presses of its hotkey" "$(ini_value main repeat)" 2
expect_eq "shuffle after its hotkey" "$(ini_value main shuffle)" 1

run_with_hotkeys 0
expect_eq "repeat with hotkeys switched off" "$(ini_value main repeat)" 0
expect_eq "shuffle with hotkeys switched off" "$(ini_value main shuffle)" 0
echo "ok"
