// Fuzz target: the viewer on a VGA card without VBE, with a heap so small
// that the read buffer refills every 1,792 bytes and large colour tables
// run out of memory.
#include <cstddef>
#include <cstdint>

#include "fuzz_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::Target target = fuzz::vga_target();
  fuzz::run_input(target, data, size);
  return 0;
}
