// The real-mode address space of the emulated PC: 1 MiB plus the 64 KB that
// segment FFFFh reaches above it, so that every segment:offset pair has a
// byte of its own and no address arithmetic can leave the array.
//
//   00000h-9FFFFh  conventional RAM: the program's data segment and far heap
//   A0000h-BFFFFh  the adapter's bank windows (A at A000h, B where a card has one)
//   C0000h-FFFFFh  ROM: the video BIOS (OEM string, VBE mode list) at C000h
//
// "Far pointers" of the program are plain host pointers into this space;
// FP_SEG/FP_OFF turn one back into a real-mode address for a BIOS call. The
// part of it the program may use is in pc/far_memory.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "viewer/seam/far_memory.h"

namespace pc {

inline constexpr uint32_t kAddressSpaceBytes = 0x110000;
inline constexpr uint32_t kConventionalEnd = 0xA0000;
inline constexpr uint32_t kVideoStart = 0xA0000;
inline constexpr uint32_t kVideoEnd = 0xC0000;
inline constexpr uint32_t kRomStart = 0xC0000;

// The program's data segment (program_data()).
inline constexpr uint16_t kProgramDataSegment = 0x0800;
inline constexpr uint32_t kProgramDataBytes = 0x8000;

// The backing store of conventional RAM and ROM (the video range is served by
// the adapter). Zero at program start.
extern uint8_t address_space[kAddressSpaceBytes];

constexpr uint32_t linear_address(uint16_t segment, uint16_t offset) { return (uint32_t{segment} << 4) + offset; }

}  // namespace pc
