// Palette loading: a GIF colour table goes to the DAC as 6-bit values in one
// BIOS call, then the sixteen palette registers are set to themselves.
#include <gtest/gtest.h>

#include <vector>

#include "pc/heap.h"
#include "pc/memory.h"
#include "support/video_test_machine.h"
#include "viewer/driver/driver.h"
#include "viewer/video/video.h"

namespace {

using video_test::TestMachine;

// A colour table in the far heap, as the program's tables are.
uint8_t* far_table(const std::vector<uint8_t>& rgb) {
  // The block comes from the program's heap and is not freed here, so a test builds its
  // TestMachine first. The size must fit 16 bits; the largest table used, 256 entries, takes 768
  // bytes.
  auto* block = check_malloc(static_cast<uint16_t>(rgb.size()));
  for (size_t i = 0; i < rgb.size(); ++i) block[i] = rgb[i];
  return block;
}

TEST(Palette, ComponentsLoseTheirTwoLowBits) {
  TestMachine pc;
  set_video_mode(0x13);
  // 4 entries; the first seven components are the worked cases.
  const std::vector<uint8_t> rgb = {0, 3, 4, 128, 251, 252, 255, 1, 2, 64, 127, 200};
  // Each value is the component shifted right by two, rounding down: 3 becomes 0, 4 becomes 1, 251
  // becomes 62 and both 252 and 255 become 63.
  const std::vector<uint8_t> want = {0, 0, 1, 32, 62, 63, 63, 0, 0, 16, 31, 50};
  load_clut(far_table(rgb), 4);
  const auto& dac = pc.adapter().dac();
  // Three components make one register, so component 4 (251) is looked up as green of register 1.
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(dac[i / 3][i % 3], want[i]) << "component " << i;
}

TEST(Palette, OneBlockCallThenSixteenRegisterCallsInOrder) {
  for (uint16_t count : {2, 16, 256}) {
    TestMachine pc;
    set_video_mode(0x13);
    std::vector<uint8_t> rgb(count * 3u, 0x80);
    uint8_t* table = far_table(rgb);
    // Counted after the mode switch and the allocation, so that only the calls of load_clut fall
    // into the difference: one block call and sixteen register calls.
    const size_t before = pc.bios_calls().size();
    load_clut(table, count);
    const auto calls = pc.bios_calls();
    ASSERT_EQ(calls.size() - before, 17u) << count << " entries";
    const auto& block = calls[before];
    EXPECT_EQ(block.ax, 0x1012) << count << " entries";
    // BX is the first DAC register to load and CX the number of registers, not of bytes.
    EXPECT_EQ(block.bx, 0) << count << " entries";
    EXPECT_EQ(block.cx, count) << count << " entries";
    for (uint16_t n = 0; n < 16; ++n) {
      EXPECT_EQ(calls[before + 1 + n].ax, 0x1000) << "call " << n;
      // The multiplication puts n into both BL, the register, and BH, its value: n = 5 gives
      // 0505h.
      EXPECT_EQ(calls[before + 1 + n].bx, n * 0x0101) << "call " << n;
    }
    const auto& registers = pc.adapter().palette_registers();
    for (uint8_t n = 0; n < 16; ++n) EXPECT_EQ(registers[n], n);
  }
}

TEST(Palette, ATwoEntryTableLoadsOnlyRegistersZeroAndOne) {
  TestMachine pc;
  set_video_mode(0x13);
  // This has to be a copy, as a reference would show the registers after the load and the
  // comparison below would prove nothing.
  const auto before = pc.adapter().dac();
  load_clut(far_table({255, 0, 128, 4, 8, 12}), 2);
  const auto& dac = pc.adapter().dac();
  EXPECT_EQ(dac[0], (std::array<uint8_t, 3>{63, 0, 32}));
  EXPECT_EQ(dac[1], (std::array<uint8_t, 3>{1, 2, 3}));
  for (int i = 2; i < 256; ++i) EXPECT_EQ(dac[i], before[i]) << "register " << i;
}

TEST(Palette, AFullTableLoadsAllRegisters) {
  TestMachine pc;
  set_video_mode(0x13);
  std::vector<uint8_t> rgb(768);
  for (int i = 0; i < 256; ++i) {
    rgb[i * 3] = static_cast<uint8_t>(i);
    rgb[i * 3 + 1] = static_cast<uint8_t>(255 - i);
    // The three components run differently over the index, so swapped colours or shifted entries
    // show up.
    rgb[i * 3 + 2] = static_cast<uint8_t>(i ^ 0x5A);
  }
  load_clut(far_table(rgb), 256);
  const auto& dac = pc.adapter().dac();
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(dac[i][0], i / 4) << i;
    EXPECT_EQ(dac[i][1], (255 - i) / 4) << i;
    EXPECT_EQ(dac[i][2], (i ^ 0x5A) / 4) << i;
  }
}

TEST(Palette, TheCallersTableIsUnchangedAndTheDacBlockIsReleased) {
  TestMachine pc;
  set_video_mode(0x13);
  const std::vector<uint8_t> rgb = {0, 3, 4, 128, 251, 252, 255, 1, 2, 64, 127, 200};
  uint8_t* table = far_table(rgb);
  // The caller's table is already counted here, so an equal count afterwards means that load_clut
  // released whatever it allocated.
  const uint32_t blocks = pc.machine().heap().blocks_in_use();
  load_clut(table, 4);
  EXPECT_EQ(pc.machine().heap().blocks_in_use(), blocks);
  EXPECT_EQ(std::vector<uint8_t>(table, table + rgb.size()), rgb);
}

TEST(Palette, TheDacTableIsPassedAsARealModeAddressInTheHeap) {
  TestMachine pc;
  set_video_mode(0x13);
  uint8_t* table = far_table(std::vector<uint8_t>(6, 40));
  load_clut(table, 2);
  const auto calls = pc.bios_calls(0x1012);
  ASSERT_EQ(calls.size(), 1u);
  const uint32_t linear = pc::linear_address(calls[0].es, calls[0].dx);
  // The block must start past the program's data segment and below the end of conventional memory.
  EXPECT_GE(linear, pc::linear_address(pc::kProgramDataSegment, 0) + pc::kProgramDataBytes);
  EXPECT_LT(linear, pc::kConventionalEnd);
}

}  // namespace
