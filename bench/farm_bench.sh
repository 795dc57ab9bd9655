#!/usr/bin/env bash
# The whole 1080p60 demo as 1, 2, 4 and 8 chunks of a Slurm array job on this one machine, its cores
# split among the tasks, then the join; and the cost of a frame at 8K, for the estimate of a master.
# Run from the repository root: bench/farm_bench.sh [build folder] [data file]
# Starts its own one-node cluster, as the farm test does (slurm-wlm and munge installed). The data
# file (default bench/plots/farm_chunks.dat) is what bench/plots/farm_chunks.gp plots.
set -euo pipefail
build="${1:-build}"
data="${2:-bench/plots/farm_chunks.dat}"
capture="$(readlink -f "$build/brelvik-capture")"
source="$PWD"
. tests/capture/farm_common.sh
. tests/capture/one_node_slurm.sh
start_one_node_slurm
cores="$(nproc)"
export BRELVIK_CAPTURE="$capture"

# The seconds since the epoch, to the millisecond.
now() { date +%s.%N; }

echo "# chunks cores_per_task render_s join_job_s total_s video_bytes join_alone_s load_average" >"$data"
printf '%-7s %-15s %9s %11s %8s %13s %6s\n' chunks "cores per task" "render s" "join job s" "total s" \
  "join alone s" load
for chunks in ${BENCH_CHUNKS:-1 2 4 8}; do
  per_task=$((cores / chunks))
  [ "$per_task" -ge 1 ] || per_task=1
  video="$scratch/demo-$chunks.mp4"
  # --wait: each sbatch returns when its job has ended, so each line's time is its job's end. The
  # software rasteriser is given the task's cores, as a node's would be.
  export BRELVIK_SBATCH_OPTIONS="--wait -o $scratch/slurm-%A_%a.out -c $per_task --export=ALL,LP_NUM_THREADS=$per_task"
  started="$(now)"
  rendered=""
  joined=""
  while read -r line; do
    case "$line" in
      chunks:*) rendered="$(now)" ;;
      join:*) joined="$(now)" ;;
    esac
  done < <("$source/packaging/farm/brelvik-capture-slurm" "$chunks" --fps 60 --size 1920x1080 --out "$video")
  [ -n "$rendered" ] && [ -n "$joined" ] && [ -f "$video" ] || fail "the run of $chunks chunks failed: $(cat "$scratch"/slurm-*.out)"
  # The join job's time holds Slurm's start of a dependent job; the join alone, run again here, not.
  alone_started="$(now)"
  "$capture" --join --overwrite --out "$video" 2>/dev/null
  alone="$(awk -v s="$alone_started" -v e="$(now)" 'BEGIN { printf "%.2f", e - s }')"
  load="$(cut -d' ' -f1 /proc/loadavg)"
  awk -v n="$chunks" -v c="$per_task" -v s="$started" -v r="$rendered" -v j="$joined" \
    -v b="$(stat -c %s "$video")" -v a="$alone" -v l="$load" '
    BEGIN { printf "%-7d %-15d %9.1f %11.1f %8.1f %13.1f %6s\n", n, c, r - s, j - r, j - s, a, l
            printf "%d %d %.2f %.2f %.2f %d %s %s\n", n, c, r - s, j - r, j - s, b, a, l >> "/dev/stderr" }' 2>>"$data"
  rm -f "$scratch"/demo-"$chunks".* "$scratch"/slurm-*.out
done

# A frame at 8K (7680 x 4320), raw so that no encoder counts, on all the cores, in each scene: 7
# frames written and the one before them drawn, start-up included.
for scene in "balls 5000" "fractals 20000"; do
  set -- $scene
  started="$(now)"
  "$capture" --from "$2" --to "$(($2 + 50))" --fps 120 --size 7680x4320 --raw 2>/dev/null >/dev/null
  ended="$(now)"
  awk -v s="$started" -v e="$ended" -v name="$1" 'BEGIN { printf "8K frame, %s: %.2f s (8 frames drawn, 4 samples)\n", name, (e - s) / 8 }'
done
