#!/bin/sh
# One task of a Slurm array job: chunk $SLURM_ARRAY_TASK_ID of $SLURM_ARRAY_TASK_COUNT of a capture.
#SBATCH --job-name=brelvik-capture
#SBATCH --requeue
#
#   sbatch --array=0-(N-1) brelvik-capture-chunk.sbatch CAPTURE-OPTIONS...
#   sbatch --dependency=afterok:JOB brelvik-capture-chunk.sbatch --join --out VIDEO.mp4
#
# Each task runs where the job was submitted (the shader folder below it, or the package's), and
# writes into the --out that all the tasks share. --resume keeps what a task finished before it
# failed, was cancelled or requeued: the same command completes the set. BRELVIK_CAPTURE names the
# program where it is not brelvik-capture on PATH (a built tree's, for instance).
set -eu
capture="${BRELVIK_CAPTURE:-brelvik-capture}"
if [ "${1:-}" = --join ]; then
  exec "$capture" "$@"
fi
if [ -z "${SLURM_ARRAY_TASK_ID:-}" ] || [ -z "${SLURM_ARRAY_TASK_COUNT:-}" ]; then
  echo "brelvik-capture-chunk.sbatch: not a task of an array job (sbatch --array=0-(N-1) ...)" >&2
  exit 2
fi
# Slurm numbers an array's tasks from its first index: --array=0-(N-1) makes them the chunks.
exec "$capture" --chunk "$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT" --resume "$@"
