#!/usr/bin/env bash
# Draws the tool bar pictures, the program icon and the default alert tone. The results are
# committed; run this again only to change them (needs ImageMagick, librsvg2-bin and python3).
set -euo pipefail
cd "$(dirname "$0")"
d="convert -size 16x16 xc:none -depth 8 -strokewidth 1"
$d -fill white -stroke black -draw "polygon 3,1 10,1 13,4 13,14 3,14" -draw "line 10,1 10,4" -draw "line 10,4 13,4" icons/new.png
$d -fill '#3060c0' -stroke black -draw "rectangle 2,2 13,13" -fill white -draw "rectangle 4,2 11,7" -fill '#202020' -draw "rectangle 5,10 10,13" icons/save.png
$d -fill white -stroke black -draw "rectangle 2,1 9,10" -draw "rectangle 6,5 13,14" icons/copy.png
$d -fill white -stroke black -draw "rectangle 1,3 14,12" -stroke '#008000' -strokewidth 2 -draw "line 8,5 8,10" -draw "line 5,8 11,8" icons/insert.png
$d -fill white -stroke black -draw "rectangle 1,3 14,12" -stroke '#c00000' -strokewidth 2 -draw "line 5,8 11,8" icons/delete.png
$d -fill '#00a000' -stroke black -draw "polygon 4,2 13,8 4,14" icons/start.png
$d -fill '#c00000' -stroke black -draw "rectangle 3,3 12,12" icons/stop.png
$d -fill none -stroke '#0040c0' -strokewidth 2 -draw "arc 2,2 13,13 60,360" -fill '#0040c0' -stroke none -draw "polygon 13,9 15,4 9,6" icons/clear.png
$d -fill '#2060e0' -stroke black -draw "circle 8,8 8,1" -fill white -stroke none -draw "rectangle 7,7 9,12" -draw "rectangle 7,4 9,5" icons/about.png
convert -size 64x64 xc:none -depth 8 -fill '#e0e0e0' -stroke black -strokewidth 3 -draw "circle 32,36 32,11" \
  -fill black -draw "rectangle 28,2 36,8" -strokewidth 3 -draw "line 32,36 32,16" -stroke '#c00000' -draw "line 32,36 46,44" icons/corvalen.png
# The program icon at the sizes a desktop's menus ask for, drawn from the SVG (which is the icon
# itself, installed as it is).
for size in 16 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" icons/corvalen.svg -o "icons/corvalen-$size.png"
done
python3 - <<'PY'
import math, struct, wave
rate = 22050
frames = bytearray()
for i in range(int(rate * 0.12)):
    env = min(1.0, (int(rate * 0.12) - i) / 600.0)
    frames += struct.pack('<h', int(9000 * env * math.sin(2 * math.pi * 1760 * i / rate)))
with wave.open('sounds/alert.wav', 'wb') as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate); w.writeframes(bytes(frames))
PY
