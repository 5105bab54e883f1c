// The call-log record of a DOS call (interrupt 21h), built in one place for
// every service of the emulated DOS.
#pragma once

#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace pc {

// The registers that name a DOS call and its key arguments.
struct DosCallRegisters {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

// The record of a call with these registers and the name or text it was given.
CallRecord dos_call(DosCallRegisters registers, std::string detail = {});
inline CallRecord dos_call(uint16_t ax, std::string detail = {}) { return dos_call({.ax = ax}, std::move(detail)); }

}  // namespace pc
