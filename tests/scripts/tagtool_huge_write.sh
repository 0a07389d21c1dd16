#!/usr/bin/env bash
# set-v2 and convert on a file whose tag holds a picture of 256 million bytes (a sparse
# file made here, with marks written into the picture): the writers copy the picture from
# the old file into the new one in pieces instead of holding it, so they run in an address
# space far smaller than the tag, and the picture's bytes and the audio come through
# unchanged.
source "$2/tests/common/tagtool-lib.bash"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

field() {  # name json: the value of a number or a string field
    sed -E 's/.*"'"$1"'":("([^"]*)"|([0-9]+)).*/\2\3/' <<<"$2"
}

# The SHA-256 of the APIC frame's body, of the 16,680 bytes of audio at the end, and the
# frame's size; the body is hashed in chunks.
digest() {
    /usr/bin/python3 - "$1" <<'PY'
import hashlib, struct, sys
with open(sys.argv[1], "rb") as f:
    head = f.read(4096)
    at = head.index(b"APIC")
    raw = head[at + 4:at + 8]
    size = struct.unpack(">I", raw)[0] if head[3] == 3 else \
        (raw[0] << 21) | (raw[1] << 14) | (raw[2] << 7) | raw[3]
    f.seek(at + 10)
    h = hashlib.sha256()
    left = size
    while left:
        chunk = f.read(min(left, 1 << 22))
        h.update(chunk)
        left -= len(chunk)
    f.seek(-16680, 2)
    print(size, h.hexdigest(), hashlib.sha256(f.read()).hexdigest())
PY
}

mark() {  # file: non-zero bytes at the start, the middle and the end of the picture
    /usr/bin/python3 - "$1" <<'PY'
import sys
with open(sys.argv[1], "r+b") as f:
    head = f.read(4096)
    body = head.index(b"APIC") + 10 + 14  # after the frame header and the picture's header
    for offset in (0, 128_000_000, 255_999_980):
        f.seek(body + offset)
        f.write(b"mark%09d" % offset)
PY
}

# name | padding | arguments | title | artist | changed in place (the file stays sparse).
# The writer ends a text with a NUL, so "Huge cove" takes the room of "Huge cover".
cases=(
    "grow|0|set-v2 --title|A longer title than before|After the cover|no"
    "shift|100|set-v2 --title|A longer title than before|After the cover|no"
    "title in place|100|set-v2 --title|Huge cove|After the cover|yes"
    "artist in place|100|set-v2 --artist|Huge cover|After the cover, again|yes"
    "both sides|100|set-v2 --artist Before_the_cover --title|Huge cove|Before_the_cover|no"
    "convert|0|convert --to v2.4-utf8||After the cover|yes"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name padding command value artist inPlace <<<"$entry"
    /usr/bin/python3 "$SRC/tests/data/bounds/make_huge_tag.py" "$work/huge.mp3" 256 --padding "$padding"
    mark "$work/huge.mp3"
    before=$(digest "$work/huge.mp3")
    disk=$(du -k "$work/huge.mp3" | cut -f1)
    read -ra args <<<"$command"
    title="Huge cover"
    case "$command" in
    *--title) args+=("$value"); title=$value ;;
    *--artist) args+=("$artist") ;;
    esac
    (ulimit -v 300000; "$TOOL" "${args[@]}" "$work/huge.mp3" >"$work/out" 2>&1)
    check "$name status" 0 "$?"
    check "$name picture and audio" "$before" "$(digest "$work/huge.mp3")"
    out=$( (ulimit -v 200000; "$TOOL" info "$work/huge.mp3") )
    check "$name title" "$title" "$(field v2Title "$out")"
    check "$name artist" "$artist" "$(field v2Artist "$out")"
    check "$name cover" "image/jpeg 3 256000000" \
        "$(field coverMime "$out") $(field coverType "$out") $(field coverSize "$out")"
    [ "$name" = convert ] && check "convert version" 4 "$(field v2Version "$out")"
    if [ "$inPlace" = yes ]; then
        check "$name in place" yes "$( [ "$(du -k "$work/huge.mp3" | cut -f1)" -le $((disk + 64)) ] && echo yes)"
    fi
    [ $fail = 0 ] || cat "$work/out"
done

# A v2.4 tag (syncsafe frame sizes): the title grows past the padding.
/usr/bin/python3 "$SRC/tests/data/bounds/make_huge_tag.py" "$work/huge.mp3" 256
mark "$work/huge.mp3"
"$TOOL" convert --to v2.4-utf8 "$work/huge.mp3" >/dev/null
before=$(digest "$work/huge.mp3")
(ulimit -v 300000; "$TOOL" set-v2 --title "Ünïcode title" "$work/huge.mp3" >"$work/out" 2>&1)
check "v2.4 status" 0 "$?"
check "v2.4 picture and audio" "$before" "$(digest "$work/huge.mp3")"
out=$("$TOOL" info "$work/huge.mp3")
check "v2.4 fields" "4 Ünïcode title After the cover 256000000" \
    "$(field v2Version "$out") $(field v2Title "$out") $(field v2Artist "$out") $(field coverSize "$out")"

# A removed picture is left behind whole (its marker goes with it); the rest is kept.
/usr/bin/python3 "$SRC/tests/data/bounds/make_huge_tag.py" "$work/huge.mp3" 256 --padding 100
audio=$(tail -c 16680 "$work/huge.mp3" | sha256sum)
(ulimit -v 300000; "$TOOL" set-v2 --remove-cover "$work/huge.mp3" >"$work/out" 2>&1)
check "remove cover status" 0 "$?"
out=$("$TOOL" info "$work/huge.mp3")
check "remove cover" "0 Huge cover After the cover" \
    "$(field pictures "$out") $(field v2Title "$out") $(field v2Artist "$out")"
check "remove cover audio" "$audio" "$(tail -c 16680 "$work/huge.mp3" | sha256sum)"

exit $fail
