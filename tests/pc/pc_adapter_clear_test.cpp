// A mode set clears video memory wherever a program can have written it:
// bytes in the card's last bank, in the overrun area behind it, and bytes
// kept over a keep-memory mode set all read 0 after the next clearing one.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/pc_video_test_support.h"

namespace {

using pc_video_test::Bios;
using pc_video_test::card_with_record;

constexpr uint32_t kMemory = 1u << 20;  // 1 MiB: sixteen 64 KB banks

// Mode 120h: 1024x768 packed, window A at A000h, writable, 64 KB, 64 KB granules
// (or `granularity_kb`).
pc::VbeRecord packed_record(uint16_t granularity_kb = 64) {
  using namespace pc::mode_info;
  pc::VbeRecord r{};
  r[0] = 0x9B;  // mode attributes: supported, colour, graphics
  r[kWinAAttributes] = 0x07;
  pc::set_record_word(r, kWinGranularity, granularity_kb);
  pc::set_record_word(r, kWinSize, 64);
  pc::set_record_word(r, kWinASegment, 0xA000);
  pc::set_record_word(r, kBytesPerScanLine, 1024);
  pc::set_record_word(r, kXResolution, 1024);
  pc::set_record_word(r, kYResolution, 768);
  return r;
}

struct Case {
  const char* name;
  uint16_t bank;             // window position the bytes go through
  uint16_t offset;           // offset in the window
  bool keep_first;           // a keep-memory mode set in between
  uint32_t expected_linear;  // where the byte lands in video memory
};

// Bank 15 is the card's last 64 KB; offset FFFFh of it is its last byte.
const Case kCases[] = {
    {"first byte", 0, 0, false, 0},
    {"last byte of the card", 15, 0xFFFF, false, 15u * 65536 + 0xFFFF},
    {"middle bank through a kept mode set", 7, 0x1234, true, 7u * 65536 + 0x1234},
    {"last bank through a kept mode set", 15, 0x8000, true, 15u * 65536 + 0x8000},
};

TEST(AdapterClear, EveryWrittenByteReadsZeroAfterTheNextModeSet) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Bios bios(card_with_record(packed_record(), kMemory));
    ASSERT_EQ(bios.set_vbe_mode(0x120).x.ax, 0x004F);
    ASSERT_EQ(bios.set_window(0, c.bank).x.ax, 0x004F);
    window_span(0xA000)[c.offset] = 0xA5;
    *MK_FP(0xA000, static_cast<uint16_t>(c.offset ^ 1)) = 0x5A;
    ASSERT_EQ(bios.vram(c.expected_linear), 0xA5);
    ASSERT_EQ(bios.vram(c.expected_linear ^ 1), 0x5A);
    if (c.keep_first) {
      bios.set_vbe_mode(0x8120);
      ASSERT_EQ(bios.vram(c.expected_linear), 0xA5);  // kept
      bios.set_mode(0x93);                            // and kept again, in 13h
      ASSERT_EQ(bios.vram(c.expected_linear), 0xA5);
    }
    bios.set_mode(0x13);
    EXPECT_TRUE(bios.vram_all_zero());
  }
}

// The clear is made page by page as windows reach the pages, so the bytes
// written after the mode set must stay through later window moves, also to
// a bank that overlaps the first one, and the rest must read 0: through a
// screen row before any window reaches it, through the windows, and in the
// whole of video memory.
struct OwedCase {
  const char* name;
  uint16_t granularity_kb;
  uint16_t first_position, second_position;  // window positions, in granules
  uint16_t first_offset, second_offset;      // offsets in the window
  uint32_t first_linear, second_linear;      // where the bytes land
};

const OwedCase kOwedCases[] = {
    {"64 KB granules, two banks", 64, 3, 4, 0x0100, 0xFFFF, 3u * 65536 + 0x100, 4u * 65536 + 0xFFFF},
    // 4 KB granules: the second bank lies 4 KB into the first, so the byte
    // written first lies in both.
    {"4 KB granules, overlapping banks", 4, 40, 41, 0x1800, 0x0200, 40u * 4096 + 0x1800, 41u * 4096 + 0x200},
    {"4 KB granules, the same page through both", 4, 40, 41, 0x1FFF, 0x0F00, 40u * 4096 + 0x1FFF, 41u * 4096 + 0xF00},
};

TEST(AdapterClear, BytesWrittenAfterAModeSetStayAndEverythingElseReadsZero) {
  for (const OwedCase& c : kOwedCases) {
    SCOPED_TRACE(c.name);
    Bios bios(card_with_record(packed_record(c.granularity_kb), kMemory));
    ASSERT_EQ(bios.set_vbe_mode(0x120).x.ax, 0x004F);
    const uint32_t granule = uint32_t{c.granularity_kb} * 1024;
    for (uint32_t position = 0; position * granule < kMemory; position += 65536 / granule) {
      ASSERT_EQ(bios.set_window(0, static_cast<uint16_t>(position)).x.ax, 0x004F);
      std::fill_n(window_span(0xA000), 65536, uint8_t{0xA5});
    }
    ASSERT_EQ(bios.set_vbe_mode(0x120).x.ax, 0x004F);
    const uint8_t* row = bios.adapter().screen_row(700);  // 700 x 1024: a page no window has reached since
    for (uint32_t x = 0; x < 1024; ++x) ASSERT_EQ(row[x], 0) << x;

    ASSERT_EQ(bios.set_window(0, c.first_position).x.ax, 0x004F);
    window_span(0xA000)[c.first_offset] = 0x5A;
    ASSERT_EQ(bios.set_window(0, c.second_position).x.ax, 0x004F);
    *MK_FP(0xA000, c.second_offset) = 0x3C;
    ASSERT_EQ(bios.set_window(0, c.first_position).x.ax, 0x004F);
    EXPECT_EQ(window_span(0xA000)[c.first_offset], 0x5A);
    const auto& vram = bios.adapter().video_memory();
    for (uint32_t i = 0; i < vram.size(); ++i) {
      const uint8_t expected = i == c.first_linear ? 0x5A : i == c.second_linear ? 0x3C : 0;
      ASSERT_EQ(vram[i], expected) << i;
    }
  }
}

TEST(AdapterClear, TextModeSetAfterGraphicsLeavesOnlyTheBlankTextBuffer) {
  Bios bios(card_with_record(packed_record(), kMemory));
  bios.set_vbe_mode(0x120);
  bios.set_window(0, 9);
  window_span(0xA000)[100] = 0x11;
  bios.set_mode(0x03);
  const auto& vram = bios.adapter().video_memory();
  // 80x25 cells of a space (20h) in attribute 07h, then zeros.
  for (uint32_t i = 0; i < 4000; ++i) ASSERT_EQ(vram[i], (i % 2 == 0) ? 0x20 : 0x07) << i;
  for (size_t i = 4000; i < vram.size(); ++i) ASSERT_EQ(vram[i], 0) << i;
}

}  // namespace
