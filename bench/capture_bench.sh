#!/usr/bin/env bash
# Capture throughput at 1920 x 1080 for each output, per scene, beside raw frames of the same run.
# Run from the repository root: bench/capture_bench.sh [build folder]
set -euo pipefail
capture="${1:-build}/brelvik-capture"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
threads_all="$(nproc)"

# Frames per second of one capture of 61 frames (2 s at 30 fps), timed whole.
rate() {
  local started ended
  started="$(date +%s.%N)"
  "$capture" --from "$1" --to "$2" --fps 30 --size 1920x1080 "${@:3}" > /dev/null 2>&1
  ended="$(date +%s.%N)"
  awk -v s="$started" -v e="$ended" 'BEGIN { printf "%.1f", 61 / (e - s) }'
}

printf '%-9s %8s %8s %8s %8s %8s %10s\n' scene raw "png x1" "png x2" "png all" mp4 "png/raw"
for scene in "balls 5000 7000" "fractals 20000 22000"; do
  set -- $scene
  raw="$(rate "$2" "$3" --raw)"
  png1="$(rate "$2" "$3" --threads 1 --out "$scratch/one")"
  png2="$(rate "$2" "$3" --threads 2 --out "$scratch/two")"
  png_all="$(rate "$2" "$3" --threads "$threads_all" --out "$scratch/all")"
  mp4="$(rate "$2" "$3" --out "$scratch/video.mp4")"
  ratio="$(awk -v p="$png_all" -v r="$raw" 'BEGIN { printf "%.2f", p / r }')"
  printf '%-9s %8s %8s %8s %8s %8s %10s\n' "$1" "$raw" "$png1" "$png2" "$png_all" "$mp4" "$ratio"
  rm -rf "$scratch"/one "$scratch"/two "$scratch"/all "$scratch"/video.mp4
done
echo "(frames per second; png all = $threads_all threads; file size of one balls frame:" \
  "$("$capture" --at 6000 --out "$scratch/one.png" && stat -c %s "$scratch/one.png") bytes)"
