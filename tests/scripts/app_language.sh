#!/usr/bin/env bash
# The language follows the locale at start-up: with LANG=en_US.UTF-8 the window title, the
# main popup and a message box are English, with LANG=ja_JP.UTF-8 Japanese, and the ini
# setting "language" wins over the locale. (The menus' item texts in both languages are
# checked in-process by tests/app; here the program itself picks the catalogue.)
set -euo pipefail
BUILD=$(cd "$1" && pwd); SRC=$(cd "$2" && pwd)
source "$SRC/tests/app/xvfb-lib.bash"
# The GUI program (redoz3uduruv-gui beside the launcher, or the older single program).
for p in "$BUILD/src/app/redoz3uduruv-gui" "$BUILD/src/app/redoz3uduruv"; do
  [ -x "$p" ] && { PLAYER=$p; break; }
done
[ -x "$PLAYER" ] || { echo "player not built: skipped"; exit 0; }
start_xvfb
make_songs a.mp3
unset LC_ALL LC_MESSAGES

# wait_for_name REGEX: a visible window whose name matches (at most 10 s); prints its id.
# The names are read one by one: xdotool's own --name matching misses non-ASCII names
# set by a program whose locale is not installed (ja_JP.UTF-8 here).
wait_for_name() {
  local w
  for _ in $(seq 100); do
    for w in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
      [[ "$(xdotool getwindowname "$w" 2>/dev/null)" =~ $1 ]] && { echo "$w"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

# check LANG SETTING PLAYING MENU ERROR: starts the player on a song and a missing file,
# expects the not-loaded box titled ERROR, then the title "PLAYING …" and the main popup MENU.
check() {
  local lang=$1 setting=$2 playing=$3 menu=$4 error=$5
  printf '[main]\nlanguage=%s\n' "$setting" >"$REDOZ3UDURUV_HOME/redoz3uduruv.ini"
  LANG=$lang start_player "$WORK/songs/a.mp3" "$WORK/songs/missing.mp3"
  local box
  box=$(wait_for_name "^$error\$") || fail "$lang/$setting: no box titled '$error'"
  xdotool windowfocus --sync "$box" key --clearmodifiers Return
  local main
  main=$(wait_for_name "^\\[$playing\\] ") || fail "$lang/$setting: no window titled '[$playing] …'"
  xdotool windowactivate --sync "$main" >/dev/null 2>&1 || xdotool windowfocus --sync "$main"
  xdotool key --clearmodifiers space
  wait_for_name "^$menu\$" >/dev/null || fail "$lang/$setting: no popup '$menu'"
  xdotool key --clearmodifiers Escape
  stop_player
}

check en_US.UTF-8 0 Playing "Main menu" Error
check ja_JP.UTF-8 0 再生 メインメニュー エラー
check ja_JP.UTF-8 2 Playing "Main menu" Error
check C.UTF-8 1 再生 メインメニュー エラー
echo "app_language: ok"
