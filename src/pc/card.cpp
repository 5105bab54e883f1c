/*
 * Builds the cards that the BIOS and adapter consult: a VESA card with a table of stock modes, a
 * plain VGA, and single packed-pixel records for custom cards. Each mode becomes a 256-byte record
 * laid out as function 4F01h hands it to a program. Records start out as if memory were unlimited;
 * a last pass over the finished card compares each one with the video memory and adjusts its
 * supported bit and page count. That pass reads the card's memory size and records, so both must
 * be in place first.
 */
#include "pc/card.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "pc/video_rom.h"

namespace pc {

namespace {

// Memory models of the mode records.
constexpr uint8_t kPlanar = 3, kPackedPixel = 4, kDirectColor = 6;
// Supported, extended information, colour, graphics.
constexpr uint16_t kGraphicsModeAttributes = 0x1B;
// Window exists, readable, writable.
constexpr uint8_t kWindowReadWrite = 0x07;

// Filled by position, so the field order matters to the mode table. For planar modes
// bytes_per_line counts one plane: 800 pixels at 8 per byte give 100.
struct ModeShape {
  uint16_t width, height, bytes_per_line;
  uint8_t planes, bits_per_pixel, memory_model;
  uint8_t char_height;
};

VbeRecord make_record(const ModeShape& shape, uint16_t window_kb, uint16_t granularity_kb, uint8_t image_pages) {
  using namespace mode_info;
  // Zeroed first, so that every field not set below reads as 0.
  VbeRecord r{};
  set_record_word(r, kModeAttributes, kGraphicsModeAttributes);
  r[kWinAAttributes] = kWindowReadWrite;
  // With bit 0 clear the adapter treats window B as absent, and 4F05h for it fails.
  r[kWinBAttributes] = 0;
  set_record_word(r, kWinGranularity, granularity_kb);
  set_record_word(r, kWinSize, window_kb);
  set_record_word(r, kWinASegment, 0xA000);
  set_record_word(r, kWinBSegment, 0);
  set_record_word(r, kWinFuncPtr, kRomWindowFunctionOffset);
  set_record_word(r, kWinFuncPtr + 2, kVideoRomSegment);
  set_record_word(r, kBytesPerScanLine, shape.bytes_per_line);
  set_record_word(r, kXResolution, shape.width);
  set_record_word(r, kYResolution, shape.height);
  r[kXCharSize] = 8;
  r[kYCharSize] = shape.char_height;
  r[kNumberOfPlanes] = shape.planes;
  r[kBitsPerPixel] = shape.bits_per_pixel;
  r[kNumberOfBanks] = 1;
  r[kMemoryModel] = shape.memory_model;
  r[kBankSize] = 0;
  r[kNumberOfImagePages] = image_pages;
  if (shape.memory_model == kDirectColor) {  // 8:8:8, blue in the low byte
    r[kRedMaskSize] = 8;
    r[kRedFieldPosition] = 16;
    r[kGreenMaskSize] = 8;
    r[kGreenFieldPosition] = 8;
    r[kBlueMaskSize] = 8;
    r[kBlueFieldPosition] = 0;
  }
  return r;
}

}  // namespace

Card default_vesa_card(uint32_t memory_bytes) {
  struct Mode {
    uint16_t number;
    ModeShape shape;
  };
  // number   width height bytes/line planes bits model         char height
  static constexpr Mode kModes[] = {
      {0x100, {640, 400, 640, 1, 8, kPackedPixel, 16}},    {0x101, {640, 480, 640, 1, 8, kPackedPixel, 16}},
      {0x102, {800, 600, 100, 4, 4, kPlanar, 16}},         {0x103, {800, 600, 800, 1, 8, kPackedPixel, 16}},
      {0x104, {1024, 768, 128, 4, 4, kPlanar, 16}},        {0x105, {1024, 768, 1024, 1, 8, kPackedPixel, 16}},
      {0x107, {1280, 1024, 1280, 1, 8, kPackedPixel, 16}}, {0x10F, {320, 200, 960, 1, 24, kDirectColor, 8}},
  };
  Card card;
  card.video_memory_bytes = memory_bytes;
  for (const Mode& mode : kModes) {
    card.mode_list.push_back(mode.number);
    card.mode_records[mode.number] = make_record(mode.shape, 64, 64, 0);
  }
  // The terminator goes last and has no mode record.
  card.mode_list.push_back(0xFFFF);
  fit_modes_to_memory(card);
  return card;
}

Card vga_card() {
  Card card;
  card.has_vbe = false;
  return card;
}

VbeRecord packed_mode_record(uint16_t width, uint16_t height, uint16_t bytes_per_line, uint16_t window_kb,
                             uint16_t granularity_kb) {
  // The page count stays 0 until the card holding the record goes through fit_modes_to_memory.
  return make_record({width, height, bytes_per_line, 1, 8, kPackedPixel, 16}, window_kb, granularity_kb, 0);
}

std::optional<uint32_t> parse_memory_size(std::string_view text) {
  uint32_t number = 0;
  const char* end = text.data() + text.size();
  const auto [unit, ec] = std::from_chars(text.data(), end, number);
  if (ec != std::errc() || unit == text.data()) return std::nullopt;
  // The unit is required: "4M" leaves "M" here, while a bare "4096" leaves nothing and is refused
  // below.
  std::string suffix(unit, end);
  for (char& c : suffix) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // 64 bits, so that a large number shifted by 20 cannot wrap into the accepted range.
  uint64_t bytes = 0;
  if (suffix == "K" || suffix == "KB")
    bytes = uint64_t{number} << 10;
  else if (suffix == "M" || suffix == "MB")
    bytes = uint64_t{number} << 20;
  else
    return std::nullopt;
  if (bytes < 65536 || bytes > (16u << 20) || bytes % 65536 != 0) return std::nullopt;
  return static_cast<uint32_t>(bytes);
}

uint32_t mode_screen_bytes(const VbeRecord& record) {
  using namespace mode_info;
  const uint32_t planes = record[kNumberOfPlanes] > 1 ? record[kNumberOfPlanes] : 1;
  return uint32_t{record_word(record, kBytesPerScanLine)} * record_word(record, kYResolution) * planes;
}

void fit_modes_to_memory(Card& card) {
  using namespace mode_info;
  for (auto& [number, record] : card.mode_records) {
    const uint32_t screen = mode_screen_bytes(record);
    // A record with no lines or no bytes per line would divide by zero; it gets 0 pages and keeps
    // its supported bit.
    const uint32_t screens = screen == 0 ? 0 : card.video_memory_bytes / screen;
    // The bit is only ever cleared, so fitting the same card again with more memory does not bring
    // a mode back. With 1 MB, mode 107h needs 1,310,720 bytes and its attributes go from 1Bh to
    // 1Ah.
    if (screen > card.video_memory_bytes) record[kModeAttributes] &= 0xFE;
    // The screen on show is not counted: in 4 MB mode 105h (786,432 bytes) fits 5 times, giving 4.
    // The cap at 255 keeps the count within its one-byte field.
    record[kNumberOfImagePages] = static_cast<uint8_t>(std::min<uint32_t>(screens == 0 ? 0 : screens - 1, 255));
  }
}

}  // namespace pc
