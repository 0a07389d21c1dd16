#!/usr/bin/env bash
# The long kill campaign: every tag-write case (2 KiB, 300 KB and 8 MB tags; in place, new
# file and rename, undo journal) is run KILLS times in a child process that gets SIGKILL or
# SIGINT at a random moment of the write. Prints one line per case and per way of writing:
# kills that landed, how many left the old file, the new file, or a damaged one (must be 0).
#
#   scripts/kill-campaign.sh [BUILD] [KILLS]     (defaults: build-core or build, 170)
#
# About 20 minutes with the defaults (the 8 MB cases sync 8 MB per write); at least 1,000
# kills land. Exit status 0 only when no file was damaged.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-}
if [ -z "$BUILD" ]; then
  for b in "$ROOT/build-core" "$ROOT/build"; do
    [ -x "$b/tests/mp3_tests" ] && BUILD=$b && break
  done
fi
TESTS="$BUILD/tests/mp3_tests"
[ -x "$TESTS" ] || { echo "no $TESTS: build the mp3_tests target first" >&2; exit 2; }
KILLS=${2:-170}
REDOZ_KILLS_PER_CASE=$KILLS "$TESTS" --gtest_filter='KillCampaign.*' --gtest_brief=1
