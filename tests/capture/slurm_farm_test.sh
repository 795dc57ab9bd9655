#!/usr/bin/env bash
# A capture as a Slurm array job of 4 chunks and a dependent join, on a one-node cluster of
# Debian's slurm-wlm and munge that the test starts itself, its files in a folder of its own.
#   slurm_farm_test.sh CAPTURE SOURCE_DIR
capture="$1"
source="$2"
. "$(dirname "$0")/farm_common.sh"
. "$(dirname "$0")/one_node_slurm.sh"

start_one_node_slurm

whole_capture
export BRELVIK_CAPTURE="$capture"
export BRELVIK_SBATCH_OPTIONS="-o $scratch/slurm-%A_%a.out -c 1"
submitted="$(cd "$source" && "$source/packaging/farm/brelvik-capture-slurm" 4 "${range[@]}" --out "$scratch/frames")"
video_jobs="$(cd "$source" && "$source/packaging/farm/brelvik-capture-slurm" 4 "${video_range[@]}" --out "$scratch/video.mp4")"
echo "$submitted"
echo "$video_jobs"
echo "$video_jobs" | grep -q '^join: job [0-9]' || fail "no join was submitted: $video_jobs"
wait_for 240 sh -c '[ -z "$(squeue -h 2>/dev/null)" ]' || fail "the jobs did not end: $(squeue)"
for log in "$scratch"/slurm-*.out; do
  grep -q '^wrote ' "$log" || fail "a task did not end well: $log: $(cat "$log")"
done
same_frames "$scratch/frames"
joined_video_is_whole "$scratch/video.mp4"
echo "the array job's frames and joined video are the whole capture's"
