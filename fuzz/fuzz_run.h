// One fuzz input run through the whole viewer on the emulated PC: the bytes
// become the file FUZZ.GIF on drive C:, the program shows it, and what must
// hold after any run is checked. A check that fails aborts with a message, so
// that the fuzzer (or the corpus run) reports the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "pc/card.h"

namespace fuzz {

// The machine an input runs on.
struct Target {
  const char* name;
  pc::Card card;
  uint32_t heap_bytes;
};

// The default card with the default heap.
Target default_target();
// The VGA-only card with a heap so small that the read buffer is the
// smallest size (refills every 1,792 bytes) and large colour tables run out
// of memory.
Target vga_target();

// What one run did, for the corpus run's time bound.
struct RunFigures {
  int status = -1;
  uint64_t pixels = 0;     // plot_pixel calls
  uint32_t dos_calls = 0;  // DOS calls of the run
};

// Runs `data` as FUZZ.GIF on `target` and checks the run; aborts on a fault.
RunFigures run_input(const Target& target, const uint8_t* data, size_t size);

// The figures of the latest run_input.
const RunFigures& last_figures();

// Names the input being run, for the message of a failed check.
void set_input_name(const std::string& name);

// Work a run may take at most for an input of `size` bytes.
uint32_t dos_call_budget(size_t size);
uint64_t pixel_budget(size_t size);

}  // namespace fuzz
