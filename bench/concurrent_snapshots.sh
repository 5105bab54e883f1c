#!/usr/bin/env bash
# Many runs saving snapshots into one folder at once: FILES copies of the
# samples, PARALLEL runs at a time through xargs, each run showing a group
# of 25 of them (one DOS wild card a run). Then checks the bookkeeping:
# every run ended with status 0, the folder holds exactly the numbers
# 0001 to FILES with no gap, the index has one line for each picture and
# names each number once, and every picture is byte for byte the one a
# single run saves for the sample its line names. Prints the wall time.
#
#   bench/concurrent_snapshots.sh [BUILD_DIR] [FILES] [PARALLEL]
#   (defaults: build, 5000, 200; FILES a multiple of 25)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
files=${2:-5000}
parallel=${3:-200}
samples=$(cd "$(dirname "$0")/../samples" && pwd)
vistaro="$build/vistaro"
work=$(mktemp -d "$build/concurrent-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir pics
names=(plasma sunset testcard tiles wheel)
groups=$((files / 25))
for ((g = 0; g < groups; ++g)); do
  for ((m = 0; m < 25; ++m)); do
    cp "$samples/${names[m % 5]}.gif" "$(printf 'pics/p%03d_%02d.gif' "$g" "$m")"
  done
done
# The picture each sample gives, from one run alone.
(cd pics && "$vistaro" --display=none --clock=virtual --snapshot=../ref 'p000_0?.gif' </dev/null >/dev/null)
start=$(date +%s.%N)
cd pics
for ((g = 0; g < groups; ++g)); do printf 'p%03d_??.gif\n' "$g"; done |
  xargs -P "$parallel" -n 1 sh -c \
    '"$0" --display=none --clock=virtual --snapshot=../S "$1" </dev/null >/dev/null 2>>../errors || echo "$1 $?" >>../failed' \
    "$vistaro"
cd ..
end=$(date +%s.%N)
python3 - "$files" "$start" "$end" <<'PY'
import os, sys

files, start, end = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
problems = []
if os.path.exists("failed"):
    problems.append("runs that failed: " + open("failed").read().replace("\n", "; "))
if os.path.exists("errors") and os.path.getsize("errors"):
    problems.append("messages: " + open("errors").read()[:2000])
pictures = sorted(n for n in os.listdir("S") if n.endswith(".png"))
expected = ["%04d.png" % n for n in range(1, files + 1)]
if pictures != expected:
    missing = sorted(set(expected) - set(pictures))
    extra = sorted(set(pictures) - set(expected))
    problems.append("%d pictures; missing %s; extra %s" % (len(pictures), missing[:10], extra[:10]))
left = [n for n in os.listdir("S") if not n.endswith(".png") and n != "index.tsv"]
if left:
    problems.append("other files left: %s" % left[:10])
reference = {}
for line in open("ref/index.tsv"):
    if not line.startswith("#"):
        number, _, path = line.split("\t")[:3]
        reference[os.path.basename(path)[-6:-4]] = open("ref/%s.png" % number, "rb").read()
seen = set()
for line in open("S/index.tsv"):
    if line.startswith("#"):
        continue
    fields = line.rstrip("\n").split("\t")
    if len(fields) != 5:
        problems.append("a torn line: %r" % line)
        continue
    number, path = fields[0], fields[2]
    if number in seen:
        problems.append("%s named twice" % number)
    seen.add(number)
    member = int(os.path.basename(path)[-6:-4])
    want = reference["%02d" % (member % 5)]
    if open("S/%s.png" % number, "rb").read() != want:
        problems.append("%s.png is not the picture of %s" % (number, path))
if len(seen) != files:
    problems.append("%d index lines for %d pictures" % (len(seen), files))
print("%d files, %.1f s" % (files, end - start))
if problems:
    print("\n".join(problems[:20]))
    sys.exit(1)
print("every picture saved once, numbered 1 to %d, the index one to one with them" % files)
PY
