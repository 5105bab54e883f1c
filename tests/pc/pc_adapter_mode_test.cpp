// Mode sets through interrupt 10h: the default DAC palette, the palette
// registers, cleared memory and the geometry of each mode.
#include <gtest/gtest.h>

#include <cstring>

#include "support/pc_video_test_support.h"

namespace {

using pc_video_test::Bios;

// Puts a fresh Bios in each test through video calls, then checks what the adapter reports: mode
// number, geometry, colours and memory bytes. The clearing and keep-memory tests first run
// disturb, which plants marker bytes in two banks, then set a mode and look for those bytes with
// vram. Colour checks share expect_default_palette, which walks the sample entries in
// kDefaultPalette. Other tests compare the state around a call, so that a refused call is seen to
// change nothing and an accepted one to reach the host count or the generation number.
struct DacEntry {
  int index;
  uint8_t r, g, b;
};

// Entries of the IBM VGA default 256-colour table, written out from the
// hardware's table (CGA colours, grey ramp, the nine blocks of 24 hues).
const DacEntry kDefaultPalette[] = {
    {0, 0x00, 0x00, 0x00},   {1, 0x00, 0x00, 0x2A},   {2, 0x00, 0x2A, 0x00},   {3, 0x00, 0x2A, 0x2A},
    {4, 0x2A, 0x00, 0x00},   {5, 0x2A, 0x00, 0x2A},   {6, 0x2A, 0x15, 0x00},   {7, 0x2A, 0x2A, 0x2A},
    {8, 0x15, 0x15, 0x15},   {9, 0x15, 0x15, 0x3F},   {10, 0x15, 0x3F, 0x15},  {11, 0x15, 0x3F, 0x3F},
    {12, 0x3F, 0x15, 0x15},  {13, 0x3F, 0x15, 0x3F},  {14, 0x3F, 0x3F, 0x15},  {15, 0x3F, 0x3F, 0x3F},
    {16, 0x00, 0x00, 0x00},  {17, 0x05, 0x05, 0x05},  {20, 0x0E, 0x0E, 0x0E},  {23, 0x18, 0x18, 0x18},
    {24, 0x1C, 0x1C, 0x1C},  {28, 0x2D, 0x2D, 0x2D},  {30, 0x38, 0x38, 0x38},  {31, 0x3F, 0x3F, 0x3F},
    {32, 0x00, 0x00, 0x3F},  {33, 0x10, 0x00, 0x3F},  {35, 0x2F, 0x00, 0x3F},  {36, 0x3F, 0x00, 0x3F},
    {37, 0x3F, 0x00, 0x2F},  {40, 0x3F, 0x00, 0x00},  {42, 0x3F, 0x1F, 0x00},  {44, 0x3F, 0x3F, 0x00},
    {46, 0x1F, 0x3F, 0x00},  {48, 0x00, 0x3F, 0x00},  {50, 0x00, 0x3F, 0x1F},  {52, 0x00, 0x3F, 0x3F},
    {54, 0x00, 0x1F, 0x3F},  {55, 0x00, 0x10, 0x3F},  {56, 0x1F, 0x1F, 0x3F},  {57, 0x27, 0x1F, 0x3F},
    {68, 0x3F, 0x3F, 0x1F},  {79, 0x1F, 0x27, 0x3F},  {80, 0x2D, 0x2D, 0x3F},  {81, 0x31, 0x2D, 0x3F},
    {90, 0x3F, 0x36, 0x2D},  {103, 0x2D, 0x31, 0x3F}, {104, 0x00, 0x00, 0x1C}, {105, 0x07, 0x00, 0x1C},
    {116, 0x1C, 0x1C, 0x00}, {128, 0x0E, 0x0E, 0x1C}, {131, 0x18, 0x0E, 0x1C}, {152, 0x14, 0x14, 0x1C},
    {164, 0x1C, 0x1C, 0x14}, {176, 0x00, 0x00, 0x10}, {177, 0x04, 0x00, 0x10}, {188, 0x10, 0x10, 0x00},
    {200, 0x08, 0x08, 0x10}, {212, 0x10, 0x10, 0x08}, {224, 0x0B, 0x0B, 0x10}, {227, 0x0F, 0x0B, 0x10},
    {236, 0x10, 0x10, 0x0B}, {247, 0x0B, 0x0C, 0x10}, {248, 0x00, 0x00, 0x00}, {255, 0x00, 0x00, 0x00},
};

// Components are 6-bit values, 0 to 3Fh. EXPECT rather than ASSERT lets one run report every entry
// that differs.
void expect_default_palette(const pc::Adapter& adapter) {
  for (const DacEntry& e : kDefaultPalette) {
    const auto& got = adapter.dac()[e.index];
    EXPECT_EQ(got[0], e.r) << "red of entry " << e.index;
    EXPECT_EQ(got[1], e.g) << "green of entry " << e.index;
    EXPECT_EQ(got[2], e.b) << "blue of entry " << e.index;
  }
  // Register i must hold i, so each of the 16 registers selects the DAC entry of its own number.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(adapter.palette_registers()[i], i) << "palette register " << i;
}

// Leaves the DAC, the palette registers and video memory far from a fresh
// mode: every DAC entry 3Fh, register 3 = 3Fh, bytes written in two banks.
void disturb(Bios& bios) {
  uint8_t table[256 * 3];
  std::memset(table, 0x3F, sizeof table);
  // Function 1012h reads its table from ES:DX, so the 768 bytes must lie in the emulated program's
  // memory, not in this local array.
  std::memcpy(program_data(0), table, sizeof table);
  bios.call(0x1012, 0, 256, 0, pc::kProgramDataSegment, 0);
  // BL = 03h is the register and BH = 3Fh its new value.
  bios.call(0x1000, 0x3F03);
  bios.set_vbe_mode(0x101);
  bios.set_window(0, 0);
  window_span(0xA000)[5] = 0x77;
  // With 64 KB granules, bank 1 offset 5 is byte 65536 + 5 of video memory, so a clear limited to
  // the first bank would miss it.
  bios.set_window(0, 1);
  window_span(0xA000)[5] = 0x78;
}

// No mode is set here: this is the state right after construction.
TEST(AdapterModeSet, StartsInTextModeWithTheDefaultPalette) {
  Bios bios;
  EXPECT_FALSE(bios.adapter().graphics());
  EXPECT_EQ(bios.adapter().mode(), 3);
  expect_default_palette(bios.adapter());
}

TEST(AdapterModeSet, Mode13hLoadsTheDefaultPaletteAndClearsMemory) {
  Bios bios;
  disturb(bios);
  // Proves the marker is there before the mode set; otherwise the all-zero check below could pass
  // without anything having been cleared.
  ASSERT_EQ(bios.vram(65536 + 5), 0x78);
  bios.set_mode(0x13);
  const pc::Adapter& a = bios.adapter();
  EXPECT_TRUE(a.graphics());
  EXPECT_EQ(a.mode(), 0x13);
  EXPECT_EQ(a.width(), 320);
  EXPECT_EQ(a.height(), 200);
  EXPECT_EQ(a.bytes_per_line(), 320);
  expect_default_palette(a);
  EXPECT_TRUE(bios.vram_all_zero());
}

TEST(AdapterModeSet, VbeModeSetLoadsTheDefaultPaletteAndClearsMemory) {
  Bios bios;
  disturb(bios);
  const REGS out = bios.set_vbe_mode(0x105);
  EXPECT_EQ(out.x.ax, 0x004F);
  expect_default_palette(bios.adapter());
  EXPECT_TRUE(bios.vram_all_zero());
}

// The flag bit is not part of the mode number the adapter reports, and it spares only memory: the
// default palette is still expected afterwards.
TEST(AdapterModeSet, KeepMemoryBitKeepsVideoMemory) {
  Bios bios;
  disturb(bios);
  bios.set_mode(0x93);  // 13h with bit 7
  EXPECT_EQ(bios.adapter().mode(), 0x13);
  EXPECT_EQ(bios.vram(5), 0x77);
  EXPECT_EQ(bios.vram(65536 + 5), 0x78);
  expect_default_palette(bios.adapter());

  // VBE mode numbers need more than 8 bits, so their flag is bit 15. The bank 1 marker has now
  // outlived two mode sets.
  bios.set_vbe_mode(0x8101);  // 101h with bit 15
  EXPECT_EQ(bios.adapter().mode(), 0x101);
  EXPECT_EQ(bios.vram(65536 + 5), 0x78);
}

TEST(AdapterModeSet, TextModeIs80By25) {
  Bios bios;
  // Leaves text mode first, since a new Bios already starts in mode 3.
  bios.set_mode(0x13);
  bios.set_mode(0x03);
  const pc::Adapter& a = bios.adapter();
  EXPECT_FALSE(a.graphics());
  EXPECT_EQ(a.mode(), 3);
  EXPECT_EQ(a.width(), 80);
  EXPECT_EQ(a.height(), 25);
  // The visible screen holds one character per cell, 2,000 in all, without the attribute bytes.
  EXPECT_EQ(a.visible_screen(), std::vector<uint8_t>(80 * 25, ' '));
}

TEST(AdapterModeSet, DefaultCardModesHaveTheirGeometry) {
  struct Case {
    uint16_t mode, width, height, bytes_per_line;
    // Width to height of one pixel when the picture fills a 4:3 screen, that is 4 x height : 3 x
    // width in lowest terms. For 1280x1024 this is 4096:3840 = 16:15, for 320x200 it is 800:960 =
    // 5:6.
    uint32_t aspect_x, aspect_y;
  };
  const Case cases[] = {
      {0x100, 640, 400, 640, 5, 6},   {0x101, 640, 480, 640, 1, 1},      {0x103, 800, 600, 800, 1, 1},
      {0x105, 1024, 768, 1024, 1, 1}, {0x107, 1280, 1024, 1280, 16, 15}, {0x10F, 320, 200, 960, 5, 6},
  };
  // One Bios serves all cases, so each mode set must replace the geometry of the mode before it.
  Bios bios;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << std::hex << c.mode);
    const REGS out = bios.set_vbe_mode(c.mode);
    const pc::Adapter& a = bios.adapter();
    EXPECT_EQ(out.x.ax, 0x004F);
    EXPECT_TRUE(a.graphics());
    EXPECT_EQ(a.mode(), c.mode);
    EXPECT_EQ(a.width(), c.width);
    EXPECT_EQ(a.height(), c.height);
    EXPECT_EQ(a.bytes_per_line(), c.bytes_per_line);
    uint32_t x = 0, y = 0;
    a.pixel_aspect(&x, &y);
    EXPECT_EQ(x, c.aspect_x);
    EXPECT_EQ(y, c.aspect_y);
  }
  bios.set_mode(0x13);
  uint32_t x = 0, y = 0;
  bios.adapter().pixel_aspect(&x, &y);
  EXPECT_EQ(x, 5u);
  EXPECT_EQ(y, 6u);
}

TEST(AdapterModeSet, VbeModeWithoutRecordIsRefused) {
  Bios bios;
  bios.set_mode(0x13);
  // The default card has no record for 106h. AL = 4Fh says the function is supported, AH = 01h
  // that it failed.
  const REGS out = bios.set_vbe_mode(0x106);
  EXPECT_EQ(out.x.ax, 0x014F);
  EXPECT_EQ(bios.adapter().mode(), 0x13);
}

TEST(AdapterModeSet, UnknownBiosModeIsLoggedUnhandledAndChangesNothing) {
  Bios bios;
  bios.set_mode(0x13);
  const uint64_t before = bios.adapter().generation();
  const REGS out = bios.set_mode(0x12);
  // AX comes back as it was passed: AH = 00h, AL = 12h.
  EXPECT_EQ(out.x.ax, 0x0012);
  EXPECT_EQ(bios.adapter().mode(), 0x13);
  EXPECT_EQ(bios.adapter().generation(), before);
  // Must stop the test when the log is empty, because back() on an empty container is undefined.
  ASSERT_FALSE(bios.machine.call_log().empty());
  EXPECT_EQ(bios.machine.call_log().back().detail, "unhandled");
}

TEST(AdapterModeSet, ModeSetsTellTheHost) {
  Bios bios;
  bios.set_mode(0x13);
  bios.set_vbe_mode(0x101);
  bios.set_vbe_mode(0x106);  // refused
  bios.set_mode(0x03);
  // Four calls, one refused, give three notices; the initial text mode is not counted.
  EXPECT_EQ(bios.host.mode_changes, 3);
}

TEST(AdapterModeSet, GenerationChangesWithEveryCallThatChangesThePicture) {
  Bios bios;
  // One DAC entry takes three bytes, which the DAC block step below reads from offset 0 of the
  // program data segment.
  std::memset(program_data(0), 0x11, 3);
  struct Step {
    const char* what;
    uint16_t ax, bx, cx, dx, es;
  };
  // Order matters: the window call needs the VBE mode set before it, as mode 13h refuses bank
  // switching. The values differ from the defaults too: register 2 gets 1, and DAC entry 4 gets
  // 11h in each component instead of 2Ah, 0, 0.
  const Step steps[] = {
      {"mode 13h", 0x0013, 0, 0, 0, 0},
      {"DAC block", 0x1012, 4, 1, 0, pc::kProgramDataSegment},
      {"palette register", 0x1000, 0x0102, 0, 0, 0},
      {"VBE mode", 0x4F02, 0x101, 0, 0, 0},
      {"window", 0x4F05, 0, 0, 3, 0},
      {"text mode", 0x0003, 0, 0, 0, 0},
  };
  for (const Step& s : steps) {
    // Read afresh for each step, so an earlier change cannot hide a step that leaves the number
    // alone.
    const uint64_t before = bios.adapter().generation();
    bios.call(s.ax, s.bx, s.cx, s.dx, s.es);
    EXPECT_NE(bios.adapter().generation(), before) << s.what;
  }
}

}  // namespace
