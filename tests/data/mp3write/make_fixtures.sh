#!/usr/bin/env bash
# Regenerates the tag-writer fixtures: short MP3 files whose ID3v2 tags ffmpeg wrote
# (v2.3 and v2.4, each with TXXX, TSSE and an APIC picture). Needs ffmpeg.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
ffmpeg -hide_banner -loglevel error -f lavfi -i "color=c=red:s=16x16" -frames:v 1 "$tmp/cover.png"
for v in 3 4; do
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "sine=frequency=440:duration=0.5" \
    -i "$tmp/cover.png" -map 0 -map 1 -c:a libmp3lame -b:a 64k -c:v copy \
    -disposition:v attached_pic -id3v2_version "$v" -metadata title="Old Title" \
    -metadata artist="Someone" -metadata mood="calm" -metadata:s:v title="Album cover" \
    -metadata:s:v comment="Cover (front)" "ffmpeg_v2$v.mp3"
done
