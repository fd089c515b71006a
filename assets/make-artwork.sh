#!/usr/bin/env bash
# Draws the updater's artwork (background.jpg, 411 x 250) and icon (icon16.png, icon32.png) with
# ImageMagick. The committed files are its output; run it again only to change the look.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 411x250 gradient:'#1b2a4a'-'#c8743a' \
  -fill '#fff4d0' -draw "circle 262,30 262,20" \
  -fill '#2a2238' -draw "polygon 0,190 40,150 80,170 130,120 170,160 210,135 260,170 300,125 350,165 411,140 411,250 0,250" \
  -fill '#16121f' -draw "polygon 0,215 60,195 120,205 180,190 240,205 300,195 360,208 411,198 411,250 0,250" \
  -fill '#0f0c16' -draw "rectangle 300,95 320,200 rectangle 335,80 357,200 rectangle 372,100 390,200 rectangle 300,150 390,200 polygon 298,95 310,72 322,95 polygon 333,80 346,52 359,80 polygon 370,100 381,78 392,100" \
  -fill '#f3d27a' -draw "rectangle 343,90 349,100 rectangle 307,110 312,118 rectangle 378,115 383,123" \
  -font DejaVu-Serif-Bold -pointsize 40 -fill '#3a2406' -annotate +37+72 'VALDORIA' \
  -fill '#e8b64a' -stroke '#7a4f12' -strokewidth 1 -annotate +35+70 'VALDORIA' -stroke none \
  -font DejaVu-Sans -pointsize 11 -fill '#f5e6c0' -annotate +38+90 'Brisvel — actualizador del juego' \
  -fill 'rgba(10,8,20,0.55)' -draw "roundrectangle 26,138 287,198 6,6" \
  -fill '#6b4a12' -draw "roundrectangle 38,200 268,230 4,4" \
  -fill '#d9a93c' -draw "roundrectangle 40,202 266,228 3,3" \
  -fill '#8a6418' -draw "rectangle 46,205 259,226" \
  -strip -quality 92 background.jpg
convert -size 32x32 xc:none -fill '#1b2a4a' -draw "roundrectangle 0,0 31,31 6,6" \
  -fill '#e8b64a' -font DejaVu-Serif-Bold -pointsize 26 -gravity center -annotate +0+1 'V' -strip icon32.png
convert icon32.png -resize 16x16 -strip icon16.png
