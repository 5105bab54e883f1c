#!/usr/bin/env bash
# The batch form's scale (vistaro --batch=OUT), whole processes,
# timed by /usr/bin/time -v:
#   - inputs a second on one core, and the peak memory of the job (the batch
#     process or the largest of its runs), for small pictures (32x24 on a
#     320x200 screen), small photo-like pictures (the speed benchmark's
#     312x442 PHOTOS.GIF) and animations (its AREAS.GIF: 380 images on a
#     472x298 screen);
#   - a folder of COUNT files (default 1,000,000 hard links of one small
#     picture): the time to the first picture, the whole walk, the same walk
#     again with every picture there (all skipped), and the peak memory, next
#     to folders of COUNT/100 and COUNT/10 files, so that the time a file and
#     the memory a file can be read off.
#
#   bench/batch_scale.sh [BUILD_DIR] [COUNT]     (default: build 1000000)
# Needs the targets vistaro and make_run_files built in BUILD_DIR, and room
# for COUNT pictures (about 4 KB each on ext4) in TMPDIR.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
count=${2:-1000000}
vistaro="$build/vistaro"
maker="$build/tools/make_run_files"
work=$(mktemp -d "${TMPDIR:-/tmp}/vistaro-batch-scale-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# Runs a batch of FOLDER into OUT (one process: its runs one after another);
# prints the label, wall seconds, peak KB, inputs a second of wall time and
# the processor time (user and system) an input, and the status.
measure() {
  local label=$1 folder=$2 out=$3 inputs=$4
  local status=0
  /usr/bin/time -v -o time.txt "$vistaro" --batch="$out" "$folder" 2>/dev/null || status=$?
  local wall rss
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' time.txt |
    awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; printf "%.2f", s }')
  rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' time.txt)
  cpu=$(awk -F': ' '/User time|System time/ { s += $2 } END { print s }' time.txt)
  printf "%-40s %9s s %8s KB %9.0f inputs/s %8.3f ms CPU an input   status %d\n" "$label" "$wall" "$rss" \
    "$(awk -v n="$inputs" -v s="$wall" 'BEGIN { print (s > 0 ? n / s : 0) }')" \
    "$(awk -v n="$inputs" -v s="$cpu" 'BEGIN { print 1000 * s / n }')" "$status"
}

# The time from the start of a batch of FOLDER to its first picture.
first_picture() {
  local folder=$1 out=$2
  local start
  start=$(date +%s.%N)
  "$vistaro" --batch="$out" "$folder" 2>/dev/null &
  local pid=$!
  until [ -n "$(find "$out" -name '*.png' -print -quit 2>/dev/null)" ]; do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.005
  done
  local seen
  seen=$(date +%s.%N)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v a="$start" -v b="$seen" 'BEGIN { printf "%.3f", b - a }'
}

echo "# $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
"$maker" many small 1000
measure "1,000 small pictures (32x24)" small out-small 1000
"$maker" repeat photos 1000 PHOTOS.GIF
measure "1,000 photo-like pictures (312x442)" photos out-photos 1000
"$maker" repeat areas 100 AREAS.GIF
measure "100 animations of 380 images" areas out-areas 100

for n in $((count / 100)) $((count / 10)) "$count"; do
  # One small picture, linked under n names.
  rm -rf seed
  "$maker" many seed 1
  # One small picture, linked under n names (a new copy every 60,000 links:
  # ext4 takes 65,000 links to a file).
  python3 -c 'import os, shutil, sys
os.makedirs(sys.argv[1])
for i in range(int(sys.argv[2])):
    if i % 60000 == 0: shutil.copyfile("seed/G0000000.GIF", "seed/copy%d" % i); source = "seed/copy%d" % i
    os.link(source, "%s/R%07d.GIF" % (sys.argv[1], i))' "folder$n" "$n"
  echo "# a folder of $n files: first picture after $(first_picture "folder$n" "first$n") s"
  rm -rf "first$n"
  measure "a folder of $n small pictures" "folder$n" "out$n" "$n"
  measure "the same again, every picture there" "folder$n" "out$n" "$n"
  rm -rf "out$n" "folder$n"
done
