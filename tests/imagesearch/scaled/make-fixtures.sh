#!/bin/sh
# Makes the screens of the scaled-search tests with ImageMagick (Debian's
# imagemagick package): a 400x300 desktop, three pictures cut from it, and
# the desktop resized by three filters to 75 %, 125 %, 137 %, 150 % and
# 200 %. The files are committed; run this again only to change them:
#   tests/imagesearch/scaled/make-fixtures.sh
set -eu
cd "$(dirname "$0")"
convert -size 400x300 xc:'#dfe3ea' \
  -fill '#1f4e8c' -draw 'rectangle 0,0 399,21' \
  -fill '#f4f4f4' -draw 'rectangle 3,3 15,17' -draw 'rectangle 381,5 394,16' \
  -fill white -stroke '#9aa3b0' -draw 'rectangle 20,36 250,250' \
  -fill '#ffffff' -draw 'rectangle 270,36 385,180' -stroke none \
  -fill '#c8d2e0' -draw 'rectangle 30,50 230,58' -draw 'rectangle 30,70 200,78' \
  -fill '#2d7d32' -draw 'roundrectangle 60,120 140,160 8,8' \
  -fill white -draw 'rectangle 75,135 125,145' \
  -fill '#e2481c' -draw 'circle 180,140 180,124' \
  -fill '#ffd23f' -draw 'polygon 172,148 188,148 180,132' \
  -fill '#6a3fa0' -draw 'rectangle 40,190 88,230' \
  -fill '#32b0e8' -draw 'circle 64,210 64,198' \
  -fill '#222222' -draw 'rectangle 56,206 72,214' \
  -fill '#1f4e8c' -draw 'rectangle 0,270 399,299' \
  -fill '#f2a900' -draw 'rectangle 10,276 30,294' \
  -fill '#4caf50' -draw 'circle 330,90 330,64' \
  -fill '#ffffff' -draw 'rectangle 316,86 344,94' -draw 'rectangle 326,76 334,104' \
  -fill '#8e24aa' -draw 'rectangle 290,130 370,170' \
  -fill '#fff59d' -draw 'rectangle 300,140 330,160' \
  -fill '#0d47a1' -draw 'rectangle 340,140 360,160' \
  PNG24:desktop.png
# The pictures: a button, a coloured icon with its surroundings, a panel
# (each in the white of its window, their background colour).
convert desktop.png -crop 90x50+55+115 +repage PNG24:button.png
convert desktop.png -crop 32x28+164+122 +repage PNG24:icon.png
convert desktop.png -crop 100x80+282+56 +repage PNG24:panel.png
# Corners of two colours (no background colour): matched on every pixel.
convert desktop.png -crop 60x36+0+262 +repage PNG24:taskbar.png
# A picture the desktop does not show at any size.
convert -size 40x30 xc:white -fill '#e2481c' -draw 'rectangle 5,5 34,24' \
  -fill '#32b0e8' -draw 'circle 20,15 20,8' PNG24:absent.png
for filter in Point Triangle Lanczos; do
  for percent in 75 125 137 150 200; do
    convert desktop.png -filter "$filter" -resize "$percent%" \
      PNG24:"screen-$(echo "$filter" | tr 'A-Z' 'a-z')-$percent.png"
  done
done
