#!/usr/bin/env bash
# A hotkey that another X client already holds is reported once at start-up, by name,
# without stopping the start (Xvfb has no tray, so the notice is a box that is not modal);
# the other hotkeys still work.
set -euo pipefail
BUILD=$(cd "$1" && pwd); SRC=$(cd "$2" && pwd)
[ -x "$BUILD/src/app/redoz3uduruv" ] || { echo "player not built: skipped"; exit 0; }
HOLDER="$BUILD/tests/xgrab_holder"
[ -x "$HOLDER" ] || { echo "xgrab_holder not built: skipped"; exit 77; }
source "$SRC/tests/app/xvfb-lib.bash"
start_xvfb
export LANG=ja_JP.UTF-8  # the Japanese texts this test reads

# Another program holds Ctrl+Alt+S (keysym s, Control 4 | Mod1 8).
"$HOLDER" 73 12 >"$WORK/holder.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 50); do grep -q held "$WORK/holder.log" && break; sleep 0.1; done
grep -q held "$WORK/holder.log" || fail "the holder could not grab Ctrl+Alt+S"

# play: Ctrl+Alt+S (0x00030053, taken); repeat: Ctrl+Shift+R (0x00060052, free).
printf '[main]\nstartload=1\n[hotkey]\nset=1\nplay=196691\nrepeat=393298\n' >"$REDOZ3UDURUV_HOME/redoz3uduruv.ini"
: >"$REDOZ3UDURUV_HOME/lastlist.m3u"
start_player
wait_for_window
for _ in $(seq 50); do grep -q 'ホットキーを登録できませんでした' "$WORK/player.log" && break; sleep 0.1; done
expect_eq "the notice" "$(grep 'ホットキーを登録できませんでした' "$WORK/player.log")" \
  "redoz3uduruv: ホットキーを登録できませんでした: Ctrl+Alt+S"
# The box does not block: the free hotkey and the player go on.
notice=""
for _ in $(seq 50); do
  for w in $(xdotool search --onlyvisible --name '^redoz3uduruv$' 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE | grep -q DIALOG && notice=$w
  done
  [ -n "$notice" ] && break
  sleep 0.1
done
[ -n "$notice" ] || fail "no notice window"
xdotool key ctrl+shift+r
sleep 1
[ -n "${REDOZ_SHOT_DIR:-}" ] && import -window root "$REDOZ_SHOT_DIR/hotkey_taken_notice.png"
stop_player
expect_eq "repeat after its hotkey, with the notice open" "$(ini_value main repeat)" 1
expect_eq "reported once" "$(grep -c 'ホットキーを登録できませんでした' "$WORK/player.log")" 1
echo "ok"
