#!/usr/bin/env bash
# redoz3uduruv-tag and legacy text: a v2.2 tag converted frame by frame (checked with mutagen),
# --v1 update that never blanks ID3v1, accented ID3v1 text in Windows-1252 instead of '?',
# ID3v1 fields cut inside a character by another tagger, and --legacy with a code page iconv
# knows (GBK). Fixtures: tests/data/legacy/make_legacy_fixtures.py.
source "$2/tests/common/tagtool-lib.bash"
PY=/usr/bin/python3
[ -x "$TOOL" ] || { echo "SKIP: $TOOL not built"; exit 77; }
"$PY" -c 'import mutagen' 2>/dev/null || { echo "SKIP: python3-mutagen missing"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$SRC"/tests/data/legacy/*.mp3 "$work/"

field() { "$TOOL" info ${3:-} "$1" | grep -o "\"$2\":\"[^\"]*\""; }

# frames FILE: mutagen's view of every frame, one "key=text" per frame.
frames() {
    "$PY" - "$1" <<'PYEOF'
import sys, hashlib
from mutagen.id3 import ID3
t = ID3(sys.argv[1], translate=False)
out = ["version=%d" % t.version[1]]
for key in sorted(t.keys()):
    f = t[key]
    if key.startswith("APIC"):
        out.append("%s=%s:%d:%s" % (key, f.mime, f.type, hashlib.md5(f.data).hexdigest()))
    elif hasattr(f, "text"):
        text = f.text if isinstance(f.text, str) else "|".join(str(x) for x in f.text)
        out.append("%s=%s" % (key, text))
    else:
        out.append(key)
print("\n".join(out))
PYEOF
}

# --- A v2.2 tag: every frame carried over, nothing added, a second run changes nothing.
v22=$work/v22_itunes.mp3
out=$("$TOOL" convert --dry-run "$v22")
for line in 'version: "ID3v2.2" → "ID3v2.3"' 'PIC→APIC: ' 'COM→COMM: ' 'TCP→TCMP: "1" → "1"' \
            'TT2→TIT2: ' '"ロビンソン"' 'RVA→RVAD: '; do
    case "$out" in *"$line"*) ;; *) echo "FAIL v22-dry: [$line] not in [$out]"; fail=1 ;; esac
done
out=$("$TOOL" convert "$v22")
check v22-summary "1 changed, 0 unchanged, 0 failed" "$out"
got=$(frames "$v22")
png=$(printf '\x89PNG\r\n\x1a\n' | cat - <("$PY" -c 'import sys; sys.stdout.buffer.write(bytes(range(256)) + b"\xff\x00\xff\xe0" * 8)') | md5sum | cut -d' ' -f1)
for part in "version=3" "APIC:表紙=image/png:3:$png" "COMM::eng=よく聴く曲" "COMM:iTunNORM:eng= 0000044E 00000430 00003A7E 00003A5F" \
            "USLT::jpn=誰も触われない二人だけの国" "TPE2=スピッツ" "TPOS=1/1" "TCMP=1" "TBPM=132" "TIT1=名曲集" \
            "TIT3=アルバム版" "TSO2=スピッツ" "TSOA=ハチミツ" "TSOC=クサノマサムネ" "TSOP=スピッツ" "TSOT=ロビンソン" \
            "TIT2=ロビンソン" "TPE1=スピッツ" "TALB=ハチミツ" "TXXX:気分=穏やか" "WXXX:home" \
            "UFID:http://example.org/id" "PCNT" "POPM:user@example.com"; do
    grep -qxF -- "$part" <<<"$got" || { echo "FAIL v22-frames: [$part] not in [$got]"; fail=1; }
done
# No empty frames: every text frame holds a text.
empty=$(grep -E '^T[A-Z0-9]{3}=$' <<<"$got")
check v22-no-empty "" "$empty"
sum=$(md5sum < "$v22")
check v22-again "0 changed, 1 unchanged, 0 failed" "$("$TOOL" convert "$v22")"
check v22-again-bytes "$sum" "$(md5sum < "$v22")"

# A v2.2 frame without a v2.3 form: a warning, the file unchanged, unless asked to drop it.
noform=$work/v22_no_form.mp3
sum=$(md5sum < "$noform")
err=$("$TOOL" convert "$noform" 2>&1 >"$work/out")
check noform-status 0 $?
case "$err" in "$noform: "*CRM*) ;; *) echo "FAIL noform-warning: [$err]"; fail=1 ;; esac
check noform-summary "0 changed, 1 unchanged, 0 failed" "$(cat "$work/out")"
check noform-bytes "$sum" "$(md5sum < "$noform")"
"$TOOL" convert --drop-unconvertible "$noform" >/dev/null 2>&1
check noform-dropped "version=3 TIT2=Title TPE1=Artist" "$(frames "$noform" | tr '\n' ' ' | sed 's/ $//')"

# --- --v1 update never copies an empty ID3v2 field over a filled ID3v1 one, and makes no empty tag.
only=$work/v1_only_cp932.mp3
"$TOOL" convert --v1 update "$only" >/dev/null
check v1-kept '"v1Title":"ロビンソン"' "$(field "$only" v1Title)"
plain=$work/plain.mp3
cp "$SRC/tests/data/mp3/cbr128.mp3" "$plain"
"$TOOL" convert --v1 update "$plain" >/dev/null
check v1-no-empty-tag '"hasV1":0' "$("$TOOL" info "$plain" | grep -o '"hasV1":[0-9]')"

# --- Accented text in an ASCII ID3v1 tag is written in Windows-1252, not as '?'.
ascii=$work/v1_ascii.mp3
"$TOOL" set-v1 --title "Café" --artist "Björk" "$ascii" >/dev/null
check v1-cafe '"v1Title":"Café"' "$(field "$ascii" v1Title)"
check v1-bjork '"v1Artist":"Björk"' "$(field "$ascii" v1Artist)"
check v1-bytes "436166e9" "$(tail -c 125 "$ascii" | head -c 4 | od -An -tx1 | tr -d ' \n')"
# Text no legacy code page holds: said, naming the file and the field.
err=$("$TOOL" set-v1 --title "Café 東京" "$ascii" 2>&1 >/dev/null)
case "$err" in "$ascii: "*title*"Café 東京"*) ;; *) echo "FAIL v1-loss-warning: [$err]"; fail=1 ;; esac

# --- ID3v1 fields cut at byte 30 inside a character still read in their code page.
check cut-cp932 '"v1Title":"A 世界に一つだけの花 シングル"' "$(field "$work/v1_cut_cp932.mp3" v1Title)"
check cut-utf8 '"v1Title":"桜坂 (アコースティッ"' "$(field "$work/v1_cut_utf8.mp3" v1Title)"

# --- --legacy with any code page iconv knows, on every command that reads text.
gbk=$work/gbk_v23.mp3
check gbk-info '"v2Title":"月亮代表我的心"' "$(field "$gbk" v2Title "--legacy gbk")"
check gbk-info-v1 '"v1Artist":"邓丽君"' "$(field "$gbk" v1Artist "--legacy GBK")"
check gbk-text "邓丽君 - 月亮代表我的心" "$("$TOOL" text --legacy gbk "$gbk" | sed 's/^ *[0-9]*:[0-9]*  //')"
"$TOOL" convert --legacy gbk "$gbk" >/dev/null
case "$(frames "$gbk")" in *"TIT2=月亮代表我的心"*"TPE1=邓丽君"*) ;; *) echo "FAIL gbk-convert: $(frames "$gbk")"; fail=1 ;; esac
"$TOOL" set-v1 --legacy gbk --album "岛国之情歌" "$gbk" >/dev/null
check gbk-set-v1 '"v1Album":"岛国之情歌"' "$(field "$gbk" v1Album "--legacy gbk")"
"$TOOL" info --legacy no-such-codepage "$gbk" >/dev/null 2>&1
check legacy-unknown 2 $?
"$TOOL" convert --legacy utf-16 "$gbk" >/dev/null 2>&1
check legacy-not-ascii 2 $?
for cmd in info text set-v1 set-v2 convert rename; do
    "$TOOL" "$cmd" --help | grep -q -- "--legacy" || { echo "FAIL help-$cmd: no --legacy"; fail=1; }
done

exit $fail
