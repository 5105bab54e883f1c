#!/usr/bin/env bash
# Start-up of a headless run: the whole-process time of
#   vistaro --display=none --clock=virtual one.gif
# on a 1x1 GIF, against a minimal C program that decodes the same file with
# giflib (bench/giflib_decode.c). The two run in turn, many times, so that a
# change in the machine's load meets both alike; printed are the medians of
# the wall time, of the CPU time (user + system) and of the page faults.
#
#   bench/startup.sh [BUILD_DIR] [RUNS]     (defaults: build, 1000)
# Needs the targets vistaro and giflib_decode built in BUILD_DIR.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-1000}
# In the build folder rather than a shared /tmp: to name the current
# folder's path in 8.3 names the emulated DOS reads the folders above it
# (those whose step has lower-case letters, for a case variant that sorts
# first; in full where the step needs an alias, as this folder's own name
# does), and a crowded /tmp would be measured with it.
work=$(mktemp -d "$build/startup-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
# 1x1, two colours, one image: clear, index 0, end of information.
printf 'GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;' \
  >one.gif
python3 - "$runs" "$build/vistaro" "$build/bench/giflib_decode" <<'PY'
import os, statistics, sys, time

runs = int(sys.argv[1])
commands = {
    "vistaro": [sys.argv[2], "--display=none", "--clock=virtual", "one.gif"],
    "giflib": [sys.argv[3], "one.gif"],
}
null = os.open(os.devnull, os.O_RDWR)
actions = [(os.POSIX_SPAWN_DUP2, null, 0), (os.POSIX_SPAWN_DUP2, null, 1)]

def once(argv):
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv[0]} ended with status {os.waitstatus_to_exitcode(status)}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_minflt + usage.ru_majflt

for argv in commands.values():  # warm the page cache
    for _ in range(20):
        once(argv)
figures = {name: [] for name in commands}
for _ in range(runs):
    for name, argv in commands.items():
        figures[name].append(once(argv))
median = {name: [statistics.median(column) for column in zip(*rows)] for name, rows in figures.items()}
for name, (wall, cpu, faults) in median.items():
    print(f"{name:8} median wall {wall * 1e3:6.3f} ms   CPU {cpu * 1e3:6.3f} ms   {faults:5.0f} page faults")
v, g = median["vistaro"], median["giflib"]
print(f"ratio    wall {v[0] / g[0]:.2f}x   CPU {v[1] / g[1]:.2f}x   over {runs} runs each, in turn")
PY
