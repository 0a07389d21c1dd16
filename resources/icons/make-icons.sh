#!/usr/bin/env bash
# Draws the program icon and the icon of associated files (ImageMagick): a black square
# with the skin's green outline and an eighth note; the file icon adds a folded corner.
# The 64-pixel pair is what the program embeds; hicolor/ holds the sizes a desktop's icon
# theme looks for, drawn at 256 pixels and scaled down. The SVG files beside this script
# draw the same shapes for the theme's scalable folder.
set -euo pipefail
cd "$(dirname "$0")"

draw_program() {  # scale output
  local s=$1
  convert -size $((64 * s))x$((64 * s)) xc:black -fill none -stroke 'rgb(30,225,30)' -strokewidth $((2 * s)) \
    -draw "rectangle $((2 * s)),$((2 * s)) $((61 * s)),$((61 * s))" -fill 'rgb(30,225,30)' -stroke none \
    -draw "ellipse $((24 * s)),$((46 * s)) $((9 * s)),$((7 * s)) 0,360" \
    -draw "rectangle $((30 * s)),$((14 * s)) $((34 * s)),$((46 * s))" \
    -draw "polygon $((34 * s)),$((14 * s)) $((50 * s)),$((22 * s)) $((50 * s)),$((28 * s)) $((34 * s)),$((20 * s))" "$2"
}

draw_playfile() {  # scale output
  local s=$1
  convert -size $((64 * s))x$((64 * s)) xc:none -fill white -stroke 'rgb(30,225,30)' -strokewidth $((2 * s)) \
    -draw "polygon $((10 * s)),$((2 * s)) $((44 * s)),$((2 * s)) $((56 * s)),$((14 * s)) $((56 * s)),$((61 * s)) $((10 * s)),$((61 * s))" \
    -fill 'rgb(200,240,200)' \
    -draw "polygon $((44 * s)),$((2 * s)) $((44 * s)),$((14 * s)) $((56 * s)),$((14 * s))" \
    -fill 'rgb(20,120,20)' -stroke none \
    -draw "ellipse $((27 * s)),$((47 * s)) $((7 * s)),$((5 * s)) 0,360" \
    -draw "rectangle $((31 * s)),$((22 * s)) $((34 * s)),$((47 * s))" \
    -draw "polygon $((34 * s)),$((22 * s)) $((46 * s)),$((28 * s)) $((46 * s)),$((33 * s)) $((34 * s)),$((27 * s))" "$2"
}

draw_program 1 redoz3uduruv.png
draw_playfile 1 redoz3uduruv-playfile.png

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
draw_program 4 "$tmp/redoz3uduruv.png"
draw_playfile 4 "$tmp/redoz3uduruv-playfile.png"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "hicolor/${size}x${size}"
  for name in redoz3uduruv redoz3uduruv-playfile; do
    convert "$tmp/$name.png" -filter Lanczos -resize "${size}x${size}" -strip \
      "hicolor/${size}x${size}/$name.png"
  done
done
