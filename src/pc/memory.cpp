#include "pc/memory.h"

#include "pc/adapter.h"
#include "pc/machine.h"

namespace pc {
uint8_t address_space[kAddressSpaceBytes];
}  // namespace pc

uint8_t* MK_FP(uint16_t segment, uint16_t offset) {
  const uint32_t linear = pc::linear_address(segment, offset);
  if (linear >= pc::kVideoStart && linear < pc::kVideoEnd) {
    // TODO(pc-video): resolve through the adapter's window.
    return pc::Machine::current().adapter().scratch() + (linear & 0xFFFF);
  }
  return &pc::address_space[linear];
}

uint16_t FP_SEG(const void* far_pointer) {
  const auto linear = static_cast<uint32_t>(static_cast<const uint8_t*>(far_pointer) - pc::address_space);
  return static_cast<uint16_t>(linear >> 4);
}

uint16_t FP_OFF(const void* far_pointer) {
  const auto linear = static_cast<uint32_t>(static_cast<const uint8_t*>(far_pointer) - pc::address_space);
  return static_cast<uint16_t>(linear & 0xF);
}

uint8_t* window_span(uint16_t segment) {
  // TODO(pc-video): bank windows.
  return pc::Machine::current().adapter().scratch() + 0 * segment;
}
