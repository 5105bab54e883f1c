// What a display card reports and can do: the settings of a scenario, so that
// every edge case of the VBE records can be reached.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

using VbeRecord = std::array<uint8_t, 256>;

inline constexpr uint32_t kDefaultVideoMemory = 4u << 20;

struct Card {
  // No VBE at all (--adapter=vga): 4F00h leaves the controller record as it
  // was and every VBE call is refused.
  bool has_vbe = true;

  // The first four bytes that 4F00h writes (the VESA signature).
  std::array<uint8_t, 4> signature{'V', 'E', 'S', 'A'};
  uint16_t vbe_version = 0x0102;
  // The string that OEMStringPtr designates (in the ROM; at most 191 bytes).
  std::string oem_string = "Vistaro emulated VGA";
  // The controller's Capabilities field (0: fixed 6-bit DAC).
  uint32_t capabilities = 0;

  // The mode list as the BIOS lists it, exactly: a test may leave out the
  // 0FFFFh terminator. Where it lives: in the BIOS ROM at C000h, or inside the
  // controller record that 4F00h fills (from offset 22h on).
  std::vector<uint16_t> mode_list;
  enum class ListPlace { rom, controller_record } list_place = ListPlace::rom;
  // With ListPlace::rom, a list too long for the ROM runs to the ROM's end.

  // The record that 4F01h writes for each mode number; a mode without one is
  // refused (AX = 014Fh) and the program's record is left as it was.
  std::map<uint16_t, VbeRecord> mode_records;

  uint32_t video_memory_bytes = kDefaultVideoMemory;

  // How 4F05h (set) answers a window position: first taken modulo
  // 2^bank_position_bits (16: as given; DOSBox's S3 reads DL only, 8), then,
  // where the bank starts past video memory, either mapped to scratch whose
  // writes are dropped (accept) or refused with AX = 014Fh, the bank mapped
  // before staying mapped (refuse, as DOSBox's S3 does).
  uint8_t bank_position_bits = 16;
  enum class BankPastMemory { accept, refuse } bank_past_memory = BankPastMemory::accept;
};

// Offsets of the fields in the VBE records that the adapter and BIOS use.
namespace vbe_info {  // controller information, function 4F00h
inline constexpr int kSignature = 0, kVersion = 4, kOemStringPtr = 6, kCapabilities = 10, kVideoModePtr = 14,
                     kTotalMemory = 18, kListInRecord = 0x22;
}  // namespace vbe_info
namespace mode_info {  // mode information, function 4F01h
inline constexpr int kModeAttributes = 0, kWinAAttributes = 2, kWinBAttributes = 3, kWinGranularity = 4, kWinSize = 6,
                     kWinASegment = 8, kWinBSegment = 10, kWinFuncPtr = 12, kBytesPerScanLine = 16, kXResolution = 18,
                     kYResolution = 20, kXCharSize = 22, kYCharSize = 23, kNumberOfPlanes = 24, kBitsPerPixel = 25,
                     kNumberOfBanks = 26, kMemoryModel = 27, kBankSize = 28, kNumberOfImagePages = 29,
                     kRedMaskSize = 31, kRedFieldPosition = 32, kGreenMaskSize = 33, kGreenFieldPosition = 34,
                     kBlueMaskSize = 35, kBlueFieldPosition = 36;
}  // namespace mode_info

// Little-endian words of a record.
inline uint16_t record_word(const VbeRecord& record, int offset) {
  return static_cast<uint16_t>(record[offset] | (record[offset + 1] << 8));
}
inline void set_record_word(VbeRecord& record, int offset, uint16_t value) {
  record[offset] = static_cast<uint8_t>(value);
  record[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// The default card: mode list 100h-107h and 10Fh with their true attributes,
// fitted to `memory_bytes` of video memory (see fit_modes_to_memory).
Card default_vesa_card(uint32_t memory_bytes = kDefaultVideoMemory);
// A VGA without VBE.
Card vga_card();

// A 256-colour packed-pixel mode record (attributes 1Bh, window A read/write
// at A000h, the given window size and granularity in KB).
VbeRecord packed_mode_record(uint16_t width, uint16_t height, uint16_t bytes_per_line, uint16_t window_kb = 64,
                             uint16_t granularity_kb = 64);

// A size of video memory as users write it: 256K, 512K, 1M, 2M, 4M (any
// multiple of 64K from 64K to 16M; K and M in either case, KB and MB too).
std::optional<uint32_t> parse_memory_size(std::string_view text);

// Bytes of video memory that one screen of the mode takes: BytesPerScanLine
// x YResolution, times NumberOfPlanes for a planar layout (the scan line
// counts the bytes of one plane).
uint32_t mode_screen_bytes(const VbeRecord& record);

// As a VBE BIOS reports a mode that its memory cannot hold: the mode keeps
// its place in the list, but its record's attribute bit 0 (supported) is
// cleared; NumberOfImagePages becomes the further whole screens that fit.
// Attributes of modes that fit are left as they are.
void fit_modes_to_memory(Card& card);

}  // namespace pc
