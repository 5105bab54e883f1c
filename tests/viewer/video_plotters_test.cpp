// The pixel plotters on the emulated adapter: where the write position of a
// screen position lies in mode 13h and in VESA modes, the bank window and its
// count-down, and the pixels a thinned-out row leaves on the screen.
#include <gtest/gtest.h>

#include <vector>

#include "pc/memory.h"
#include "support/video_test_machine.h"
#include "viewer/gif/gif.h"
#include "viewer/video/video.h"

namespace {

using video_test::TestMachine;

// A card with one packed-pixel mode (101h), window A at A000h.
pc::Card card_with_mode(uint16_t width, uint16_t height, uint16_t window_kb, uint16_t granularity_kb) {
  pc::Card card;
  card.has_vbe = true;
  card.mode_list = {0x101, 0xFFFF};
  card.mode_records.clear();
  card.mode_records[0x101] = video_test::packed(width, height, width, window_kb, granularity_kb);
  return card;
}

pc::Card card_640x480(uint16_t window_kb, uint16_t granularity_kb) {
  return card_with_mode(640, 480, window_kb, granularity_kb);
}

// The logical screen and the image; the mode then comes from the table.
void show(uint16_t screen_w, uint16_t screen_h, uint16_t left, uint16_t top, uint16_t w, uint16_t h,
          bool interlaced = false) {
  scr_des_width = screen_w;
  scr_des_height = screen_h;
  scr_des_pixel = 8;
  img_des_left = left;
  img_des_top = top;
  img_des_width = w;
  img_des_height = h;
  img_des_interlaced = interlaced ? 0x40 : 0;
  init_video();
  begin_image_placement();
}

uint8_t vram(TestMachine& pc, uint32_t linear) { return pc.adapter().video_memory().at(linear); }

// --- mode 13h ------------------------------------------------------------------

TEST(VgaPlotter, ScreenPositionsBecomeOffsetsInSegmentA000) {
  struct Case {
    uint32_t x, y;
    uint16_t offset;
  };
  const Case cases[] = {
      {0, 0, 0x0000},
      {319, 199, 0xF9FF},
      {5, 1, 325},
      {0, 204, 0xFF00},
      {64, 204, 0xFF40},
      {0, 205, 64},  // past 65,535: wraps to the start of the segment
      {70000, 0, static_cast<uint16_t>(70000)},
  };
  TestMachine pc;
  query_video();
  show(320, 200, 0, 0, 1, 1);
  for (const auto& c : cases) {
    physical_x = c.x;
    physical_y = c.y;
    InitVga8bitPacked();
    EXPECT_EQ(frame_buffer_ptr.segment, 0xA000) << c.x << "," << c.y;
    EXPECT_EQ(frame_buffer_ptr.offset, c.offset) << c.x << "," << c.y;
  }
}

// Where each pixel of one image row ends, written out from the closed form:
// pixel i goes to column floor((2 i pw + W) / (2 W)), the last one written
// to a column stays.
std::vector<int> expected_row(uint32_t screen_w, uint32_t mode_w, uint32_t pixels) {
  std::vector<int> columns(mode_w + 1, -1);
  for (uint32_t i = 0; i < pixels; ++i) {
    const uint64_t column = (2ull * i * mode_w + screen_w) / (2ull * screen_w);
    columns.at(column) = static_cast<int>(i);
  }
  return columns;
}

uint8_t colour_of(uint32_t pixel) { return static_cast<uint8_t>(pixel % 251 + 1); }

TEST(VgaPlotter, NarrowerModesKeepTheRightPixelsOfEveryRow) {
  for (uint16_t screen_w : {321, 400, 640, 641, 999, 1000, 4000, 20000, 65535}) {
    TestMachine pc(pc::vga_card());
    query_video();
    show(screen_w, 200, 0, 0, screen_w, 1);
    for (uint32_t i = 0; i < screen_w; ++i) plot_pixel(colour_of(i));
    const auto want = expected_row(screen_w, 320, screen_w);
    // Column 320 is the first byte of screen row 1; a column no pixel reached stays cleared.
    for (uint32_t column = 0; column <= 320; ++column) {
      const uint8_t expect = want[column] < 0 ? 0 : colour_of(static_cast<uint32_t>(want[column]));
      ASSERT_EQ(vram(pc, column), expect) << screen_w << " in 320, column " << column;
    }
  }
}

TEST(VgaPlotter, SixHundredFortyInThreeHundredTwentyKeepsTheEvenPixelsAnd639LandsOnTheNextRow) {
  TestMachine pc(pc::vga_card());
  query_video();
  show(640, 200, 0, 0, 640, 1);
  for (uint32_t i = 0; i < 640; ++i) plot_pixel(colour_of(i));
  for (uint32_t column = 0; column < 320; ++column) ASSERT_EQ(vram(pc, column), colour_of(2 * column)) << column;
  EXPECT_EQ(vram(pc, 320), colour_of(639));  // column 320: the first byte of screen row 1
}

TEST(VgaPlotter, AnImageOfWidthZeroPutsEachPixelOnARowOfItsOwn) {
  TestMachine pc(pc::vga_card());
  query_video();
  show(320, 200, 10, 20, 0, 0);
  plot_pixel(7);
  plot_pixel(8);
  plot_pixel(9);
  EXPECT_EQ(vram(pc, 20 * 320 + 10), 7);
  EXPECT_EQ(vram(pc, 21 * 320 + 10), 8);
  EXPECT_EQ(vram(pc, 22 * 320 + 10), 9);
  EXPECT_EQ(vram(pc, 20 * 320 + 11), 0);
}

TEST(VgaPlotter, AnExtraRowIsWrittenAtTheRowBelowTheImage) {
  TestMachine pc(pc::vga_card());
  query_video();
  show(320, 200, 0, 5, 4, 2);
  for (int i = 0; i < 12; ++i) plot_pixel(static_cast<uint8_t>(i + 1));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(vram(pc, 5 * 320 + i), i + 1);
    EXPECT_EQ(vram(pc, 6 * 320 + i), i + 5);
    EXPECT_EQ(vram(pc, 7 * 320 + i), i + 9);  // logical row max_y = 7
  }
}

TEST(VgaPlotter, RowsSharingAScreenRowLeaveTheLastWritten) {
  // 600 logical rows in 200: image rows 3k, 3k+1, 3k+2 go to screen row k.
  // Plain: the lowest stays. Interlaced: the row of the latest pass, and
  // within a pass the lowest.
  auto pass_of = [](uint32_t row) { return row % 8 == 0 ? 0 : row % 8 == 4 ? 1 : row % 4 == 2 ? 2 : 3; };
  for (bool interlaced : {false, true}) {
    TestMachine pc(pc::vga_card());
    query_video();
    show(320, 600, 0, 0, 2, 600, interlaced);
    std::vector<uint32_t> order;
    const uint32_t start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    if (interlaced) {
      for (int p = 0; p < 4; ++p)
        for (uint32_t y = start[p]; y < 600; y += step[p]) order.push_back(y);
    } else {
      for (uint32_t y = 0; y < 600; ++y) order.push_back(y);
    }
    for (uint32_t row : order) {
      plot_pixel(colour_of(row));
      plot_pixel(colour_of(row));
    }
    for (uint32_t k = 0; k < 200; ++k) {
      uint32_t stays = 3 * k;
      for (uint32_t row = 3 * k + 1; row < 3 * k + 3; ++row)
        if (!interlaced || pass_of(row) >= pass_of(stays)) stays = row;
      ASSERT_EQ(vram(pc, k * 320), colour_of(stays)) << (interlaced ? "interlaced" : "plain") << ", screen row " << k;
    }
  }
}

TEST(VgaPlotter, ALogicalScreenOfWidthZeroIsMappedAsOnePixelWide) {
  TestMachine pc(pc::vga_card());
  query_video();
  show(0, 0, 0, 0, 4, 2);
  for (int i = 0; i < 8; ++i) plot_pixel(static_cast<uint8_t>(i + 1));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(vram(pc, i), i + 1);
    EXPECT_EQ(vram(pc, 320 + i), i + 5);
  }
}

// --- VESA modes ------------------------------------------------------------------

struct WindowCall {
  uint16_t bx, dx;
  bool operator==(const WindowCall&) const = default;
};
std::vector<WindowCall> window_calls(const TestMachine& pc, size_t from) {
  std::vector<WindowCall> calls;
  const auto all = pc.bios_calls();
  for (size_t i = from; i < all.size(); ++i)
    if (all[i].ax == 0x4F05) calls.push_back({all[i].bx, all[i].dx});
  return calls;
}

TEST(VesaPlotter, Row102At64KbGranularityCrossesIntoBankOneWithinTheRow) {
  TestMachine pc(card_640x480(64, 64));
  query_video();
  show(640, 480, 0, 102, 640, 2);
  EXPECT_EQ(frame_buffer_ptr.segment, 0xA000);
  EXPECT_EQ(frame_buffer_ptr.offset, 65280);
  EXPECT_EQ(bytes_til_eow, 256);
  EXPECT_EQ(window_calls(pc, 0).back(), (WindowCall{0, 0}));

  const size_t log_start = pc.bios_calls().size();
  for (int i = 0; i < 255; ++i) plot_pixel(colour_of(i));
  EXPECT_TRUE(window_calls(pc, log_start).empty());
  EXPECT_EQ(bytes_til_eow, 1);
  plot_pixel(colour_of(255));  // the 256th advance uses the window up
  EXPECT_EQ(window_calls(pc, log_start), (std::vector<WindowCall>{{0, 1}}));
  EXPECT_EQ(frame_buffer_ptr.offset, 0);
  EXPECT_EQ(bytes_til_eow, 0);  // stands for 65,536
  EXPECT_EQ(physical_x, 256u);
  for (int i = 256; i < 640; ++i) plot_pixel(colour_of(i));
  // Row 103 starts at linear 65,920: bank 1, offset 384.
  EXPECT_EQ(window_calls(pc, log_start), (std::vector<WindowCall>{{0, 1}, {0, 1}}));
  EXPECT_EQ(frame_buffer_ptr.offset, 384);
  EXPECT_EQ(bytes_til_eow, 65536 - 384);
  for (uint32_t i = 0; i < 640; ++i) ASSERT_EQ(vram(pc, 102 * 640 + i), colour_of(i)) << "column " << i;
}

TEST(VesaPlotter, Row102At4KbGranularityNeedsNoWindowChangeWithinTheRow) {
  TestMachine pc(card_640x480(64, 4));
  query_video();
  show(640, 480, 0, 102, 640, 2);
  EXPECT_EQ(frame_buffer_ptr.offset, 3840);
  EXPECT_EQ(bytes_til_eow, 61696);
  EXPECT_EQ(window_calls(pc, 0).back(), (WindowCall{0, 15}));
  const size_t log_start = pc.bios_calls().size();
  for (int i = 0; i < 639; ++i) plot_pixel(colour_of(i));
  EXPECT_TRUE(window_calls(pc, log_start).empty());
  plot_pixel(colour_of(639));
  // Only the next row's start: 65,920 = 16 x 4,096 + 384.
  EXPECT_EQ(window_calls(pc, log_start), (std::vector<WindowCall>{{0, 16}}));
  EXPECT_EQ(frame_buffer_ptr.offset, 384);
  for (uint32_t i = 0; i < 640; ++i) ASSERT_EQ(vram(pc, 102 * 640 + i), colour_of(i)) << "column " << i;
}

TEST(VesaPlotter, PixelsWhosePositionStaysDoNotCountAgainstTheWindow) {
  TestMachine pc(card_640x480(64, 64));
  query_video();
  show(1280, 960, 0, 204, 1280, 1);  // screen row 102
  EXPECT_EQ(physical_y, 102u);
  EXPECT_EQ(bytes_til_eow, 256);
  for (int i = 0; i < 100; ++i) plot_pixel(1);
  EXPECT_EQ(bytes_til_eow, 256 - 50);
  EXPECT_EQ(physical_x, 50u);
}

TEST(VesaPlotter, NarrowerModesKeepTheWorkedPixels) {
  struct Case {
    uint16_t screen_w, mode_w;
    std::vector<uint8_t> kept;  // pixel numbers in columns 0, 1, 2, ...
  };
  const Case cases[] = {
      {5, 3, {0, 2, 4}},
      {320, 200, {0, 2, 3, 5, 7, 8, 10, 11}},
      {640, 320, {0, 2, 4, 6, 8, 10}},
  };
  for (const auto& c : cases) {
    TestMachine pc(card_with_mode(c.mode_w, 100, 64, 64));
    query_video();
    // The built-in mode would be chosen over a narrower one: leave only the VESA mode.
    ModeList[0] = ModeList[1];
    ModeCount = 1;
    show(c.screen_w, 100, 0, 0, c.screen_w, 1);
    ASSERT_EQ(video_mode, 0x101);
    ASSERT_EQ(physical_width, c.mode_w);
    for (uint32_t i = 0; i < c.screen_w; ++i) plot_pixel(colour_of(i));
    for (size_t column = 0; column < c.kept.size(); ++column)
      EXPECT_EQ(vram(pc, column), colour_of(c.kept[column]))
          << c.screen_w << " in " << c.mode_w << ", column " << column;
  }
}

TEST(VesaPlotter, WindowBIsSetThroughBlOne) {
  pc::Card card = card_640x480(64, 64);
  auto& r = card.mode_records[0x101];
  r[2] = 0x03;  // window A read-only
  r[3] = 0x07;
  r[10] = 0x00;
  r[11] = 0xA0;
  TestMachine pc(card);
  query_video();
  show(640, 480, 0, 0, 1, 1);
  EXPECT_EQ(window_calls(pc, 0).back(), (WindowCall{1, 0}));
}

TEST(VesaPlotter, TheWholeBankNumberGoesInDx) {
  // A position 12,800 rows down reaches bank 2,000 (07D0h): DH matters too.
  TestMachine pc(card_640x480(64, 4));
  query_video();
  show(640, 480, 0, 0, 1, 1);
  physical_x = 0;
  physical_y = 12800;  // 12,800 x 640 = 8,192,000 = 2,000 x 4,096
  const size_t log_start = pc.bios_calls().size();
  InitVesa8bitPacked();
  EXPECT_EQ(window_calls(pc, log_start), (std::vector<WindowCall>{{0, 2000}}));
  EXPECT_EQ(frame_buffer_ptr.offset, 0);
}

// Where a screen position lies: bank = linear / granularity, the offset the
// rest, the window's count-down its size less the offset (worked by hand,
// 640 bytes a row); odd positions and granularities that are no power of
// two as well.
TEST(VesaPlotter, AScreenPositionBecomesABankAnOffsetAndTheBytesLeftInTheWindow) {
  struct Case {
    uint16_t window_kb, granularity_kb;
    uint32_t x, y;
    uint16_t bank, offset, bytes_til_eow;
  };
  const Case cases[] = {
      {64, 64, 1, 0, 0, 1, 65535},        // linear 1
      {64, 64, 321, 102, 1, 65, 65471},   // 65,601 = 65,536 + 65
      {64, 4, 3, 7, 1, 387, 65149},       // 4,483 = 4,096 + 387
      {64, 24, 5, 77, 2, 133, 65403},     // 49,285 = 2 x 24,576 + 133
      {32, 16, 639, 25, 1, 255, 32513},   // 16,639 = 16,384 + 255
      {64, 48, 7, 600, 7, 39943, 25593},  // 384,007 = 7 x 49,152 + 39,943
  };
  for (const Case& c : cases) {
    TestMachine pc(card_640x480(c.window_kb, c.granularity_kb));
    query_video();
    show(640, 480, 0, 0, 1, 1);
    ASSERT_EQ(video_mode, 0x101);
    physical_x = c.x;
    physical_y = c.y;
    const size_t log_start = pc.bios_calls().size();
    InitVesa8bitPacked();
    const std::string what =
        std::to_string(c.granularity_kb) + " KB, (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
    EXPECT_EQ(window_calls(pc, log_start), (std::vector<WindowCall>{{0, c.bank}})) << what;
    EXPECT_EQ(frame_buffer_ptr.offset, c.offset) << what;
    EXPECT_EQ(bytes_til_eow, c.bytes_til_eow) << what;
  }
}

}  // namespace
