#!/usr/bin/env bash
# redoz3uduruv-tag --help and each command's --help: exit 0, and every option a usage line
# names is described in the manual page, so the two cannot drift apart.
source "$2/tests/common/tagtool-lib.bash"
MAN=$SRC/resources/man/redoz3uduruv-tag.1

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

# The language follows the locale: the first of LC_ALL, LC_MESSAGES, LANG that is set and
# not empty; ja* is Japanese, anything else English. (A core-only build has no catalogue.)
if ! grep -q "^REDOZ_CORE_ONLY:BOOL=ON" "$BUILD/CMakeCache.txt" 2>/dev/null; then
    lang_of() { case "$("$@" 2>&1 | head -n 1)" in "Usage:"*) echo en ;; "使い方:"*) echo ja ;; *) echo "?" ;; esac; }
    while read -r expected all messages lang; do
        [ "$all" = - ] && all=; [ "$messages" = - ] && messages=; [ "$lang" = - ] && lang=
        got=$(lang_of env LC_ALL="$all" LC_MESSAGES="$messages" LANG="$lang" "$TOOL" --help)
        [ "$got" = "$expected" ] || { echo "FAIL language of LC_ALL=$all LC_MESSAGES=$messages LANG=$lang: $got"; fail=1; }
    done <<'CASES'
en - - -
en - - en_US.UTF-8
ja - - ja_JP.UTF-8
ja - - ja
en - C ja_JP.UTF-8
ja - ja_JP.eucJP en_US.UTF-8
ja ja_JP.UTF-8 en_US.UTF-8 en_US.UTF-8
en C ja_JP.UTF-8 ja_JP.UTF-8
CASES
    en() { env LC_ALL=en_US.UTF-8 "$TOOL" "$@" 2>&1; }
    japanese='[\p{Han}\p{Hiragana}\p{Katakana}]'
    for c in "" $commands; do
        out=$(en $c --help)
        grep -qP "$japanese" <<<"$out" && { echo "FAIL English ${c:-tool} --help has Japanese: $(grep -P "$japanese" <<<"$out" | head -n 1)"; fail=1; }
    done
    case "$(en delete-v1 --help)" in *"Removes the ID3v1 tag."*) ;; *) echo "FAIL English delete-v1 --help"; fail=1 ;; esac
    case "$(en text --help)" in "Usage: redoz3uduruv-tag text [--format FORMAT]"*) ;; *) echo "FAIL English text usage"; fail=1 ;; esac
    out=$(en info); status=$?
    [ "$status" = 2 ] && [ "$out" = "no file given" ] || { echo "FAIL English usage error: $status [$out]"; fail=1; }
    out=$(en set-v1 --bogus x.mp3)
    [ "$out" = "unknown option: --bogus" ] || { echo "FAIL English unknown option: [$out]"; fail=1; }
    out=$(en set-v2 --mode 9 x.mp3)
    [ "$out" = "--mode takes a number from 0 to 4" ] || { echo "FAIL English --mode: [$out]"; fail=1; }
    out=$(env LC_ALL=ja_JP.UTF-8 "$TOOL" set-v1 --bogus x.mp3 2>&1)
    [ "$out" = "不明なオプションです: --bogus" ] || { echo "FAIL Japanese unknown option: [$out]"; fail=1; }
fi
exit $fail
