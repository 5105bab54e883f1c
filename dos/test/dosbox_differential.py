#!/usr/bin/env python3
"""The DOS build against the emulated PC, file by file.

DOSBox (headless) runs VISCHECK.COM on each file, which saves the screen as
a PNG at every wait for a key; the native viewer runs the same file, with the
same DOS name, on the card that DOSBox emulates (a card file) and saves its
snapshots at the same waits. For every file the exit status, the output
(DOS's CR LF read as LF) and every screen (size, palette, pixels) must be
equal.

Usage: dosbox_differential.py --native VISTARO --vischeck VISCHECK.COM
         --card CARD.toml|vga [--machine svga_s3|vgaonly] [--sessions N] FILE...

What the harness does about DOSBox's own faults (the viewer is never bent):
  - right after a mode set from text mode DOSBox sometimes mirrors writes at
    A000:0000 to A000:8000 (a few files in a hundred, at random, with any
    program): a file whose screens differ is run again in a fresh session,
    twice at most, and counts as different only if it differs every time;
  - a .BAT started from DOSBox's command line ends the start-up commands, so
    the list runs through CALL;
  - `IF ERRORLEVEL n ECHO n > F` creates F even when false, so the status is
    written after a GOTO to a label of its own.
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_screens  # noqa: E402

STATUSES = (255, 2, 1)  # tested from the highest; "2" stands for 2-254


def dos_name(index):
    return "F%04d" % index


def card_argument(card):
    """A card file by its absolute path (the native runs start in folders of
    their own); a built-in card (vga, vesa) by its name."""
    return os.path.abspath(card) if card.endswith(".toml") else card


def run_native(native, card, machine_args, path, index, work):
    """The native run of one file: (status, output, [screens])."""
    folder = os.path.join(work, "native", dos_name(index))
    os.makedirs(folder)
    shutil.copyfile(path, os.path.join(folder, dos_name(index) + ".GIF"))
    shots = os.path.join(folder, "shots")
    command = [native, "--adapter=" + card, "--display=none", "--clock=virtual",
               "--snapshot=" + shots] + machine_args + [dos_name(index) + ".GIF"]
    done = subprocess.run(command, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=300)
    screens = sorted(f for f in os.listdir(shots) if f.endswith(".png")) if os.path.isdir(shots) else []
    return done.returncode, done.stdout, [os.path.join(shots, f) for f in screens]


def batch_lines(indexes):
    lines = ["@ECHO OFF"]
    for i in indexes:
        n = dos_name(i)
        lines += ["MD %s" % n, "SET VISCHECK=C:\\%s" % n,
                  "VISCHECK.COM %s.GIF < KEYS.TXT > %s\\OUT.TXT" % (n, n)]
        for s in STATUSES:
            lines.append("IF ERRORLEVEL %d GOTO S%d_%d" % (s, i, s))
        lines += ["ECHO 0>%s\\ST.TXT" % n, "GOTO D%d" % i]
        for s in STATUSES:
            lines += [":S%d_%d" % (i, s), "ECHO %d>%s\\ST.TXT" % (s, n), "GOTO D%d" % i]
        lines.append(":D%d" % i)
    lines.append("SET VISCHECK=")
    return "\r\n".join(lines) + "\r\n"


def run_dosbox_session(dosbox, vischeck, machine, files, indexes, work, tag):
    """One DOSBox session over the files `indexes`; returns its drive C folder."""
    drive = os.path.join(work, "dos-" + tag)
    os.makedirs(drive)
    shutil.copyfile(vischeck, os.path.join(drive, "VISCHECK.COM"))
    open(os.path.join(drive, "KEYS.TXT"), "wb").close()  # end of input: Enter at every wait
    for i in indexes:
        shutil.copyfile(files[i], os.path.join(drive, dos_name(i) + ".GIF"))
    with open(os.path.join(drive, "RUN.BAT"), "w", newline="") as f:
        f.write(batch_lines(indexes))
    conf = os.path.join(work, "dosbox-%s.conf" % tag)
    with open(conf, "w") as f:
        f.write("[sdl]\noutput=surface\n[dosbox]\nmachine=%s\nmemsize=16\n[cpu]\ncore=auto\ncycles=max\n"
                "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[midi]\nmpu401=none\nmididevice=none\n"
                "[autoexec]\nmount c \"%s\"\nc:\nCALL RUN.BAT\nexit\n" % (machine, drive))
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    home = os.path.join(work, "home-" + tag)
    os.makedirs(home)
    env["HOME"] = home  # DOSBox writes its own configuration there
    subprocess.run([dosbox, "-conf", conf, "-noconsole"], env=env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60 + 10 * len(indexes))
    return drive


def dos_outcome(drive, index):
    folder = os.path.join(drive, dos_name(index))
    try:
        with open(os.path.join(folder, "ST.TXT")) as f:
            status = int(f.read().strip())
        with open(os.path.join(folder, "OUT.TXT"), "rb") as f:
            output = f.read().replace(b"\r\n", b"\n")
    except (OSError, ValueError):
        return None
    screens = sorted(f for f in os.listdir(folder) if f.endswith(".PNG"))
    return status, output, [os.path.join(folder, f) for f in screens]


def same_status(native_status, dos_status):
    if native_status >= 255:
        return dos_status == 255
    if native_status >= 2:
        return dos_status == 2
    return native_status == dos_status


def difference(native, dos):
    """None when the runs agree, else what differs."""
    if dos is None:
        return "DOSBox left no status or output (a hang, or the session ended)"
    n_status, n_out, n_screens = native
    d_status, d_out, d_screens = dos
    if not same_status(n_status, d_status):
        return "status %d natively, %d in DOSBox" % (n_status, d_status)
    if n_out != d_out:
        return "output differs: %r / %r" % (n_out[-200:], d_out[-200:])
    if len(n_screens) != len(d_screens):
        return "%d screens natively, %d in DOSBox" % (len(n_screens), len(d_screens))
    for k, (a, b) in enumerate(zip(n_screens, d_screens)):
        wa, ha, pa, xa = png_screens.read(a)
        wb, hb, pb, xb = png_screens.read(b)
        if (wa, ha) != (wb, hb):
            return "screen %d: %dx%d natively, %dx%d in DOSBox" % (k + 1, wa, ha, wb, hb)
        if pa != pb:
            return "screen %d: the palettes differ" % (k + 1)
        if xa != xb:
            wrong = [i for i in range(len(xa)) if xa[i] != xb[i]]
            what = "screen %d: %d pixels differ, the first at (%d, %d)" % (k + 1, len(wrong), wrong[0] % wa,
                                                                           wrong[0] // wa)
            return (MIRRORED if mirrored(wrong) else "") + what
    return None


MIRRORED = "mirrored: "


def mirrored(wrong):
    """True when every wrong pixel lies in the first 64 KB of video memory
    past A000:2000, where DOSBox's mirroring after a mode set lands: the
    bytes written at A000:0000 show again at A000:2000 (seen in mode 13h) or
    A000:8000 (the screens' rows are contiguous in video memory in every mode
    the harness meets: bytes per line = width). The byte that shows there is
    not always the one now at A000:0000: an interlaced picture writes the
    source again later."""
    return all(8192 <= i < 65536 for i in wrong)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--native", required=True)
    parser.add_argument("--vischeck", required=True)
    parser.add_argument("--card", required=True)
    parser.add_argument("--machine", default="svga_s3")
    parser.add_argument("--native-arg", action="append", default=[])
    parser.add_argument("--sessions", type=int, default=2)
    parser.add_argument("--dosbox", default="dosbox")
    parser.add_argument("--keep", help="keep the work folder here")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    files = {i + 1: os.path.abspath(f) for i, f in enumerate(args.files)}
    work = args.keep or tempfile.mkdtemp(prefix="vistaro-dos-")
    if args.keep:
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
    started = time.monotonic()
    indexes = sorted(files)
    groups = [indexes[k::args.sessions] for k in range(args.sessions) if indexes[k::args.sessions]]
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(2, args.sessions)) as pool:
        sessions = [pool.submit(run_dosbox_session, args.dosbox, args.vischeck, args.machine, files, g, work,
                                str(k)) for k, g in enumerate(groups)]
        natives = {i: pool.submit(run_native, os.path.abspath(args.native), card_argument(args.card),
                                  args.native_arg, files[i], i, work) for i in indexes}
        drives = [s.result() for s in sessions]
        native = {i: f.result() for i, f in natives.items()}
    dosbox_seconds = time.monotonic() - started
    outcome = {}
    for drive, group in zip(drives, groups):
        for i in group:
            outcome[i] = dos_outcome(drive, i)
    differing = {i: difference(native[i], outcome[i]) for i in indexes}
    differing = {i: d for i, d in differing.items() if d}
    retried = 0
    # DOSBox's random mirroring after a mode set: a file whose only fault is
    # that runs again.
    for attempt in range(4):
        again = sorted(i for i, d in differing.items() if d.startswith(MIRRORED))
        if not again:
            break
        drive = run_dosbox_session(args.dosbox, args.vischeck, args.machine, files, again, work,
                                   "again%d" % attempt)
        for i in again:
            d = difference(native[i], dos_outcome(drive, i))
            if d is None:
                retried += 1
                del differing[i]
            else:
                differing[i] = d
    screens = sum(len(native[i][2]) for i in indexes)
    for i in sorted(differing):
        print("DIFFERENT %s (%s): %s" % (files[i], dos_name(i), differing[i]))
    print("%s: %d files, %d screens, %d equal (%d after DOSBox's mirroring, run again), %d different; "
          "%.1f s for the first round in %d DOSBox sessions" % (
              args.machine, len(indexes), screens, len(indexes) - len(differing), retried, len(differing),
              dosbox_seconds, len(groups)))
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
