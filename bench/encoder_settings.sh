#!/usr/bin/env bash
# x264 settings for brelvik-capture's .mp4, each timed as the capture runs it (rendering into
# ffmpeg's pipe, both on the same cores), beside the raw render of the same frames in the same run,
# with the PSNR of the file decoded as BT.709 against the rendered RGB.
# Run from the repository root: bench/encoder_settings.sh [build folder] ["PRESET CRF [x264 options]" ...]
set -euo pipefail
capture="${1:-build}/brelvik-capture"
shift || true
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
if [ "$#" -eq 0 ]; then
  set -- "medium 16" "fast 16" "faster 16" "veryfast 16" "superfast 16" "ultrafast 16" \
    "veryfast 14" "veryfast 18" "faster 18"
fi
range=(--from 20000 --to 22000 --fps 30 --size 1920x1080)

seconds() {
  local started ended
  started="$(date +%s.%N)"
  "$@"
  ended="$(date +%s.%N)"
  awk -v s="$started" -v e="$ended" 'BEGIN { printf "%.2f", e - s }'
}

encode() {
  local preset="$1" crf="$2" extra="${3:-}"
  "$capture" --raw "${range[@]}" | ffmpeg -hide_banner -loglevel error -y -f rawvideo \
    -pix_fmt rgb24 -s 1920x1080 -r 30 -i - \
    -vf scale=in_range=pc:out_range=tv:out_color_matrix=bt709,format=yuv420p \
    -c:v libx264 -preset "$preset" -crf "$crf" ${extra:+-x264-params "$extra"} -pix_fmt yuv420p \
    -colorspace bt709 -color_primaries bt709 -color_trc bt709 -color_range tv \
    -movflags +faststart "$scratch/video.mp4"
}

psnr() {
  ffmpeg -hide_banner -i "$scratch/video.mp4" -f rawvideo -pix_fmt rgb24 -s 1920x1080 -r 30 \
    -i "$scratch/frames.rgb" -lavfi \
    "[0:v]scale=in_color_matrix=bt709:in_range=tv:out_range=pc,format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr" \
    -f null - 2>&1 | sed -n 's/.*average:\([0-9.]*\).*/\1/p'
}

"$capture" --raw "${range[@]}" > "$scratch/frames.rgb"
printf '%-24s %8s %8s %10s %8s %8s\n' setting raw_s mp4_s "mp4/raw" "size_KiB" "PSNR_dB"
for setting in "$@"; do
  set -- $setting
  raw="$(seconds sh -c "'$capture' --raw ${range[*]} > /dev/null")"
  mp4="$(seconds encode "$1" "$2" "${3:-}")"
  size="$(( $(stat -c %s "$scratch/video.mp4") / 1024 ))"
  printf '%-24s %8s %8s %10s %8s %8s\n' "$setting" "$raw" "$mp4" \
    "$(awk -v r="$raw" -v m="$mp4" 'BEGIN { printf "%.2f", r / m }')" "$size" "$(psnr)"
done
