#!/usr/bin/env bash
# Starts the player with the demo songs. Without a display it runs the player on a
# virtual X server, lets it play a few seconds, saves a screenshot and closes it.
set -euo pipefail
BUILD=${1:-build}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DEMO="$ROOT/resources/demo"
TAG="$BUILD/tools/redoz3uduruv-tag"
if [ -x "$BUILD/src/app/redoz3uduruv" ]; then
  exec bash "$ROOT/scripts/run-player.sh" "$BUILD"
fi
# Until the player window exists: show what the analysis makes of the demo songs.
echo "redoz3uduruv: the player window is not built yet; analysing the demo songs:"
"$TAG" info "$DEMO"/*.mp3
