#!/usr/bin/env bash
# Command-line control of the running instance: a second start with --next, --play-pause,
# --previous or --stop drives the player as its own buttons would and exits 0; without a
# running instance the program starts first and then carries the command out. The main
# window's title (taskbar=1) shows the state and the song: "[再生] …", "[一時停止] …".
# Needs sox and lame (exit 77 without them).
set -euo pipefail
BUILD=$(cd "$1" && pwd); SRC=$(cd "$2" && pwd)
[ -x "$BUILD/src/app/redoz3uduruv" ] || { echo "player not built: skipped"; exit 0; }
for tool in sox lame; do command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }; done
source "$SRC/tests/app/xvfb-lib.bash"
start_xvfb
# Three one-minute songs, so that none ends by itself while the test drives the player.
sox -n -r 44100 -c 2 -b 16 "$WORK/tone.wav" synth 60 sine 440 gain -20 2>/dev/null
DEMO=()
for n in ichi ni san; do
  lame --quiet -b 32 "$WORK/tone.wav" "$WORK/songs/$n.mp3"
  DEMO+=("$WORK/songs/$n.mp3")
done
printf '[main]\nstartload=0\ntaskbar=1\nlanguage=1\n' >"$REDOZ3UDURUV_HOME/redoz3uduruv.ini"

title() { xdotool getwindowname "$(xdotool search --pid "$PLAYER_PID" --name '^\[' 2>/dev/null | head -n1)" 2>/dev/null; }
# wait_title PATTERN WHAT : until the title matches the extended regex (at most 10 s)
wait_title() {
  for _ in $(seq 100); do
    [[ "$(title || true)" =~ $1 ]] && return 0
    sleep 0.1
  done
  fail "$2: title '$(title || true)' does not match '$1'"
}
remote() { "$PLAYER" "$@" >>"$WORK/second.log" 2>&1 || fail "second start $*: status $?"; }

start_player "${DEMO[@]}"
wait_for_window
wait_title '^\[再生\] ' "the first song plays"
first=$(title)

remote --next
wait_title '^\[再生\] ' "--next plays"
second=$(title)
[ "$second" != "$first" ] || fail "--next left the song as it was: '$second'"

remote --play-pause
wait_title '^\[一時停止\] ' "--play-pause pauses"
expect_eq "paused song" "${second#\[再生\] }" "$(title | sed 's/^\[一時停止\] //')"
remote --play-pause
wait_title '^\[再生\] ' "--play-pause resumes"
expect_eq "resumed song" "$(title)" "$second"

remote --previous
wait_title "^$(printf '%s' "$first" | sed 's/[][\.*^$()+?{}|]/\\&/g')\$" "--previous goes back"
remote --stop
wait_title '^\[停止\] ' "--stop stops"
stop_player

# No running instance: the start itself plays the list, then moves on to the next song.
start_player --next "${DEMO[@]}"
wait_for_window
wait_title '^\[再生\] ' "a first start with --next plays"
expect_eq "a first start with --next" "$(title)" "$second"
stop_player
echo "ok"
