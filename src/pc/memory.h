// The real-mode address space of the emulated PC: 1 MiB plus the 64 KB that
// segment FFFFh reaches above it, so that every segment:offset pair has a
// byte of its own and no address arithmetic can leave the array.
//
//   00000h-9FFFFh  conventional RAM: the program's data segment and far heap
//   A0000h-BFFFFh  the adapter's bank windows (A at A000h, B where a card has one)
//   C0000h-FFFFFh  ROM: the video BIOS (OEM string, VBE mode list) at C000h
//
// "Far pointers" of the program are plain host pointers into this space;
// FP_SEG/FP_OFF turn one back into a real-mode address for a BIOS call.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

inline constexpr uint32_t kAddressSpaceBytes = 0x110000;
inline constexpr uint32_t kConventionalEnd = 0xA0000;
inline constexpr uint32_t kVideoStart = 0xA0000;
inline constexpr uint32_t kVideoEnd = 0xC0000;
inline constexpr uint32_t kRomStart = 0xC0000;

// The program's data segment: statics that the BIOS or DOS must reach through
// a real-mode address (the VBE records) live here.
inline constexpr uint16_t kProgramDataSegment = 0x0800;
inline constexpr uint32_t kProgramDataBytes = 0x8000;

// The backing store of conventional RAM and ROM (the video range is served by
// the adapter). Zero at program start.
extern uint8_t address_space[kAddressSpaceBytes];

constexpr uint32_t linear_address(uint16_t segment, uint16_t offset) { return (uint32_t{segment} << 4) + offset; }

// Host pointer to byte `offset` of the program's data segment (a constant
// expression, so it can initialise a program static).
constexpr uint8_t* program_data(uint16_t offset) {
  return &address_space[linear_address(kProgramDataSegment, 0) + offset];
}

}  // namespace pc

// Host pointer for segment:offset. In RAM and ROM it points into
// pc::address_space, with the rest of the segment behind it (ROM is not write
// protected). Inside the video range it returns the adapter's window as the
// current bank maps it, or the adapter's scratch area where no window is.
uint8_t* MK_FP(uint16_t segment, uint16_t offset);

// Real-mode address of a host pointer that lies inside pc::address_space
// (heap blocks, program data), normalised so that the offset is below 16.
// Any other pointer (host memory, video memory) has no real-mode address:
// that is a fault of the caller, reported on stderr, and the program aborts.
uint16_t FP_SEG(const void* far_pointer);
uint16_t FP_OFF(const void* far_pointer);

// Host pointer to 65,536 bytes that stand for segment:0000h to segment:FFFFh,
// for a plotter to resolve once per init (and again after every window move).
// The segment of an enabled window of the current mode gives the window as
// currently mapped (a bank past video memory gives a scratch area whose
// writes are dropped); any other segment whose 64 KB overlap the video range
// or ROM gives scratch as well; RAM segments give RAM.
uint8_t* window_span(uint16_t segment);
