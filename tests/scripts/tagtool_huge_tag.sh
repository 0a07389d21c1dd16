#!/usr/bin/env bash
# redoz3uduruv-tag info on a file whose tag holds a picture of 256 million bytes (a sparse
# file made here): the picture's size and type are reported, the texts around it read,
# and the tool neither holds the picture nor reads it, so it runs in an address space
# far smaller than the tag.
source "$2/tests/common/tagtool-lib.bash"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

field() {  # name json: the value of a number or a string field
    sed -E 's/.*"'"$1"'":("([^"]*)"|([0-9]+)).*/\2\3/' <<<"$2"
}

for form in plain unsync; do
    flags=()
    [ "$form" = unsync ] && flags=(--unsync)
    /usr/bin/python3 "$SRC/tests/data/bounds/make_huge_tag.py" "$work/huge.mp3" 256 "${flags[@]}"
    out=$( (ulimit -v 200000; "$TOOL" info "$work/huge.mp3") )
    check "$form status" 0 "$?"
    check "$form title" "Huge cover" "$(field v2Title "$out")"
    check "$form artist" "After the cover" "$(field v2Artist "$out")"
    check "$form cover" "image/jpeg 3 256000000" \
        "$(field coverMime "$out") $(field coverType "$out") $(field coverSize "$out")"
    check "$form length" 1 "$(field lengthSeconds "$out")"
done

exit $fail
