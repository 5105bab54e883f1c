// A mode set clears video memory wherever a program can have written it:
// bytes in the card's last bank, in the overrun area behind it, and bytes
// kept over a keep-memory mode set all read 0 after the next clearing one.
#include <gtest/gtest.h>

#include "pc_video_test_support.h"

namespace {

using pc_video_test::Bios;
using pc_video_test::card_with_record;

constexpr uint32_t kMemory = 1u << 20;  // 1 MiB: sixteen 64 KB banks

// Mode 120h: 1024x768 packed, window A at A000h, writable, 64 KB, 64 KB granules.
pc::VbeRecord packed_record() {
  using namespace pc::mode_info;
  pc::VbeRecord r{};
  r[0] = 0x9B;  // mode attributes: supported, colour, graphics
  r[kWinAAttributes] = 0x07;
  pc::set_record_word(r, kWinGranularity, 64);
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
