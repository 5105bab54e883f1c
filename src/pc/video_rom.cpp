#include "pc/video_rom.h"

#include <algorithm>
#include <cstring>

#include "pc/card.h"
#include "pc/memory.h"
#include "pc/zero_pages.h"

namespace pc {

void write_video_rom(const Card& card) {
  uint8_t* rom = &address_space[kRomStart];
  constexpr uint32_t kRomBytes = 0x100000 - kRomStart;
  zero_pages(rom, kRomBytes);

  rom[0] = 0x55;
  rom[1] = 0xAA;
  rom[2] = 0x40;  // 32 KB
  rom[3] = 0xCB;  // RETF: nothing to initialise
  std::memcpy(rom + 0x1E, "IBM", 3);
  rom[kRomWindowFunctionOffset] = 0xCB;

  const size_t oem_length = std::min<size_t>(card.oem_string.size(), kRomOemStringMax);
  std::memcpy(rom + kRomOemStringOffset, card.oem_string.data(), oem_length);

  // The list as given, word by word, as far as the ROM range reaches.
  const size_t max_words = (kRomBytes - kRomModeListOffset) / 2;
  const size_t words = std::min(card.mode_list.size(), max_words);
  for (size_t i = 0; i < words; ++i) {
    rom[kRomModeListOffset + 2 * i] = static_cast<uint8_t>(card.mode_list[i]);
    rom[kRomModeListOffset + 2 * i + 1] = static_cast<uint8_t>(card.mode_list[i] >> 8);
  }
}

}  // namespace pc
