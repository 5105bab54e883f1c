// The choice of mode for a logical screen: exact size, else the smallest
// that holds it, else the largest; the current-mode settings it installs and
// the mode switch for every stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/video_test_machine.h"
#include "viewer/gif/gif.h"
#include "viewer/video/video.h"

namespace {

using video_test::TestMachine;

// One VESA row of a test table; set_table uses width for both the physical and the logical width,
// so these rows have no padding at the end of a line.
struct Size {
  uint16_t width, height, mode;
};

// A mode table as query_video leaves it: the built-in entry, then VESA modes.
void set_table(const std::vector<Size>& vesa) {
  // The numbers run physical width, logical width, height, colours, mode, segment, window number,
  // window size and granularity.
  ModeList[0] = VideoModeEntry{320, 320, 200, 256, 0x13, 0xA000, 0, 0, 0, InitVga8bitPacked, PlotVga8bitPacked};
  ModeCount = 1;
  for (const Size& s : vesa) {
    // Rows keep their order from index 1 on, which matters because the choice between equal sizes
    // depends on it.
    ModeList[ModeCount++] = VideoModeEntry{
        s.width, s.width, s.height, 256, s.mode, 0xA000, 0, 64, 64, InitVesa8bitPacked, PlotVesa8bitPacked};
  }
}

const std::vector<Size> kUsualTable = {
    {640, 400, 0x100}, {640, 480, 0x101}, {800, 600, 0x103}, {1024, 768, 0x105}, {1280, 1024, 0x107}};

// One logical screen against one table; only the mode number is checked, so entries that must be
// told apart need different numbers.
struct ChoiceCase {
  const char* what;
  std::vector<Size> table;  // after the built-in 320 x 200
  uint16_t width, height;
  uint16_t want_mode;
};

// An entry replaces the pick only if neither side is worse. With 2000x2000, 800x400 is wider than
// 640x480 but lower, so 0x101 stays although 800x400 has more pixels. For 700x400, neither 800x600
// nor 1024x480 fits inside the other, so the first one found stays. An equal size does replace the
// pick, except for an exact match, where the first one wins.
TEST(ModeChoice, TheLogicalScreenPicksTheModeByExactSizeThenSmallestThenLargest) {
  const ChoiceCase cases[] = {
      {"320x200: the built-in entry", kUsualTable, 320, 200, 0x13},
      {"320x200 also listed as VESA: still the built-in", {{320, 200, 0x150}, {640, 480, 0x101}}, 320, 200, 0x13},
      {"640x480: exact", kUsualTable, 640, 480, 0x101},
      {"500x300: smallest holding", kUsualTable, 500, 300, 0x100},
      {"500x300 with 640x480 first", {{640, 480, 0x101}, {640, 400, 0x100}, {800, 600, 0x103}}, 500, 300, 0x100},
      {"641x200", kUsualTable, 641, 200, 0x103},
      {"1024x1024: 1024x768 too low", kUsualTable, 1024, 1024, 0x107},
      {"2000x100: largest", kUsualTable, 2000, 100, 0x107},
      {"1600x1200: largest", kUsualTable, 1600, 1200, 0x107},
      {"2000x2000: 800x400 lower than the pick", {{640, 480, 0x101}, {800, 400, 0x102}}, 2000, 2000, 0x101},
      {"700x400: 800x600 found first", {{800, 600, 0x103}, {1024, 480, 0x104}}, 700, 400, 0x103},
      {"700x400: 1024x480 found first", {{1024, 480, 0x104}, {800, 600, 0x103}}, 700, 400, 0x104},
      {"only the built-in entry, large screen", {}, 1024, 768, 0x13},
      {"only the built-in entry, small screen", {}, 16, 16, 0x13},
      {"same size holding twice: the later", {{640, 480, 0x101}, {640, 480, 0x111}}, 600, 400, 0x111},
      {"same size matching twice: the earlier", {{640, 480, 0x101}, {640, 480, 0x111}}, 640, 480, 0x101},
      {"same size largest twice: the later", {{640, 480, 0x101}, {640, 480, 0x111}}, 4000, 4000, 0x111},
      {"0x0: the smallest holding", kUsualTable, 0, 0, 0x13},
      {"65535x65535: the largest", kUsualTable, 65535, 65535, 0x107},
  };
  for (const auto& c : cases) {
    TestMachine pc;
    // The table and the three scr_des values must be in place before init_video, which chooses
    // from them; query_video is not called here.
    set_table(c.table);
    scr_des_width = c.width;
    scr_des_height = c.height;
    scr_des_pixel = 8;
    init_video();
    EXPECT_EQ(video_mode, c.want_mode) << c.what;
  }
}

// The entries all have 256 colours, enough for any depth up to 8 bits, so the depth must not
// change the choice.
TEST(ModeChoice, EveryBitDepthFindsEveryEntryUsable) {
  for (uint8_t bits = 1; bits <= 8; ++bits) {
    TestMachine pc;
    set_table(kUsualTable);
    scr_des_width = 800;
    scr_des_height = 600;
    scr_des_pixel = bits;
    init_video();
    // Without int{bits} the stream would print the uint8_t as a character.
    EXPECT_EQ(video_mode, 0x103) << int{bits} << " bits";
  }
}

TEST(ModeChoice, TheChosenEntryBecomesTheCurrentModeWithWindowFieldsInBytes) {
  TestMachine pc;
  set_table({});
  // Fields that are often equal differ here, such as 1024 and 1056 or 64 and 4, so a mix-up
  // between them shows.
  ModeList[1] = VideoModeEntry{1024, 1056, 768, 256, 0x105, 0xB000, 1, 64, 4, InitVesa8bitPacked, PlotVesa8bitPacked};
  ModeCount = 2;
  scr_des_width = 1024;
  scr_des_height = 768;
  scr_des_pixel = 8;
  init_video();
  EXPECT_EQ(physical_width, 1024);
  EXPECT_EQ(logical_width, 1056);
  EXPECT_EQ(physical_height, 768);
  EXPECT_EQ(video_mode, 0x105);
  EXPECT_EQ(video_segment, 0xB000);
  EXPECT_EQ(window_number, 1);
  // The table holds kilobytes and the current mode bytes: 64 * 1024 = 65536, one more than 16 bits
  // can hold, and 4 * 1024 = 4096.
  EXPECT_EQ(window_size, 65536u);
  EXPECT_EQ(window_granularity, 4096u);
  EXPECT_EQ(plot_init, &InitVesa8bitPacked);
  EXPECT_EQ(plot_pixel, &PlotVesa8bitPacked);
}

TEST(ModeChoice, TheBuiltInModeInstallsTheVgaPlottersAndSwitchesThroughFunction00h) {
  TestMachine pc;
  set_table(kUsualTable);
  scr_des_width = 320;
  scr_des_height = 200;
  scr_des_pixel = 4;
  init_video();
  EXPECT_EQ(plot_init, &InitVga8bitPacked);
  EXPECT_EQ(plot_pixel, &PlotVga8bitPacked);
  EXPECT_EQ(video_segment, 0xA000);
  EXPECT_EQ(window_size, 0u);
  EXPECT_EQ(window_granularity, 0u);
  // With no argument the list covers every BIOS call, so this also shows that no VBE function was
  // used.
  const auto calls = pc.bios_calls();
  ASSERT_EQ(calls.size(), 1u);
  // AH is 00h, the function that sets a mode, and AL is 13h, the mode.
  EXPECT_EQ(calls[0].ax, 0x0013);
}

// The second call has the same settings, yet it must reach the BIOS again instead of being
// skipped.
TEST(ModeChoice, EveryStreamSwitchesTheModeAgainEvenWhenItIsTheSame) {
  TestMachine pc;
  set_table(kUsualTable);
  scr_des_width = 640;
  scr_des_height = 480;
  scr_des_pixel = 8;
  init_video();
  init_video();
  const auto calls = pc.bios_calls(0x4F02);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].bx, 0x101);
  EXPECT_EQ(calls[1].bx, 0x101);
}

}  // namespace
