#!/usr/bin/env bash
# The benchmarks' figures as pictures: runs each benchmark once and draws bench/plots/*.png from its own output.
#
#   bash bench/plots.sh [build] [web folder] [--draw-only]   (from the repository root; make bench-plots)
#
# --draw-only draws again from the output that the last runs left, without running anything.
# Each plot names its run (the date, the commit, what ran) and the machine's load average before
# and after it, and puts its figures beside their limit: the 60 Hz interval, the flat frame and the
# goal of 3 × flat, the raw capture. The runs' own output stays in the build folder's bench-plots/.
set -euo pipefail
build=${1:-build}
web=${2:-build-web}
data="$build/bench-plots"
plots=bench/plots
mkdir -p "$data" "$plots"
command -v gnuplot >/dev/null || { echo "plots.sh: no gnuplot (bash scripts/install-deps.sh bench)" >&2; exit 1; }

commit=$(git rev-parse --short HEAD 2>/dev/null || echo "?")
cores=$(nproc)
load() { cut -d' ' -f1 /proc/loadavg; }
# run NAME COMMAND...: the command's output in $data/NAME.txt, its run's description in $data/NAME.run.
run() {
  local name=$1 before after started
  shift
  before=$(load)
  started=$(date -u '+%Y-%m-%d %H:%M')
  echo "plots.sh: $*" >&2
  "$@" >"$data/$name.txt"
  after=$(load)
  printf '%s UTC, %s, load %s to %s on %s cores' "$started" "$commit" \
    "$before" "$after" "$cores" >"$data/$name.run"
}

if [ "${3:-}" != --draw-only ]; then
  BRELVIK_PLOT_DATA="$data/watch" run watch python3 bench/watch_rate.py "$build" --vblank 60
  BRELVIK_PLOT_DATA="$data/page" run page node bench/page_rate.mjs "$web"
  run cost "$build/bench/brelvik_bench" --benchmark_filter='flat_frame|balls_frame|fractals_frame' \
    --benchmark_out="$data/cost.csv" --benchmark_out_format=csv
  run capture bash bench/capture_bench.sh "$build"
fi

# Google Benchmark's CSV: the name ("balls_frame/3000/min_time:1.000/real_time"), then the counters
# after the fixed columns; the header names them.
awk -F, '/^name,/ { for (i = 1; i <= NF; ++i) { gsub("\"", "", $i); column[$i] = i }; next }
  /^"(balls|fractals)_frame/ {
    split($1, parts, "/"); scene = substr(parts[1], 2); sub("_frame", "", scene)
    print scene "\t" parts[2] / 1000 "\t" $column["times_flat"] "\t" $column["ms_per_frame"] "\t" $column["flat_ms"]
  }' "$data/cost.csv" >"$data/cost.tsv"
# capture_bench.sh's table (a row per scene: raw, png x1, png x2, png all, mp4, in frames per
# second), turned to a row per output with the scenes side by side.
awk '$1 == "balls" || $1 == "fractals" { for (i = 2; i <= 6; ++i) fps[$1, i] = $i }
  END {
    split("raw|PNG, 1 thread|PNG, 2 threads|PNG, all threads|MP4", name, "|")
    for (i = 2; i <= 6; ++i) print name[i - 1] "\t" fps["balls", i] "\t" fps["fractals", i]
  }' "$data/capture.txt" >"$data/capture.tsv"

title() { sed 's/_/\\_/g' "$data/$1.run"; }
gnuplot <<EOF
set terminal pngcairo size 960,520 font "sans,11" background "white"
set datafile separator "\t"
set grid ytics lc rgb "#dddddd"
set key top left
set xrange [0:30]

set output "$plots/watch-frame-time.png"
set title "Watch mode (brelvik-preview --watch, --vblank 60): frame time over the demo\n{/*0.8 $(title watch)}"
set xlabel "demo time (s)"
set ylabel "ms since the frame before (log scale)"
set logscale y
set yrange [5:2000]
plot "$data/watch-frames.tsv" using 1:(strcol(2) eq "balls" ? \$3 : 1/0) with points pt 7 ps 0.3 lc rgb "#d95f02" title "balls", \
     "" using 1:(strcol(2) eq "fractals" ? \$3 : 1/0) with points pt 7 ps 0.3 lc rgb "#1b9e77" title "fractals", \
     1000.0 / 60 with lines dt 2 lc rgb "black" title "60 Hz (16.7 ms)"

set output "$plots/page-frame-time.png"
set title "The page in headless Chromium (SwiftShader): frame time over the demo\n{/*0.8 $(title page)}"
set xlabel "time from the first frame (s)"
plot "$data/page-frames.tsv" using 1:(strcol(2) eq "balls" ? \$3 : 1/0) with points pt 7 ps 0.3 lc rgb "#d95f02" title "balls", \
     "" using 1:(strcol(2) eq "fractals" ? \$3 : 1/0) with points pt 7 ps 0.3 lc rgb "#1b9e77" title "fractals", \
     1000.0 / 60 with lines dt 2 lc rgb "black" title "60 Hz (16.7 ms)"

unset logscale y
set output "$plots/drawing-size.png"
set title "Drawing width over time (the watch behind a 60 Hz vsync; the page)\n{/*0.8 watch: $(title watch)}\n{/*0.8 page: $(title page)}"
set xlabel "time (s)"
set ylabel "width drawn (px; 16:9)"
set yrange [0:2000]
set ytics (270, 480, 640, 800, 960, 1280, 1920)
plot "$data/watch-sizes.tsv" using 1:3 with steps lw 2 lc rgb "#7570b3" title "watch", \
     "$data/page-frames.tsv" using 1:4 with steps lw 2 lc rgb "#e7298a" title "page", \
     1280 with lines dt 2 lc rgb "#7570b3" title "watch goal 1280", \
     960 with lines dt 2 lc rgb "#e7298a" title "page goal 960"
set ytics autofreq

set output "$plots/cost-against-flat.png"
set title "A 1920 × 1080 frame, 4 samples, against a flat frame of the same run (brelvik\\\_bench)\n{/*0.8 $(title cost)}"
set xrange [*:*]
set xlabel "scene time (s)"
set ylabel "× the flat frame"
set yrange [0:*]
set key top right
plot "$data/cost.tsv" using (strcol(1) eq "balls" ? \$2 : 1/0):3 with linespoints pt 7 lw 2 lc rgb "#d95f02" title "balls", \
     "" using (strcol(1) eq "fractals" ? \$2 : 1/0):3 with linespoints pt 5 lw 2 lc rgb "#1b9e77" title "fractals", \
     3 with lines dt 2 lc rgb "black" title "goal 3 ×", \
     1 with lines lc rgb "#888888" title "flat"

set output "$plots/capture-throughput.png"
set title "brelvik-capture at 1920 × 1080, 61 frames per scene (capture\\\_bench.sh)\n{/*0.8 $(title capture)}"
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.8 border -1
set xlabel "output"
set ylabel "frames per second"
set key top right
set yrange [0:*]
plot "$data/capture.tsv" using 2:xtic(1) lc rgb "#d95f02" title "balls", \
     "" using 3 lc rgb "#1b9e77" title "fractals"
EOF
echo "plots.sh: drawn in $plots/" >&2
