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
# The message boxes' icons, 32 x 32, in the classic look: information (a white balloon with a blue
# "i") and error (a red disc with a white cross), each with a soft shadow.
convert -size 32x32 xc:none \
  -fill 'rgba(0,0,0,0.35)' -draw "circle 17,16 17,3 polygon 9,24 7,31 16,27" \
  -fill white -stroke black -strokewidth 1 -draw "circle 15,14 15,1.5 polygon 8,22 5,29 14,25" -stroke none \
  -fill white -draw "circle 15,14 15,2.5 polygon 9,22 7,27 14,24" \
  -fill '#0000ff' -draw "circle 15,7 15,5 rectangle 13,11 17,22 rectangle 11,11 17,12 rectangle 11,21 19,22" \
  -strip icon-information.png
convert -size 32x32 xc:none \
  -fill 'rgba(0,0,0,0.35)' -draw "circle 17,17 17,3" \
  -fill '#ff0000' -stroke '#800000' -strokewidth 1 -draw "circle 15,15 15,1.5" -stroke none \
  -stroke white -strokewidth 3.2 -draw "line 10,10 20,20 line 20,10 10,20" \
  -strip icon-error.png
