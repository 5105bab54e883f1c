#!/usr/bin/env bash
# Whole runs of the viewer, timed by /usr/bin/time -v: wall time and peak
# memory (max RSS) of `vistaro --display=none --clock=virtual` over folders of
# 1,000, 5,000 and 10,000 small GIFs (32x24), and over single large files (a
# 65,535 x 65,535 logical screen with a small image; a 4000x3000 picture),
# next to a 32x24 one. The emulated DOS keeps a listing of the folder it
# searches, so a folder's size shows in the peak memory; the line after the
# folders shows one file of the 10,000-file folder, for comparison with all
# of them. Then folders of 1,000 and 10,000 small photo-like pictures (the
# speed benchmark's 312x442 PHOTOS.GIF) and of 100 and 1,000 animations (its
# AREAS.GIF: 380 images on a 472x298 screen), with the time per file. Last,
# folders of 2,000, 4,000 and 8,000 files with the snapshots written into the
# same folder (--snapshot=.): the folder changes before every open, and the
# time must still grow in step with the number of files.
#
#   bench/whole_runs.sh [BUILD_DIR]     (default: build)
# Needs the targets vistaro and make_run_files built in BUILD_DIR.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
vistaro="$build/vistaro"
maker="$build/tools/make_run_files"
work=$(mktemp -d "${TMPDIR:-/tmp}/vistaro-whole-runs-XXXXXX")
trap 'rm -rf "$work"' EXIT

# One run: prints label, wall seconds, max RSS in KB, exit status, and where
# FILES gives the number of files shown, the milliseconds per file. Options
# after the file specification go before it.
measure() {
  local label=$1 dir=$2 filespec=$3
  shift 3
  local report="$work/time.txt"
  local status=0
  (cd "$dir" && /usr/bin/time -v -o "$report" "$vistaro" --display=none --clock=virtual "$@" "$filespec" \
     </dev/null >/dev/null) || status=$?
  local wall rss
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$report")
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$report")
  # m:ss.ss or h:mm:ss to seconds
  wall=$(echo "$wall" | awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; printf "%.2f", s }')
  local per_file=""
  if [ -n "${FILES:-}" ]; then
    per_file=$(awk -v s="$wall" -v n="$FILES" 'BEGIN { printf "   %.3f ms a file", 1000 * s / n }')
  fi
  printf "%-44s %10s s %10s KB   status %d%s\n" "$label" "$wall" "$rss" "$status" "$per_file"
}

"$maker" large "$work/large"
measure "32x24, one file" "$work/large" SMALL.GIF
measure "65535x65535 screen, one 64x64 image" "$work/large" HUGE.GIF
measure "4000x3000 photo-like" "$work/large" BIG4K.GIF

for count in 1000 5000 10000; do
  "$maker" many "$work/many$count" "$count"
  sleep 1  # a folder changed in the last moments is listed afresh at every look-up
  FILES=$count measure "$count files of 32x24" "$work/many$count" '*.GIF'
done
measure "1 file of the 10000-file folder" "$work/many10000" G0000000.GIF

for count in 1000 10000; do
  "$maker" repeat "$work/photos$count" "$count" PHOTOS.GIF
  sleep 1
  FILES=$count measure "$count photo-like pictures of 312x442" "$work/photos$count" '*.GIF'
done
for count in 100 1000; do
  "$maker" repeat "$work/areas$count" "$count" AREAS.GIF
  sleep 1
  FILES=$count measure "$count animations of 380 images, 472x298" "$work/areas$count" '*.GIF'
done

for count in 2000 4000 8000; do
  "$maker" many "$work/shots$count" "$count"
  sleep 1
  FILES=$count measure "$count files, snapshots into their folder" "$work/shots$count" '*.GIF' --snapshot=.
  rm -rf "$work/shots$count"
done
