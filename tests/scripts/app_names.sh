#!/usr/bin/env bash
# File names that are bytes, not text: a CP932 name (not UTF-8), "|" and a line end.
# Each opens from the command line and plays with every engine, crosses the hand-off
# unchanged, is written to lastlist.m3u so that the file stays UTF-8 and reads back the
# same list; the tag tool's JSON stays valid and gives the exact bytes back.
set -euo pipefail
BUILD=$(cd "$1" && pwd); SRC=$(cd "$2" && pwd)
[ -x "$BUILD/src/app/redoz3uduruv" ] || { echo "player not built: skipped"; exit 0; }
source "$SRC/tests/app/xvfb-lib.bash"
start_xvfb
CP=$'\x8b\xc8.mp3'          # "曲.mp3" in CP932
PIPE='a|b.mp3'
NL=$'new\nline.mp3'
make_songs "$CP" "$PIPE" "$NL" plain.mp3
S="$WORK/songs"

# 1. Opens and plays from the command line with each engine (0 MCI, 1 DirectShow, 2 VBMP3).
for dll in 0 1 2; do
  printf '[main]\nstartload=0\ndll=%s\n' "$dll" >"$REDOZ3UDURUV_HOME/redoz3uduruv.ini"
  rm -f "$WORK/out.wav"
  REDOZ3UDURUV_AUDIO="wav:$WORK/out.wav" start_player "$S/$CP"
  wait_for_window
  for _ in $(seq 100); do
    [ "$(stat -c %s "$WORK/out.wav" 2>/dev/null || echo 0)" -gt 20000 ] && break
    sleep 0.1
  done
  stop_player
  size=$(stat -c %s "$WORK/out.wav" 2>/dev/null || echo 0)
  [ "$size" -gt 20000 ] || fail "engine $dll did not play the CP932-named file (wav: $size bytes)"
done

# 2. The hand-off carries every name; lastlist.m3u stays UTF-8 and lists them exactly.
printf '[main]\nstartload=1\n' >"$REDOZ3UDURUV_HOME/redoz3uduruv.ini"
start_player "$S/$CP"
wait_for_window
(cd "$S" && "$PLAYER" "$PIPE" "$NL" plain.mp3) >>"$WORK/second.log" 2>&1 || fail "second start: status $?"
sleep 1
stop_player
/usr/bin/python3 - "$REDOZ3UDURUV_HOME/lastlist.m3u" "$S" <<'PY' || fail "lastlist.m3u: $(cat -v "$REDOZ3UDURUV_HOME/lastlist.m3u")"
import os, sys, urllib.parse
data = open(sys.argv[1], "rb").read()
data.decode("utf-8")  # the whole file is UTF-8
songs = os.fsencode(sys.argv[2])
lines = data.split(b"\r\n")
assert lines[-1] == b"", lines
paths = [urllib.parse.unquote_to_bytes(l[7:]) if l.startswith(b"file://") else l for l in lines[:-1]]
expected = [songs + b"/" + n for n in (b"\x8b\xc8.mp3", b"a|b.mp3", b"new\nline.mp3", b"plain.mp3")]
assert paths == expected, paths
PY
cp "$REDOZ3UDURUV_HOME/lastlist.m3u" "$WORK/first.m3u"

# 3. The next start reads the list back whole: the list it saves is the same.
start_player
wait_for_window
stop_player
cmp -s "$WORK/first.m3u" "$REDOZ3UDURUV_HOME/lastlist.m3u" || fail "lastlist.m3u changed after a reload"

# 4. The tag tool: valid JSON; "path_bytes" gives the exact bytes of a name that is not UTF-8.
"$BUILD/tools/redoz3uduruv-tag" info "$S/$CP" "$S/plain.mp3" >"$WORK/info.json" || fail "tag tool info"
/usr/bin/python3 - "$WORK/info.json" "$S" <<'PY' || fail "tag tool JSON: $(cat -v "$WORK/info.json")"
import json, os, sys
objs = [json.loads(l) for l in open(sys.argv[1], "rb").read().decode("utf-8").splitlines()]
songs = os.fsencode(sys.argv[2])
assert bytes.fromhex(objs[0]["path_bytes"]) == songs + b"/\x8b\xc8.mp3", objs[0]
assert objs[0]["path"] == sys.argv[2] + "/\ufffd\ufffd.mp3", objs[0]["path"]
assert "path_bytes" not in objs[1] and objs[1]["path"] == sys.argv[2] + "/plain.mp3", objs[1]
PY
echo "ok"
