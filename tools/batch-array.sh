#!/bin/sh
# A Slurm job array over a list of inputs, one path a line (find's output):
# each task shows its share of the list with vistaro --batch, on as many
# cores as the task has.
#   find archive -iname '*.gif' > inputs.txt
#   sbatch --array=0-99 --cpus-per-task=4 batch-array.sh inputs.txt out
# A task ends with status 0 when each of its inputs was shown, else non-zero
# (xargs's 123); sending the array again skips every input already shown.
#SBATCH --job-name=vistaro-batch
set -eu
list=$1
out=$2
vistaro=${VISTARO:-vistaro}
count=${SLURM_ARRAY_TASK_COUNT:?run as a job array: sbatch --array=0-N}
index=$((SLURM_ARRAY_TASK_ID - ${SLURM_ARRAY_TASK_MIN:-0}))
total=$(wc -l <"$list")
share=$(((total + count - 1) / count))
tail -n "+$((index * share + 1))" "$list" | head -n "$share" | tr '\n' '\0' |
  xargs -0 -r -P "${SLURM_CPUS_PER_TASK:-1}" -n 500 "$vistaro" --batch="$out"
