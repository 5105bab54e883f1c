#!/usr/bin/env bash
# A bounded fuzzing run of both targets, in parallel, from the committed
# corpus (copied: the run adds nothing to it) with a fixed seed. Fails when a
# fuzzer finds a crash, a failed check, a leak or a time-out; the input is
# left in OUT/artifacts.
#   fuzz/run_fuzzers.sh BUILD_DIR SECONDS [OUT]
set -uo pipefail
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
out=${3:-$(mktemp -d "${TMPDIR:-/tmp}/vistaro-fuzz-run-XXXXXX")}
mkdir -p "$out/artifacts"
status=0
pids=()
for target in default vga; do
  rm -rf "$out/corpus-$target"
  cp -r "$here/corpus/$target" "$out/corpus-$target"
  "$build/fuzz/fuzz_$target" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=8192 -dict="$here/gif.dict" -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/$target-" "$out/corpus-$target" >"$out/$target.log" 2>&1 &
  pids+=($!)
done
for i in 0 1; do
  target=$([ $i = 0 ] && echo default || echo vga)
  if wait "${pids[$i]}"; then
    echo "fuzz_$target: $(grep -E '^#[0-9]+.*(DONE|pulse)' "$out/$target.log" | tail -1)"
  else
    status=1
    echo "fuzz_$target FAILED; log $out/$target.log, inputs in $out/artifacts:" >&2
    tail -40 "$out/$target.log" >&2
  fi
done
exit $status
