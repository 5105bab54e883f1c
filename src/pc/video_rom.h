// The video BIOS ROM at C000h: where its pieces lie, and the routine that
// lays it into the address space for a card.
//
//   C000:0000  55h AAh, size in 512-byte blocks, RETF (the init entry)
//   C000:001E  "IBM" (what VGA BIOSes carry for compatibility)
//   C000:003C  RETF: the window function that mode records point at
//   C000:0040  the OEM string, zero-terminated
//   C000:0100  the VBE mode list, the card's words exactly as given, running
//              at most to the end of the ROM range (FFFFFh)
#pragma once

#include <cstdint>

namespace pc {

struct Card;

inline constexpr uint16_t kVideoRomSegment = 0xC000;
inline constexpr uint16_t kRomWindowFunctionOffset = 0x003C;
inline constexpr uint16_t kRomOemStringOffset = 0x0040;
inline constexpr uint16_t kRomOemStringMax = 0x00BF;  // bytes before the list, less the 0
inline constexpr uint16_t kRomModeListOffset = 0x0100;

// Writes the ROM for `card` into pc::address_space (the whole ROM range is
// cleared first).
void write_video_rom(const Card& card);

}  // namespace pc
