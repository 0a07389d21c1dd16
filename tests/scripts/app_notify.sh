#!/usr/bin/env bash
# Song notifications against a mock notification server on a private session bus: off by
# default (no Notify at all); with "notify=1" in the ini the song that starts is announced
# with its Japanese title, artist and album, and the next song replaces that notice.
set -euo pipefail
BUILD=$(cd "$1" && pwd); SRC=$(cd "$2" && pwd)
[ -x "$BUILD/src/app/redoz3uduruv" ] || { echo "player not built: skipped"; exit 0; }
for tool in playerctl dbus-daemon Xvfb; do
  command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done
/usr/bin/python3 -c 'import dbusmock' 2>/dev/null || { echo "python3-dbusmock missing: skipped"; exit 77; }
source "$SRC/tests/app/xvfb-lib.bash"
start_xvfb

BUS_INFO=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$BUS_INFO")
PIDS+=("$(sed -n 2p <<<"$BUS_INFO")")
/usr/bin/python3 -m dbusmock --session --template notification_daemon -l "$WORK/notify.txt" \
  >"$WORK/dbusmock.log" 2>&1 &
PIDS+=("$!")
for _ in $(seq 100); do
  gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
    -m org.freedesktop.DBus.NameHasOwner org.freedesktop.Notifications 2>/dev/null | grep -q true && break
  sleep 0.1
done

make_songs 01.mp3 02.mp3
ctl() { playerctl -p redoz3uduruv "$@" 2>/dev/null || true; }
notices() { grep -c '^[0-9.]* Notify ' "$WORK/notify.txt" 2>/dev/null || true; }

run_player() {  # ini-text
  printf '%b' "$1" >"$REDOZ3UDURUV_HOME/redoz3uduruv.ini"
  : >"$WORK/notify.txt"
  start_player "$WORK/songs/01.mp3" "$WORK/songs/02.mp3"
  wait_for_window
  for _ in $(seq 100); do [ "$(ctl status)" = Playing ] && break; sleep 0.1; done
  expect_eq "status" "$(ctl status)" Playing
}

# Off by default.
run_player '[main]\nrepeat=1\n'
sleep 1
stop_player
expect_eq "notices with the setting off" "$(notices)" 0

run_player '[main]\nrepeat=1\nnotify=1\n'
for _ in $(seq 100); do [ "$(notices)" -ge 1 ] && break; sleep 0.1; done
grep -q 'Notify "redoz3uduruv" 0 "redoz3uduruv" "朝の音階" "レドズ楽団 — デモ曲集"' "$WORK/notify.txt" ||
  fail "first notice: $(cat "$WORK/notify.txt")"
ctl next
for _ in $(seq 100); do [ "$(notices)" -ge 2 ] && break; sleep 0.1; done
# The second notice names the server's id of the first, so it replaces it.
grep -q 'Notify "redoz3uduruv" [1-9][0-9]* "redoz3uduruv" "夕暮れの和音"' "$WORK/notify.txt" ||
  fail "second notice: $(cat "$WORK/notify.txt")"
stop_player
echo "ok"
