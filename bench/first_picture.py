#!/usr/bin/python3
"""Time from start to the first picture on the screen, for Vistaro and its
peers, measured as a user sees it: a pixel of the X screen is polled (1x1
GetImage, about every millisecond) from the moment the viewer is started
until it shows the picture's colour. Each viewer runs REPEAT times, the runs
of all viewers in random order; printed are the median and the range.

  first_picture.py OUT.md|- PICTURE.gif COLOUR X Y REPEAT NAME=COMMAND...

COMMAND is split on spaces and {} in it is the picture; DISPLAY must be set.
"""
import os
import random
import signal
import statistics
import subprocess
import sys
import time

from Xlib import X, display


def pixel(root, x, y):
    image = root.get_image(x, y, 1, 1, X.ZPixmap, 0xFFFFFFFF)
    b, g, r = image.data[0], image.data[1], image.data[2]
    return r, g, b


def near(a, b):
    return all(abs(p - q) <= 24 for p, q in zip(a, b))


def one_run(d, root, command, colour, x, y, limit_s=10.0):
    start = time.perf_counter()
    child = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             start_new_session=True)
    shown = None
    while time.perf_counter() - start < limit_s:
        if near(pixel(root, x, y), colour):
            shown = time.perf_counter() - start
            break
        time.sleep(0.001)
    if shown is None:
        print(f"{command[0]}: no picture in {limit_s:.0f} s; the pixel at {x},{y} is {pixel(root, x, y)}",
              file=sys.stderr)
    os.killpg(child.pid, signal.SIGTERM)
    try:
        child.wait(timeout=5)
    except subprocess.TimeoutExpired:
        os.killpg(child.pid, signal.SIGKILL)
        child.wait()
    # The next run starts on a screen without the picture.
    end = time.perf_counter()
    while near(pixel(root, x, y), colour) and time.perf_counter() - end < 5:
        time.sleep(0.005)
    return shown


def main():
    out, picture, colour, x, y, repeat = sys.argv[1:7]
    colour = tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4))
    x, y, repeat = int(x), int(y), int(repeat)
    viewers = []
    for spec in sys.argv[7:]:
        name, command = spec.split("=", 1)
        viewers.append((name, [part.replace("{}", picture) for part in command.split(" ")]))
    d = display.Display()
    root = d.screen().root
    runs = [v for v in viewers for _ in range(repeat)]
    random.shuffle(runs)
    times = {name: [] for name, _ in viewers}
    failed = {name: 0 for name, _ in viewers}
    for name, command in runs:
        t = one_run(d, root, command, colour, x, y)
        if t is None:
            failed[name] += 1
        else:
            times[name].append(t * 1000)
    with (sys.stdout if out == "-" else open(out, "w")) as f:
        for name, _ in viewers:
            t = times[name]
            if not t:
                f.write(f"| {name} | no picture in {repeat} runs | |\n")
                continue
            note = f" ({failed[name]} of {repeat} showed nothing in 10 s)" if failed[name] else ""
            f.write(f"| {name} | {statistics.median(t):.0f} | {min(t):.0f}-{max(t):.0f}{note} |\n")


if __name__ == "__main__":
    main()
