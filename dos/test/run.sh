#!/usr/bin/env bash
# The DOS build against the emulated PC, in Debian's DOSBox (headless):
#   1. VBECARD.COM's report of DOSBox's S3 card against cards/dosbox-s3.toml;
#   2. VISCHECK.COM on the samples, the speed benchmark's generated files and
#      both fuzz corpora,
#      under machine=svga_s3, against the native viewer on cards/dosbox-s3.toml;
#   3. the same files under machine=vgaonly (a VGA without VBE) against the
#      native viewer on its VGA card (--adapter=vga);
#   4. DOSBox-X (npm's emulators package, headless in node) on the samples and
#      the benchmark's files, by the emulator's own frames, against the
#      native viewer on the card DOSBox-X reports.
# Usage: dos/test/run.sh BUILD DOS_BUILD
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$1"
dos_build="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/vistaro-dos-test-XXXXXX")"
trap 'rm -rf "$work"' EXIT

"$build/tools/make_run_files" bench "$work/bench" >/dev/null
files=("$root"/samples/*.gif "$work"/bench/*.GIF "$root"/fuzz/corpus/default/* "$root"/fuzz/corpus/vga/*)

test="$root/dos/test"
python3 "$test/dosbox_card.py" --vbecard "$dos_build/VBECARD.COM" --card "$root/cards/dosbox-s3.toml"
python3 "$test/dosbox_differential.py" --native "$build/vistaro" --vischeck "$dos_build/VISCHECK.COM" \
  --card "$root/cards/dosbox-s3.toml" --machine svga_s3 "${files[@]}"
python3 "$test/dosbox_differential.py" --native "$build/vistaro" --vischeck "$dos_build/VISCHECK.COM" \
  --card vga --machine vgaonly "${files[@]}"
node "$test/dosboxx_frames.mjs" "$build/vistaro" "$dos_build" "$root"/samples/*.gif "$work"/bench/*.GIF
