// Image placement without the plotters: the row order of plain and
// interlaced images, the vertical mapping to shorter modes, the scaled left
// edge and the decimation constants. plot_init only records where it was put.
#include <gtest/gtest.h>

#include <vector>

#include "viewer/gif/gif.h"
#include "viewer/video/video.h"

namespace {

struct Position {
  uint32_t x, y;
  bool operator==(const Position&) const = default;
};
std::vector<Position> init_positions;
void recording_init() { init_positions.push_back({physical_x, physical_y}); }

void set_mode(uint16_t width, uint16_t height) {
  reset_video_state();
  physical_width = width;
  logical_width = width;
  physical_height = height;
  plot_init = recording_init;
  init_positions.clear();
}

void set_image(uint16_t left, uint16_t top, uint16_t width, uint16_t height, bool interlaced) {
  img_des_left = left;
  img_des_top = top;
  img_des_width = width;
  img_des_height = height;
  img_des_interlaced = interlaced ? 0x40 : 0;
}

// plot_y of every image row in the order the data deliver them, and where
// the state stands after the last one.
std::vector<uint32_t> rows_in_data_order(uint16_t rows, uint32_t* after_last = nullptr) {
  std::vector<uint32_t> order;
  begin_image_placement();
  for (uint16_t r = 0; r < rows; ++r) {
    order.push_back(plot_y);
    new_video_line();
  }
  if (after_last) *after_last = plot_y;
  return order;
}

// The GIF interlace order, written out from its definition: rows 0, 8, ...;
// then 4, 12, ...; then 2, 6, ...; then 1, 3, ....
std::vector<uint32_t> gif_interlace_order(uint32_t top, uint32_t height) {
  std::vector<uint32_t> order;
  const uint32_t start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (uint32_t y = start[pass]; y < height; y += step[pass]) order.push_back(top + y);
  return order;
}

TEST(Placement, InterlacedRowsComeInTheFourPassOrder) {
  struct Case {
    uint16_t height;
    std::vector<uint32_t> want;
  };
  const Case cases[] = {
      {9, {0, 8, 4, 2, 6, 1, 3, 5, 7}}, {4, {0, 2, 1, 3}}, {3, {0, 2, 1}}, {2, {0, 1}}, {1, {0}},
  };
  for (const auto& c : cases) {
    set_mode(320, 200);
    scr_des_width = 320;
    scr_des_height = 200;
    set_image(0, 0, 10, c.height, true);
    EXPECT_EQ(rows_in_data_order(c.height), c.want) << c.height << " rows";
  }
}

TEST(Placement, InterlaceOrderHoldsForEveryHeightAndTop) {
  for (uint16_t top : {0, 3, 100}) {
    for (uint16_t height = 1; height <= 40; ++height) {
      set_mode(320, 200);
      scr_des_width = 320;
      scr_des_height = 400;
      set_image(0, top, 10, height, true);
      EXPECT_EQ(rows_in_data_order(height), gif_interlace_order(top, height)) << "top " << top << " height " << height;
    }
  }
}

TEST(Placement, AfterTheLastRowTheStateStandsBelowTheImage) {
  set_mode(320, 200);
  scr_des_width = 320;
  scr_des_height = 200;
  uint32_t after = 0;
  set_image(0, 5, 10, 7, false);
  rows_in_data_order(7, &after);
  EXPECT_EQ(after, 12u);  // max_y: an extra row would go there
  // Interlaced, 9 rows: the last row is 7 (pass 3), the next pass-3 row is 9.
  set_image(0, 0, 10, 9, true);
  rows_in_data_order(9, &after);
  EXPECT_EQ(after, 9u);
  EXPECT_EQ(plot_pass, 3);
  // Pass 3 never ends: more rows go on every second row.
  new_video_line();
  EXPECT_EQ(plot_y, 11u);
}

TEST(Placement, PlainRowsGoTopToBottom) {
  set_mode(320, 200);
  scr_des_width = 320;
  scr_des_height = 200;
  set_image(0, 7, 10, 5, false);
  EXPECT_EQ(rows_in_data_order(5), (std::vector<uint32_t>{7, 8, 9, 10, 11}));
  EXPECT_EQ(plot_pass, 0);
}

TEST(Placement, FourHundredRowsFallInPairsOnTwoHundredScreenRows) {
  set_mode(320, 200);
  scr_des_width = 320;
  scr_des_height = 400;
  set_image(0, 0, 320, 400, false);
  begin_image_placement();
  for (uint32_t row = 0; row < 400; ++row) {
    ASSERT_EQ(physical_y, row / 2) << "image row " << row;
    new_video_line();
  }
}

TEST(Placement, ShorterLogicalScreensAreNotStretched) {
  set_mode(640, 480);
  scr_des_width = 320;
  scr_des_height = 240;
  set_image(100, 10, 50, 3, false);
  begin_image_placement();
  EXPECT_EQ(init_positions, (std::vector<Position>{{200, 10}}));
  new_video_line();
  EXPECT_EQ(physical_y, 11u);
  EXPECT_EQ(physical_x, 200u);
  new_video_line();
  EXPECT_EQ(physical_y, 12u);
  // Not thinned out: every pixel advances.
  EXPECT_EQ(px, 0);
  EXPECT_EQ(const2, 0);
}

TEST(Placement, TheDecimationConstantsFollowTheModeAndScreenWidths) {
  struct Case {
    uint16_t mode_width, screen_width;
    int32_t px, const1, const2;
  };
  const Case cases[] = {
      {320, 640, 0, 640, -640},
      {3, 5, 1, 6, -4},
      {200, 320, 80, 400, -240},
      {320, 320, 0, 640, 0},
      {640, 320, 0, 1280, 0},
      // Far wider than the mode: the 32-bit term does not wrap.
      {320, 65535, 640 - 65535, 640, 2 * (320 - 65535)},
      {20000, 65535, 40000 - 65535, 40000, 2 * (20000 - 65535)},
  };
  for (const auto& c : cases) {
    set_mode(c.mode_width, 200);
    scr_des_width = c.screen_width;
    scr_des_height = 200;
    set_image(0, 0, 1, 1, false);
    begin_image_placement();
    EXPECT_EQ(px, c.px) << c.screen_width << " in " << c.mode_width;
    EXPECT_EQ(const1, c.const1) << c.screen_width << " in " << c.mode_width;
    EXPECT_EQ(const2, c.const2) << c.screen_width << " in " << c.mode_width;
  }
}

TEST(Placement, TheLeftEdgeIsScaledAtEveryRowStart) {
  set_mode(320, 200);
  scr_des_width = 1000;
  scr_des_height = 200;
  set_image(333, 0, 100, 3, false);
  begin_image_placement();
  EXPECT_EQ(physical_x, 333u * 320 / 1000);
  physical_x = 999;  // as a VESA plotter leaves it after a row
  px = -5;
  new_video_line();
  EXPECT_EQ(physical_x, 106u);
  EXPECT_EQ(px, 2 * 320 - 1000);
  EXPECT_EQ(plot_x, 333u);
}

TEST(Placement, LimitsAre16BitSums) {
  set_mode(320, 200);
  scr_des_width = 320;
  scr_des_height = 200;
  set_image(65000, 65500, 1000, 100, false);
  begin_image_placement();
  EXPECT_EQ(max_x, (65000 + 1000) % 65536);
  EXPECT_EQ(max_y, (65500 + 100) % 65536);
  EXPECT_EQ(plot_x, 65000u);
  EXPECT_EQ(plot_y, 65500u);
}

TEST(Placement, InterlacePassStartsAre16BitSums) {
  // top 65534, height 10: max_y wraps to 8, so pass 0 ends after its first
  // row and the pass starts wrap too (65534 + 4 = 2, which is below 8).
  set_mode(320, 200);
  scr_des_width = 320;
  scr_des_height = 200;
  set_image(0, 65534, 1, 10, true);
  begin_image_placement();
  new_video_line();
  EXPECT_EQ(plot_pass, 1);
  EXPECT_EQ(plot_y, 2u);
}

}  // namespace
