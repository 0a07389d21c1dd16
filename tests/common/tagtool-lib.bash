# Shared set-up of the tag tool's script tests: source it with the build and source folders
# as $1 and $2. Sets BUILD, SRC, TOOL and fail=0, and offers check.
set -u
# The tool speaks the language of the locale; these checks compare its Japanese texts. Only
# the messages are Japanese: the other programs keep the UTF-8 character set of LANG.
unset LC_ALL
export LC_MESSAGES=ja_JP.UTF-8 2>/dev/null
BUILD=$1
SRC=$2
TOOL=$BUILD/tools/redoz3uduruv-tag
fail=0

check() {  # name expected actual
    if [ "$2" != "$3" ]; then
        echo "FAIL $1: expected [$2], got [$3]"
        fail=1
    fi
}
