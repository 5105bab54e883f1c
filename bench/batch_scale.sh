#!/usr/bin/env bash
# The batch form's scale (vistaro --batch=OUT), whole processes on one core,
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
# One core, the same for every row.
pin=()
command -v taskset >/dev/null && pin=(taskset -c "$(taskset -pc $$ | awk -F': ' '{ split($2, c, "[,-]"); print c[1] }')")

# Runs a batch of FOLDER into OUT; prints the label, wall seconds, peak KB,
# inputs a second and the status.
measure() {
  local label=$1 folder=$2 out=$3 inputs=$4
  local status=0
  "${pin[@]}" /usr/bin/time -v -o time.txt "$vistaro" --batch="$out" "$folder" 2>/dev/null || status=$?
  local wall rss
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' time.txt |
    awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; printf "%.2f", s }')
  rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' time.txt)
  printf "%-40s %9s s %8s KB %10.0f inputs/s   %.3f ms an input   status %d\n" "$label" "$wall" "$rss" \
    "$(awk -v n="$inputs" -v s="$wall" 'BEGIN { print (s > 0 ? n / s : 0) }')" \
    "$(awk -v n="$inputs" -v s="$wall" 'BEGIN { print 1000 * s / n }')" "$status"
}

# The time from the start of a batch of FOLDER to its first picture.
first_picture() {
  local folder=$1 out=$2
  local start
  start=$(date +%s.%N)
  "${pin[@]}" "$vistaro" --batch="$out" "$folder" 2>/dev/null &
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

echo "# one core: $("${pin[@]}" nproc) of $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg)"
"$maker" many small 1000
measure "1,000 small pictures (32x24)" small out-small 1000
"$maker" repeat photos 1000 PHOTOS.GIF
measure "1,000 photo-like pictures (312x442)" photos out-photos 1000
"$maker" repeat areas 100 AREAS.GIF
measure "100 animations of 380 images" areas out-areas 100

for n in $((count / 100)) $((count / 10)) "$count"; do
  "$maker" repeat "folder$n" "$n" SMALL.GIF >/dev/null 2>&1 || {
    # SMALL.GIF is not one of the benchmark's files: one small picture, linked.
    "$maker" many seed 1
    mkdir -p "folder$n"
    for ((i = 0; i < n; i++)); do printf 'folder%s/R%07d.GIF\n' "$n" "$i"; done |
      xargs -d '\n' -n 10000 sh -c 'for f; do ln seed/G0000000.GIF "$f"; done' sh
  }
  echo "# a folder of $n files: first picture after $(first_picture "folder$n" "first$n") s"
  rm -rf "first$n"
  measure "a folder of $n small pictures" "folder$n" "out$n" "$n"
  measure "the same again, every picture there" "folder$n" "out$n" "$n"
  rm -rf "out$n" "folder$n"
done
