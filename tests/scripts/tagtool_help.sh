#!/usr/bin/env bash
# redoz3uduruv-tag --help and each command's --help: exit 0, and every option a usage line
# names is described in the manual page, so the two cannot drift apart.
set -u
# The tool speaks the language of the locale; these checks compare its Japanese texts. Only
# the messages are Japanese: the other programs keep the UTF-8 character set of LANG.
unset LC_ALL
export LC_MESSAGES=ja_JP.UTF-8 2>/dev/null
BUILD=$1
SRC=$2
TOOL=$BUILD/tools/redoz3uduruv-tag
MAN=$SRC/resources/man/redoz3uduruv-tag.1
fail=0

man_text=$(sed 's/\\-/-/g; s/\\f[BIRP]//g' "$MAN")
help=$("$TOOL" --help)
[ $? -eq 0 ] || { echo "FAIL --help status"; fail=1; }
commands=$(sed -n 's/^  \([a-z][a-z0-9-]*\) .*/\1/p' <<<"$help")
[ -n "$commands" ] || { echo "FAIL no commands in --help"; fail=1; }
for c in $commands; do
    out=$("$TOOL" "$c" --help)
    [ $? -eq 0 ] || { echo "FAIL $c --help status"; fail=1; }
    case "$out" in "使い方: redoz3uduruv-tag $c"*) ;; *) echo "FAIL $c --help: [$out]"; fail=1 ;; esac
    grep -q -- "$c" <<<"$man_text" || { echo "FAIL man page lacks $c"; fail=1; }
    for opt in $(head -n 1 <<<"$out" | grep -o -- '--[a-z0-9-]*' | sort -u) -r -0 --dry-run --keep-mtime; do
        grep -q -- "$opt\b" <<<"$man_text" || { echo "FAIL man page lacks $c $opt"; fail=1; }
    done
done
# "--" ends the options: a file named like an option is a path.
"$TOOL" info -- --help >/dev/null 2>&1
[ $? -eq 1 ] || { echo "FAIL info -- --help should read a file named --help"; fail=1; }
"$TOOL" no-such-command >/dev/null 2>&1
[ $? -eq 2 ] || { echo "FAIL unknown command status"; fail=1; }
exit $fail
