#!/usr/bin/env bash
# Start-up of a headless run: the whole-process time of
#   vistaro --display=none --clock=virtual one.gif
# on a 1x1 GIF, against a minimal C program that decodes the same file with
# giflib (bench/giflib_decode.c), as medians over many runs (hyperfine), with
# the page faults and peak memory of one run of each (/usr/bin/time).
#
#   bench/startup.sh [BUILD_DIR] [RUNS]     (defaults: build, 500)
# Needs the targets vistaro and giflib_decode built in BUILD_DIR.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-500}
work=$(mktemp -d "${TMPDIR:-/tmp}/vistaro-startup-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
# 1x1, two colours, one image: clear, index 0, end of information.
printf 'GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;' \
  >one.gif
vistaro=("$build/vistaro" --display=none --clock=virtual one.gif)
giflib=("$build/bench/giflib_decode" one.gif)
"${vistaro[@]}" </dev/null >/dev/null
"${giflib[@]}"

hyperfine -N --warmup 50 --runs "$runs" --export-json times.json --style basic \
  -n vistaro "${vistaro[*]}" -n giflib "${giflib[*]}" >/dev/null
median() { python3 -c "import json,sys; r={x['command']:x for x in json.load(open('times.json'))['results']}; print(r[sys.argv[1]]['median'])" "$1"; }
v=$(median vistaro)
g=$(median giflib)
faults() { /usr/bin/time -f '%R %M' "$@" </dev/null 2>&1 >/dev/null | tail -1; }
read -r vf vm <<<"$(faults "${vistaro[@]}")"
read -r gf gm <<<"$(faults "${giflib[@]}")"
libs() { ldd "$1" | wc -l; }
printf '%-8s median %7.3f ms   %5d page faults   max RSS %6d KB   %2d shared objects\n' \
  vistaro "$(python3 -c "print($v*1000)")" "$vf" "$vm" "$(libs "$build/vistaro")" \
  giflib "$(python3 -c "print($g*1000)")" "$gf" "$gm" "$(libs "$build/bench/giflib_decode")"
python3 -c "print('ratio   %.2fx over %d runs each' % ($v / $g, $runs))"
