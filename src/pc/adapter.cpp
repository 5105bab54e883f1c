/*
 * Models a PC graphics card in memory: its current mode, palette, windows into video memory and
 * the picture they produce. A mode set goes through reset_for_mode, which only records which pages
 * must be zeroed; settle_pages zeroes them later. Code that touches vram_ directly therefore has
 * to settle the range first, as the text fill and the screen readers do. CPU addresses become
 * pointers through the windows that the mode set laid out, and the finished picture is read by row
 * or as a whole.
 */
#include "pc/adapter.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "pc/video_rom.h"

namespace pc {

namespace {

constexpr uint32_t kWindowSpan = 65536;
constexpr uint32_t kMaxScreenPixels = 4096u * 4096u;

constexpr uint16_t kTextSegment = 0xB800;
constexpr uint32_t kTextBufferBytes = 32768;
constexpr uint16_t kTextColumns = 80, kTextRows = 25;

using Dac = std::array<std::array<uint8_t, 3>, 256>;

// One block of 24 hues of the default table, from five component levels
// (lowest to highest): blue to magenta to red to yellow to green to cyan and
// back towards blue, each leg in four steps.
void fill_hue_block(Dac& dac, int first, const uint8_t (&level)[5]) {
  for (int i = 0; i < 24; ++i) {
    const int leg = i / 4, step = i % 4;
    // step stops at 3, so a leg ends one step short of its target and the next leg supplies it:
    // leg 0 ends at {level[3], lo, hi} and leg 1 opens with {hi, lo, hi}. No corner colour appears
    // twice.
    const uint8_t up = level[step], down = level[4 - step], lo = level[0], hi = level[4];
    std::array<uint8_t, 3> rgb{};
    switch (leg) {
      case 0: rgb = {up, lo, hi}; break;     // blue -> magenta: red rises
      case 1: rgb = {hi, lo, down}; break;   // magenta -> red: blue falls
      case 2: rgb = {hi, up, lo}; break;     // red -> yellow: green rises
      case 3: rgb = {down, hi, lo}; break;   // yellow -> green: red falls
      case 4: rgb = {lo, hi, up}; break;     // green -> cyan: blue rises
      default: rgb = {lo, down, hi}; break;  // cyan -> blue: green falls
    }
    dac[first + i] = rgb;
  }
}

Dac build_default_palette() {
  Dac dac{};
  // 0-15: the CGA/EGA colours.
  static constexpr uint8_t kCga[16][3] = {
      {0x00, 0x00, 0x00}, {0x00, 0x00, 0x2A}, {0x00, 0x2A, 0x00}, {0x00, 0x2A, 0x2A},
      {0x2A, 0x00, 0x00}, {0x2A, 0x00, 0x2A}, {0x2A, 0x15, 0x00}, {0x2A, 0x2A, 0x2A},
      {0x15, 0x15, 0x15}, {0x15, 0x15, 0x3F}, {0x15, 0x3F, 0x15}, {0x15, 0x3F, 0x3F},
      {0x3F, 0x15, 0x15}, {0x3F, 0x15, 0x3F}, {0x3F, 0x3F, 0x15}, {0x3F, 0x3F, 0x3F},
  };
  for (int i = 0; i < 16; ++i) dac[i] = {kCga[i][0], kCga[i][1], kCga[i][2]};
  // 16-31: grey levels.
  static constexpr uint8_t kGrey[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                        0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
  for (int i = 0; i < 16; ++i) dac[16 + i] = {kGrey[i], kGrey[i], kGrey[i]};
  // 32-247: three intensities, each at high, medium and low saturation.
  static constexpr uint8_t kLevels[9][5] = {
      {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F}, {0x2D, 0x31, 0x36, 0x3A, 0x3F},
      {0x00, 0x07, 0x0E, 0x15, 0x1C}, {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
      {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10}, {0x0B, 0x0C, 0x0D, 0x0F, 0x10},
  };
  // Nine blocks of 24 fill 216 entries; the last starts at 224 and ends at 247.
  for (int b = 0; b < 9; ++b) fill_hue_block(dac, 32 + 24 * b, kLevels[b]);
  // 248-255 stay black.
  return dac;
}

// Applied to VBE windows only. The text segment 0xB800 lies outside this range, and set_bios_mode
// assigns it without this test.
bool segment_in_video_range(uint16_t segment) { return segment >= 0xA000 && segment <= 0xB000; }

}  // namespace

const Dac& default_vga_palette() {
  static const Dac table = build_default_palette();
  return table;
}

// vram_ exceeds the card's memory by the largest window extent, so a window starting inside that
// memory stays within the buffer. Members are initialised in declaration order, so vram_ must be
// declared after card_ and before owed_clear_. The body reads card_ because the parameter has been
// moved from.
Adapter::Adapter(Card card)
    : card_(std::move(card)),
      vram_(size_t{card_.video_memory_bytes} + kWindowSpan),
      owed_clear_((vram_.size() + kPageBytes - 1) / kPageBytes, 0) {
  write_video_rom(card_);
  set_bios_mode(3);
}

// With keep_memory, dirty_end_ stays as it was, so a later clearing reset still covers the bytes
// kept now.
void Adapter::reset_for_mode(bool keep_memory) {
  dac_ = default_vga_palette();
  for (uint8_t i = 0; i < 16; ++i) palette_[i] = i;
  if (!keep_memory) {
    // Every page below dirty_end_ owes its clear; those above are zero.
    const size_t pages = (dirty_end_ + kPageBytes - 1) / kPageBytes;
    for (size_t p = 0; p < pages; ++p) {
      // Adds 1 only for a page not already owing, which keeps owed_pages_ equal to the number of
      // set flags.
      owed_pages_ += 1u - owed_clear_[p];
      owed_clear_[p] = 1;
    }
    // The flags outlast this, so a second mode set before any access still leaves those pages to
    // be zeroed.
    dirty_end_ = 0;
  }
  windows_ = {};
  span_ = nullptr;
  ++generation_;
}

bool Adapter::set_bios_mode(uint8_t mode, bool keep_memory) {
  // Refused before anything changes, so the current mode survives a failed call.
  if (mode != 0x03 && mode != 0x13) return false;
  reset_for_mode(keep_memory);
  vbe_ = false;
  mode_ = mode;
  Window& w = windows_[0];
  w.enabled = w.writable = true;
  w.granularity_bytes = 0;
  w.position = 0;
  if (mode == 0x13) {
    graphics_ = true;
    width_ = 320;
    height_ = 200;
    bytes_per_line_ = 320;
    w.segment = 0xA000;
    w.extent_bytes = kWindowSpan;
  } else {
    graphics_ = false;
    width_ = kTextColumns;
    height_ = kTextRows;
    bytes_per_line_ = 2 * kTextColumns;
    w.segment = kTextSegment;
    w.extent_bytes = kTextBufferBytes;
    if (!keep_memory) {
      // Settling must come before the fill, or a later settle_pages would zero the cells written
      // here. The range is 2 * 80 * 25 = 4,000 bytes: a character and an attribute per cell.
      settle(0, 2u * kTextColumns * kTextRows);
      mark_dirty(2u * kTextColumns * kTextRows);
      for (uint32_t cell = 0; cell < uint32_t{kTextColumns} * kTextRows; ++cell) {
        vram_[2 * cell] = ' ';
        vram_[2 * cell + 1] = 0x07;
      }
    }
  }
  black_row_.assign(width_, 0);
  return true;
}

bool Adapter::set_vbe_mode(uint16_t mode, bool keep_memory) {
  const auto found = card_.mode_records.find(mode);
  if (found == card_.mode_records.end()) return false;
  const VbeRecord& r = found->second;
  using namespace mode_info;
  const uint16_t width = record_word(r, kXResolution);
  const uint16_t height = record_word(r, kYResolution);
  // Two 16-bit factors cannot overflow 32 bits. Both refusals stand above reset_for_mode, so a
  // rejected mode leaves the state alone.
  const uint32_t pixels = uint32_t{width} * height;
  if (pixels == 0 || pixels > kMaxScreenPixels) return false;

  reset_for_mode(keep_memory);
  vbe_ = true;
  graphics_ = true;
  mode_ = mode;
  width_ = width;
  height_ = height;
  bytes_per_line_ = record_word(r, kBytesPerScanLine);
  const uint16_t size_kb = record_word(r, kWinSize);
  // A size of 32 gives 32,768 bytes; 0 or anything above 64 gives the full 65,536.
  const uint32_t extent = (size_kb == 0 || size_kb > 64) ? kWindowSpan : uint32_t{size_kb} * 1024;
  const uint32_t granularity = uint32_t{record_word(r, kWinGranularity)} * 1024;
  const uint8_t attributes[2] = {r[kWinAAttributes], r[kWinBAttributes]};
  const uint16_t segments[2] = {record_word(r, kWinASegment), record_word(r, kWinBSegment)};
  for (int i = 0; i < 2; ++i) {
    Window& w = windows_[i];
    w.enabled = (attributes[i] & 0x01) != 0 && segment_in_video_range(segments[i]);
    w.writable = (attributes[i] & 0x04) != 0;
    w.segment = segments[i];
    w.extent_bytes = extent;
    w.granularity_bytes = granularity;
    w.position = 0;
  }
  black_row_.assign(width_, 0);
  return true;
}

bool Adapter::get_window(uint8_t window, uint16_t* position) const {
  // The index is checked before windows_ is read, and on failure *position is left unwritten.
  if (!vbe_ || window > 1 || !windows_[window].enabled) return false;
  *position = windows_[window].position;
  return true;
}

void Adapter::set_dac(uint8_t first, const uint8_t* rgb, uint16_t count) {
  // Entries past 255 are dropped, not wrapped: first 250 with count 10 writes 6 entries, 18 bytes.
  const uint32_t bytes = 3u * std::min<uint16_t>(count, static_cast<uint16_t>(256 - first));
  static_assert(sizeof(dac_) == 256 * 3, "the entries lie one after another, 3 bytes each");
  uint8_t* to = dac_[first].data();
  uint32_t i = 0;
  using Sixteen = uint8_t __attribute__((vector_size(16)));
  for (; i + 64 <= bytes; i += 64) {  // 64 components a step
    Sixteen a, b, c, d;
    std::memcpy(&a, rgb + i, 16);
    std::memcpy(&b, rgb + i + 16, 16);
    std::memcpy(&c, rgb + i + 32, 16);
    std::memcpy(&d, rgb + i + 48, 16);
    a &= 0x3F;
    b &= 0x3F;
    c &= 0x3F;
    d &= 0x3F;
    std::memcpy(to + i, &a, 16);
    std::memcpy(to + i + 16, &b, 16);
    std::memcpy(to + i + 32, &c, 16);
    std::memcpy(to + i + 48, &d, 16);
  }
  // Takes what is left below 64 bytes. A full table of 768 bytes is exactly 12 vector steps and
  // leaves nothing.
  for (; i < bytes; ++i) to[i] = rgb[i] & 0x3F;
  ++generation_;
}

void Adapter::pixel_aspect(uint32_t* x, uint32_t* y) const {
  *x = 1;
  *y = 1;
  if (!graphics_ || width_ == 0 || height_ == 0) return;
  // width_ pixels of w across 4 units and height_ of h down 3: w:h = 4 height : 3 width.
  const uint32_t across = 4u * height_, down = 3u * width_;
  const uint32_t common = std::gcd(across, down);
  *x = across / common;
  *y = down / common;
}

uint8_t* Adapter::resolve_video(uint32_t linear) {
  const Window* chosen = nullptr;
  for (const Window& w : windows_) {
    const uint32_t base = uint32_t{w.segment} << 4;
    // Testing linear < base first keeps the subtraction from wrapping below zero.
    if (!w.enabled || linear < base || linear - base >= w.extent_bytes) continue;
    // Where two windows cover the address, the first wins unless it is read-only and the second is
    // writable.
    if (chosen == nullptr || (!chosen->writable && w.writable)) chosen = &w;
  }
  // An address in no enabled window still gets a usable pointer, into scratch_, so writes there
  // leave video memory unchanged.
  if (chosen == nullptr) return scratch_.data() + (linear & 0xFFFF);
  return window_memory(*chosen) + (linear - (uint32_t{chosen->segment} << 4));
}

void Adapter::settle_pages(uint64_t start, uint64_t end) const {
  // The start rounds down and the end rounds up to whole pages. Zeroing a whole page is right only
  // while nothing new has been written to it, hence the rule to settle before writing.
  const size_t last = static_cast<size_t>(std::min<uint64_t>((end + kPageBytes - 1) / kPageBytes, owed_clear_.size()));
  // Each stretch of owed pages in one clear.
  for (size_t p = static_cast<size_t>(start / kPageBytes); p < last;) {
    if (owed_clear_[p] == 0) {
      ++p;
      continue;
    }
    const size_t first = p;
    for (; p < last && owed_clear_[p] != 0; ++p) owed_clear_[p] = 0;
    owed_pages_ -= p - first;
    const size_t at = first * kPageBytes;
    // The buffer may end inside the last page, so the clear is cut at vram_.size().
    std::memset(vram_.data() + at, 0, std::min(p * kPageBytes, vram_.size()) - at);
  }
}

const uint8_t* Adapter::screen_row(uint16_t y) const {
  const uint64_t start = uint64_t{y} * bytes_per_line_;
  // A row that does not fit wholly in the card's own memory is shown black. black_row_ is refilled
  // at each mode set, so the pointer should not be kept across one.
  if (y >= height_ || start + width_ > card_.video_memory_bytes) return black_row_.data();
  settle(start, start + width_);
  return vram_.data() + start;
}

std::vector<uint8_t> Adapter::visible_screen() const {
  std::vector<uint8_t> screen;
  // The text branch reads vram_ directly, so pending clears must be done first.
  settle_all();
  if (!graphics_) {
    screen.resize(size_t{kTextColumns} * kTextRows);
    // Takes the even bytes, the characters, and leaves out the attributes: 2,000 bytes in all.
    for (size_t cell = 0; cell < screen.size(); ++cell) screen[cell] = vram_[2 * cell];
    return screen;
  }
  screen.resize(size_t{width_} * height_);
  for (uint16_t y = 0; y < height_; ++y) {
    // Rows are packed at width_ bytes, without the padding that bytes_per_line_ may add.
    std::memcpy(screen.data() + size_t{y} * width_, screen_row(y), width_);
  }
  return screen;
}

}  // namespace pc
