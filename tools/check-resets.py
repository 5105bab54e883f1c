#!/usr/bin/env python3
"""Every global the viewer defines is put back by its module's reset.

The viewer keeps its state in globals, and a process that runs it more than
once (the fuzz targets, the in-process tests, a batch of files) relies on
reset_program_state() to start each run as a new process would. This check
reads the writable data symbols of each compiled viewer file (nm) and fails
for any that the reset_* functions of its module never name, unless the
architecture notes list it as deliberately kept across runs.

usage: check-resets.py ARCHITECTURE.md OBJECT.o...   (each object's source
is found from its path: .../src/viewer/<module>/<file>.cpp.o)
"""
import glob
import os
import re
import subprocess
import sys

WRITABLE = set("bBdDsSuVv")


def kept_names(architecture):
    text = open(architecture, encoding="utf-8").read()
    start = text.find("Deliberately kept across runs")
    if start < 0:
        sys.exit(f"{architecture}: no 'Deliberately kept across runs' list")
    section = text[start:text.find("\n## ", start)]
    return set(re.findall(r"`([A-Za-z_][A-Za-z0-9_]*)`", section))


def source_of(obj):
    match = re.search(r"(src/viewer/.*\.cpp)\.o$", obj)
    if not match:
        sys.exit(f"{obj}: not an object of a viewer source (src/viewer/...cpp.o)")
    return obj[: match.start()].split("CMakeFiles/")[0], match.group(1)


def globals_of(obj):
    out = subprocess.run(["nm", "-C", "--defined-only", obj], check=True, capture_output=True, text=True).stdout
    names = []
    for line in out.splitlines():
        parts = line.split(None, 2)
        if len(parts) != 3 or parts[1] not in WRITABLE:
            continue
        name = parts[2]
        if name.startswith(("DW.ref.", "guard variable", "vtable", "typeinfo", "__asan", "___asan", "__odr_asan", "__sancov")):
            continue
        names.append(name.replace("(anonymous namespace)::", ""))
    return names


def reset_bodies(module):
    """The text of every reset_*() function the module's files define (bodies end with '}' in column 0)."""
    bodies = []
    for source in sorted(glob.glob(module + "/*.cpp")):
        text = open(source, encoding="utf-8").read()
        for match in re.finditer(r"^void (reset_\w+)\(\) \{(.*)$", text, re.MULTILINE):
            if match.group(2).endswith("}"):  # a body on one line
                bodies.append(match.group(2))
            else:
                bodies.append(text[match.end() : text.find("\n}", match.end())])
    return "\n".join(bodies)


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    kept = kept_names(argv[1])
    root = argv[1].rsplit("docs/", 1)[0]
    failures = 0
    objects = [o for arg in argv[2:] for o in arg.split(";") if o]  # CMake may pass its list as one argument
    for obj in objects:
        _, source = source_of(obj)
        body = reset_bodies(os.path.dirname(root + source))
        for name in globals_of(obj):
            short = name.split("::")[-1]
            if short in kept or re.search(r"\b" + re.escape(short) + r"\b", body):
                continue
            print(f"{source}: `{name}` is defined here but no reset_*() of its module puts it back "
                  "(add it to the module's reset, or to the kept list of docs/ARCHITECTURE.md with the reason)")
            failures += 1
    if failures:
        print(f"check-resets: {failures} global(s) of the viewer are not reset", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
