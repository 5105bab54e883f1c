/*
 * Maps the program's segment:offset pairs to host pointers into one flat array, and such pointers
 * back to pairs. Video addresses are resolved by the current machine's adapter instead, and
 * converting a pointer outside the array aborts the run.
 */
#include "pc/memory.h"

#include <cstdio>
#include <cstdlib>

#include "pc/adapter.h"
#include "pc/machine.h"

namespace pc {
// Page-aligned, so that zero_pages can hand every page of it back.
alignas(4096) uint8_t address_space[kAddressSpaceBytes];
}  // namespace pc

uint8_t* program_data(uint16_t offset) {
  return &pc::address_space[pc::linear_address(pc::kProgramDataSegment, 0) + offset];
}

namespace {

constexpr uint32_t kRomEnd = 0x100000;

uint32_t linear_of(const void* far_pointer, const char* who) {
  const auto* p = static_cast<const uint8_t*>(far_pointer);
  if (p < pc::address_space || p >= pc::address_space + pc::kAddressSpaceBytes) {
    std::fprintf(stderr, "%s: %p lies outside the emulated address space\n", who, far_pointer);
    std::abort();
  }
  return static_cast<uint32_t>(p - pc::address_space);
}

}  // namespace

uint8_t* MK_FP(uint16_t segment, uint16_t offset) {
  const uint32_t linear = pc::linear_address(segment, offset);
  if (linear >= pc::kVideoStart && linear < pc::kVideoEnd) {
    return pc::Machine::current().adapter().resolve_video(linear);
  }
  return &pc::address_space[linear];
}

// The pair comes back normalised, not as MK_FP was given it: 0800:0123 is linear 8123h and returns
// as 0812:0003.
uint16_t FP_SEG(const void* far_pointer) { return static_cast<uint16_t>(linear_of(far_pointer, "FP_SEG") >> 4); }

uint16_t FP_OFF(const void* far_pointer) { return static_cast<uint16_t>(linear_of(far_pointer, "FP_OFF") & 0xF); }

uint8_t* window_span(uint16_t segment) {
  pc::Adapter& adapter = pc::Machine::current().adapter();
  if (uint8_t* window = adapter.window_for_segment(segment)) return window;
  const uint32_t start = pc::linear_address(segment, 0);
  const uint32_t end = start + 0x10000;
  // Without a window, a 64 KB span that reaches into video or ROM gets the adapter's scratch
  // memory: segment 9001h ends at A0010h and does, 9000h ends exactly at A0000h and stays in RAM.
  if (end > pc::kVideoStart && start < kRomEnd) return adapter.scratch();
  return &pc::address_space[start];
}
