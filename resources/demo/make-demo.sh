#!/usr/bin/env bash
# Makes the demo songs: short synthesised tones (sox), encoded with lame and tagged with
# Japanese titles (ID3v2.4 written by mid3v2). Run from anywhere; writes
# beside this script. Needs sox, lame and python3-mutagen.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

make_song() {  # file title artist album track genre sox-synth-args...
  local file=$1 title=$2 artist=$3 album=$4 track=$5 genre=$6
  shift 6
  sox -q -n -r 44100 -c 2 -b 16 "$tmp/t.wav" "$@"
  lame --quiet --noreplaygain --resample 44.1 -b 48 "$tmp/t.wav" "$file"
  /usr/bin/python3 /usr/bin/mid3v2 --delete-all "$file" >/dev/null
  /usr/bin/python3 /usr/bin/mid3v2 -t "$title" -a "$artist" -A "$album" \
    -T "$track" -g "$genre" -y 2026 "$file" >/dev/null
}

make_song 01-asa.mp3 "朝の音階" "レドズ楽団" "デモ曲集" 1 "Ambient" \
  synth 6 pluck C4 pluck E4 pluck G4 tremolo 3 40 fade 0 6 1 gain -8
make_song 02-yuugure.mp3 "夕暮れの和音" "レドズ楽団" "デモ曲集" 2 "New Age" \
  synth 8 sine A3 sine C#4 sine E4 tremolo 0.5 60 fade 1 8 2 gain -10
make_song 03-hoshizora.mp3 "星空のさざなみ、とても長い題名がここで流れていきます" "レドズ楽団" "デモ曲集" 3 "Electronic" \
  synth 7 square 440-880 sine 220 tremolo 6 30 fade 0.5 7 1 gain -14
