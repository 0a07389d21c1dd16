#!/usr/bin/env bash
# The player on a private session bus as a desktop media player: playerctl and gdbus read
# its status and the Japanese metadata of the demo songs, drive it (next, previous, pause,
# play, seek, open a file), set loop and shuffle from outside (seen again through the bus
# and in the ini the player writes at exit), hear PropertiesChanged and Seeked, show the
# hidden player with Raise and end it with Quit. Files it cannot open share one notice. With
# a bus address that leads nowhere the player runs and ends as usual.
set -euo pipefail
BUILD=$(cd "$1" && pwd); SRC=$(cd "$2" && pwd)
[ -x "$BUILD/src/app/redoz3uduruv" ] || { echo "player not built: skipped"; exit 77; }
for tool in playerctl gdbus dbus-daemon Xvfb; do
  command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done
source "$SRC/tests/app/xvfb-lib.bash"
start_xvfb

BUS_INFO=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$BUS_INFO")
PIDS+=("$(sed -n 2p <<<"$BUS_INFO")")

NAME=org.mpris.MediaPlayer2.redoz3uduruv
PATH_=/org/mpris/MediaPlayer2
ctl() { playerctl -p redoz3uduruv "$@" 2>/dev/null || true; }
prop() {  # interface-suffix property → gdbus's text of the value
  gdbus call --session -d "$NAME" -o "$PATH_" -m org.freedesktop.DBus.Properties.Get \
    "org.mpris.MediaPlayer2$1" "$2" 2>/dev/null || true
}
# until COMMAND... prints EXPECTED (at most 10 s); the last output goes into the message
wait_eq() {  # what expected command...
  local what=$1 expected=$2 got=""
  shift 2
  for _ in $(seq 100); do
    got=$("$@")
    [ "$got" = "$expected" ] && return 0
    sleep 0.1
  done
  fail "$what: got '$got', expected '$expected'"
}

make_songs 01.mp3 02.mp3 03.mp3   # the demo songs with their Japanese tags
# The last list comes back at start; repeat one song, so that the short demo songs never
# move on by themselves; the player window starts hidden (Raise shows it).
printf '[main]\nstartload=1\nrepeat=1\ntaskbar=0\nmainwindowshow=0\n' >"$REDOZ3UDURUV_HOME/redoz3uduruv.ini"
printf '%s\n' "$WORK/songs/01.mp3" "$WORK/songs/02.mp3" >"$REDOZ3UDURUV_HOME/lastlist.m3u"
gdbus monitor --session -d "$NAME" >"$WORK/monitor.log" 2>&1 &
PIDS+=("$!")
start_player
wait_for_window
wait_eq "status after start" Stopped ctl status
wait_eq "no song yet" "" ctl metadata xesam:title
ctl play
wait_eq "status after play" Playing ctl status

wait_eq "identity" "(<'redoz3uduruv'>,)" prop "" Identity
player_shown() { xdotool search --onlyvisible --name '^redoz3uduruv$' >/dev/null 2>&1 && echo yes || echo no; }
expect_eq "player window before Raise" "$(player_shown)" no
gdbus call --session -d "$NAME" -o "$PATH_" -m org.mpris.MediaPlayer2.Raise >/dev/null
wait_eq "player window after Raise" yes player_shown
expect_eq "desktop entry" "$(prop "" DesktopEntry)" "(<'redoz3uduruv'>,)"
expect_eq "title" "$(ctl metadata xesam:title)" "朝の音階"
expect_eq "artist" "$(ctl metadata xesam:artist)" "レドズ楽団"
expect_eq "album" "$(ctl metadata xesam:album)" "デモ曲集"
expect_eq "track number" "$(ctl metadata xesam:trackNumber)" "1"
expect_eq "length" "$(ctl metadata mpris:length)" "6000000"
# playerctl quotes an object path.
expect_eq "track id" "$(ctl metadata mpris:trackid | tr -d "'")" "/org/mpris/MediaPlayer2/redoz3uduruv/track/0"
expect_eq "loop from the ini" "$(ctl loop)" "Track"

ctl next
wait_eq "title after next" "夕暮れの和音" ctl metadata xesam:title
ctl previous
wait_eq "title after previous" "朝の音階" ctl metadata xesam:title
ctl pause
wait_eq "status after pause" Paused ctl status
ctl play-pause
wait_eq "status after play-pause" Playing ctl status

# Seeks: the Seeked signal carries the new position (whole seconds here).
ctl position 4
wait_eq "Seeked after SetPosition" 1 bash -c "grep -c 'Seeked (int64 4000000,)' '$WORK/monitor.log' || true"
gdbus call --session -d "$NAME" -o "$PATH_" -m org.mpris.MediaPlayer2.Player.Seek -- -3000000 >/dev/null
wait_eq "Seeked after a relative seek back" 1 bash -c \
  "grep -cE 'Seeked \(int64 [12]000000,\)' '$WORK/monitor.log' || true"
pos=$(ctl position | cut -d. -f1)
[ "${pos:-9}" -le 4 ] || fail "position after seeking back: $pos"

ctl loop Playlist
wait_eq "loop set from outside" "(<'Playlist'>,)" prop .Player LoopStatus
ctl shuffle On
wait_eq "shuffle set from outside" "(<true>,)" prop .Player Shuffle

ctl open "file://$WORK/songs/03.mp3"
wait_eq "title after open" "星空のさざなみ、とても長い題名がここで流れていきます" ctl metadata xesam:title
wait_eq "songs after open (a drop replaces the list)" 0 bash -c \
  "playerctl -p redoz3uduruv metadata mpris:trackid 2>/dev/null | tr -d \"'\" | sed 's|.*/||'"

# Requests the player cannot take (missing files, a URI that names no local song) share one
# notice that does not block: no box per request, and the player still opens the next song.
for i in 1 2 3 4 5 6 7 8; do
  gdbus call --session -d "$NAME" -o "$PATH_" -m org.mpris.MediaPlayer2.Player.OpenUri \
    "file://$WORK/songs/missing-$i.mp3" >/dev/null
done
gdbus call --session -d "$NAME" -o "$PATH_" -m org.mpris.MediaPlayer2.Player.OpenUri \
  "http://redoz3uduruv.example/song.mp3" >/dev/null
notices() { xdotool search --onlyvisible --name '^(エラー|Error)$' 2>/dev/null | wc -l; }
wait_eq "one notice for nine requests that failed" 1 notices
ctl open "file://$WORK/songs/02.mp3"
wait_eq "title after open beside the notice" "夕暮れの和音" ctl metadata xesam:title
expect_eq "notices in the end" "$(notices)" 1

grep -q "PropertiesChanged" "$WORK/monitor.log" || fail "no PropertiesChanged on the bus"
grep -q "LoopStatus" "$WORK/monitor.log" || fail "no LoopStatus change on the bus"

gdbus call --session -d "$NAME" -o "$PATH_" -m org.mpris.MediaPlayer2.Quit >/dev/null
for _ in $(seq 200); do kill -0 "$PLAYER_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$PLAYER_PID" 2>/dev/null && fail "player did not end on Quit"
wait "$PLAYER_PID" || fail "player ended with status $?"
expect_eq "repeat in the ini" "$(ini_value main repeat)" 2
expect_eq "shuffle in the ini" "$(ini_value main shuffle)" 1

DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-bus" start_player
wait_for_window
sleep 0.5
stop_player
echo "ok"
