#!/bin/sh
# What a smaller drawing size looks like: the capture's still of three moments drawn at 960 x 540
# and 640 x 360, and 480 x 270, the smallest rung, by brelvik-capture --size (the scenes take only
# the aspect from their width and height, 16:9 at every rung, so this is the picture that the watch
# mode and the page draw at that size), scaled up to 1920 x 1080 with bilinear filtering, against
# the 1920 x 1080 still; PSNR over RGB.
#
#   sh bench/drawing_size_quality.sh [build] [folder for the pictures]
set -eu
build=${1:-build}
out=${2:-$(mktemp -d)}
mkdir -p "$out"
echo "| time | 960 × 540 scaled up | 640 × 360 scaled up | 480 × 270 scaled up |"
echo "|---|---|---|---|"
for at in 5000 20000 27000; do
    "$build/brelvik-capture" --at "$at" --size 1920x1080 --out "$out/full-$at.png"
    row="| $at ms |"
    for size in 960x540 640x360 480x270; do
        "$build/brelvik-capture" --at "$at" --size "$size" --out "$out/$size-$at.png"
        ffmpeg -loglevel error -y -i "$out/$size-$at.png" -vf scale=1920:1080:flags=bilinear \
            "$out/$size-$at-up.png"
        psnr=$(ffmpeg -i "$out/$size-$at-up.png" -i "$out/full-$at.png" -lavfi psnr -f null - 2>&1 |
            sed -n 's/.*average:\([0-9.a-z]*\).*/\1/p')
        row="$row $psnr dB |"
    done
    echo "$row"
done
echo "pictures in $out"
