#!/usr/bin/env bash
# The DOS build against the emulated PC, in Debian's DOSBox (headless):
#   1. VBECARD.COM's report of DOSBox's S3 card against cards/dosbox-s3.toml;
#   2. VISCHECK.COM on the samples, the speed benchmark's generated files and
#      both fuzz corpora,
#      under machine=svga_s3, against the native viewer on cards/dosbox-s3.toml;
#   3. the same files under machine=vgaonly (a VGA without VBE) against the
#      native viewer on its VGA card (--adapter=vga);
#   4. DOSBox-X (npm's emulators package, headless in node): VISTARO.COM on
#      an emulated 286 and 386, then on the samples by the emulator's own
#      frames against the native viewer on the card DOSBox-X reports (its
#      WebAssembly 386 takes 10-40 s for one of the benchmark's files, too
#      long for every check);
#   5. the linker script stops a link where a table past 64 KB is addressed
#      the near way.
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
node "$test/dosboxx_frames.mjs" "$build/vistaro" "$dos_build" "$root"/samples/*.gif

# A table that the script places past 64 KB (the decoder's), stored to by
# its address: the link must fail, and say why.
clang++ -m16 -march=i386 -Os -ffreestanding -fno-pic -fdata-sections -ffunction-sections \
  -c "$test/near_far_table.cpp" -o "$work/near_far_table.o"
if clang++ -m16 -nostdlib -static -fuse-ld=bfd -Wl,-m,elf_i386 -Wl,--build-id=none -Wl,-T,"$root/dos/com.ld" \
  "$work/near_far_table.o" -o "$work/near_far_table.elf" 2>"$work/link.txt"; then
  echo "the link of a far table addressed the near way succeeded" >&2
  exit 1
fi
grep -q "relocation truncated to fit: R_386_16 against symbol \`decom_table'" "$work/link.txt" || {
  cat "$work/link.txt" >&2
  echo "the link of a far table addressed the near way failed for another reason" >&2
  exit 1
}
echo "com.ld: a far table addressed the near way stops the link"
