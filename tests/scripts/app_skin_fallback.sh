#!/usr/bin/env bash
# A skin folder without list.bmp falls back silently to the built-in skin: no message box,
# both windows drawn with the built-in images, and the chosen skin name stays in the
# settings file (the fallback is in memory only).
set -euo pipefail
BUILD=$(cd "$1" && pwd); SRC=$(cd "$2" && pwd)
[ -x "$BUILD/src/app/redoz3uduruv" ] || { echo "player not built: skipped"; exit 0; }
source "$SRC/tests/app/xvfb-lib.bash"
start_xvfb

mkdir -p "$REDOZ3UDURUV_HOME/skin/broken"
cp "$SRC/resources/skin/yozora/skin.ini" "$SRC/resources/skin/yozora/main.bmp" \
  "$REDOZ3UDURUV_HOME/skin/broken/"
printf '[main]\nskin=broken\nmainwindowx=10\nmainwindowy=10\nlistwindowx=10\nlistwindowy=10\n' \
  >"$REDOZ3UDURUV_HOME/redoz3uduruv.ini"
start_player
wait_for_window
sleep 0.5
boxes=$(xdotool search --onlyvisible --name '^(エラー|確認|Error|Confirm|redoz3uduruv)$' 2>/dev/null | wc -l)
# The main window itself is titled "redoz3uduruv" while no song is open.
[ "$boxes" -le 1 ] || fail "a message box appeared"
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | tail -n1 | grep -o 'srgb([0-9,]*)'; }
expect_eq "main window outline (built-in)" "$(pixel 10 10)" "srgb(30,225,30)"
expect_eq "main window size (built-in 280x120): last column" "$(pixel 289 129)" "srgb(30,225,30)"
expect_eq "list window outline (built-in), docked below" "$(pixel 10 130)" "srgb(30,225,30)"
stop_player
expect_eq "skin setting kept" "$(ini_value main skin)" broken
echo "ok"
