#!/bin/sh
# The H panel's cost per frame as instructions, which repeat exactly on a shared machine where its
# fractions of a millisecond do not: callgrind counts everything run (ImGui, the driver and its
# generated code, on one rasteriser thread) while brelvik_frame_figures_bench draws the panel over a
# 1920 x 1080 frame and finishes it, for two numbers of frames; the difference over the frames
# between is one frame's. The same for one pixel drawn gives the floor that any drawing pays.
#
#   sh bench/h_graph_instructions.sh [build]     (from the repository root)
set -eu
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
count() {  # phase, frames: instructions of the whole run
    LP_NUM_THREADS=0 valgrind --tool=callgrind --callgrind-out-file="$work/out" \
        "$build/bench/brelvik_frame_figures_bench" "$2" "$1" 2>&1 >/dev/null |
        awk '/I +refs:/ { gsub(",", "", $NF); print $NF; exit }'
}
per_frame() {  # phase: thousands of instructions a frame
    few=$(count "$1" 20)
    many=$(count "$1" 320)
    echo "$few $many" | awk '{ printf "%.0f", ($2 - $1) / 300 / 1000 }'
}
figures=$(per_frame figures)
pixel=$(per_frame pixel)
echo "| frame | k instructions |"
echo "|---|---|"
echo "| the H panel and the finish | $figures |"
echo "| one pixel and the finish (the floor) | $pixel |"
echo "| the H panel above the floor | $((figures - pixel)) |"
