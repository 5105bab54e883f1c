// Fuzz target: the viewer on the default card (VBE 1.2) with the default heap.
#include <cstddef>
#include <cstdint>

#include "fuzz_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::Target target = fuzz::default_target();
  fuzz::run_input(target, data, size);
  return 0;
}
