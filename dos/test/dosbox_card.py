#!/usr/bin/env python3
"""The shipped card profile against the card DOSBox reports.

DOSBox (headless) runs VBECARD.COM, which writes the card it runs on as a
card file (4F00h, 4F01h for every listed mode, and how 4F05h answers a bank
past video memory); every field of that file must be in the shipped profile
with the same value, and the profile may say nothing more than it (its
description aside).

Usage: dosbox_card.py --vbecard VBECARD.COM --card cards/dosbox-s3.toml [--machine svga_s3]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import tomllib


def report_of(dosbox, vbecard, machine, work):
    drive = os.path.join(work, "c")
    os.makedirs(drive)
    shutil.copyfile(vbecard, os.path.join(drive, "VBECARD.COM"))
    conf = os.path.join(work, "dosbox.conf")
    with open(conf, "w") as f:
        f.write("[sdl]\noutput=surface\n[dosbox]\nmachine=%s\nmemsize=16\n[cpu]\ncycles=max\n[mixer]\n"
                "nosound=true\n[autoexec]\nmount c \"%s\"\nc:\nVBECARD.COM > CARD.TXT\nexit\n" % (machine, drive))
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=work)
    subprocess.run([dosbox, "-conf", conf, "-noconsole"], env=env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    with open(os.path.join(drive, "CARD.TXT"), "rb") as f:
        return tomllib.loads(f.read().decode("ascii").replace("\r\n", "\n"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vbecard", required=True)
    parser.add_argument("--card", required=True)
    parser.add_argument("--machine", default="svga_s3")
    parser.add_argument("--dosbox", default="dosbox")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="vistaro-card-")
    try:
        reported = report_of(args.dosbox, os.path.abspath(args.vbecard), args.machine, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    with open(args.card, "rb") as f:
        shipped = tomllib.load(f)
    shipped.pop("description", None)
    faults = []
    for key in sorted(set(reported) | set(shipped)):
        if key == "mode":
            continue
        if reported.get(key) != shipped.get(key):
            faults.append("%s: DOSBox reports %r, the profile says %r" % (key, reported.get(key), shipped.get(key)))
    reported_modes = {m["number"]: m for m in reported.get("mode", [])}
    shipped_modes = {m["number"]: m for m in shipped.get("mode", [])}
    for number in sorted(set(reported_modes) | set(shipped_modes)):
        if reported_modes.get(number) != shipped_modes.get(number):
            faults.append("mode %#x: DOSBox reports %r, the profile says %r" % (
                number, reported_modes.get(number), shipped_modes.get(number)))
    for fault in faults:
        print(fault)
    print("%s: the profile %s %s DOSBox's card (%d modes)" % (
        args.machine, args.card, "differs from" if faults else "equals", len(reported_modes)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
