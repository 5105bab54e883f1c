// What a display card reports and can do: the settings of a scenario, so that
// every edge case of the VBE records can be reached.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace pc {

using VbeRecord = std::array<uint8_t, 256>;

struct Card {
  // No VBE at all (--adapter=vga): 4F00h leaves the controller record as it
  // was and every VBE call is refused.
  bool has_vbe = true;

  // The first four bytes that 4F00h writes (the VESA signature).
  std::array<uint8_t, 4> signature{'V', 'E', 'S', 'A'};
  uint16_t vbe_version = 0x0102;

  // The mode list as the BIOS lists it, exactly: a test may leave out the
  // 0FFFFh terminator. Where it lives: in the BIOS ROM at C000h, or inside the
  // controller record that 4F00h fills (from offset 22h on).
  std::vector<uint16_t> mode_list;
  enum class ListPlace { rom, controller_record } list_place = ListPlace::rom;
  // With ListPlace::rom, a list too long for the ROM runs to the ROM's end.

  // The record that 4F01h writes for each mode number; a mode without one is
  // refused (AX = 014Fh) and the program's record is left as it was.
  std::map<uint16_t, VbeRecord> mode_records;

  uint32_t video_memory_bytes = 4u << 20;
};

// The default card: mode list 100h-107h and 10Fh with their true attributes.
Card default_vesa_card();
// A VGA without VBE.
Card vga_card();

// A 256-colour packed-pixel mode record (attributes 1Bh, window A read/write
// at A000h, the given window size and granularity in KB).
VbeRecord packed_mode_record(uint16_t width, uint16_t height, uint16_t bytes_per_line,
                             uint16_t window_kb = 64, uint16_t granularity_kb = 64);

}  // namespace pc
