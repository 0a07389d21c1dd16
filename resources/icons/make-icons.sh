#!/usr/bin/env bash
# Draws the program icon and the icon of associated files (ImageMagick): a black square
# with the skin's green outline and an eighth note; the file icon adds a folded corner.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 64x64 xc:black -fill none -stroke 'rgb(30,225,30)' -strokewidth 2 \
  -draw 'rectangle 2,2 61,61' -fill 'rgb(30,225,30)' -stroke none \
  -draw 'ellipse 24,46 9,7 0,360' -draw 'rectangle 30,14 34,46' \
  -draw 'polygon 34,14 50,22 50,28 34,20' redoz3uduruv.png
convert -size 64x64 xc:none -fill white -stroke 'rgb(30,225,30)' -strokewidth 2 \
  -draw 'polygon 10,2 44,2 56,14 56,61 10,61' -fill 'rgb(200,240,200)' \
  -draw 'polygon 44,2 44,14 56,14' -fill 'rgb(20,120,20)' -stroke none \
  -draw 'ellipse 27,47 7,5 0,360' -draw 'rectangle 31,22 34,47' \
  -draw 'polygon 34,22 46,28 46,33 34,27' redoz3uduruv-playfile.png
