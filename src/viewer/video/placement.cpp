// Image placement: maps the columns and rows of an image, given in the GIF
// logical screen, to the current mode's screen, row by row, in interlace
// order where the image asks for it. The plotters do the per-pixel part
// (store, advance, decimation step); everything they use is set here, once
// per image or once per row, so that no pixel needs a multiplication or a
// division.
#include "viewer/gif/gif.h"
#include "viewer/seam/far_memory.h"
#include "viewer/video/module_reset.h"
#include "viewer/video/open_choices.h"
#include "viewer/video/video.h"

// --- PlotState (documented in video.h) ------------------------------------
uint32_t plot_x = 0;
uint32_t plot_y = 0;
uint32_t physical_x = 0;
uint32_t physical_y = 0;
uint16_t max_x = 0;
uint16_t max_y = 0;
uint8_t plot_pass = 0;
int32_t px = 0;
int32_t const1 = 0;
int32_t const2 = 0;
FarAddress frame_buffer_ptr = {};
uint16_t bytes_til_eow = 0;

namespace {

// Every row of an image starts at the same screen column and decision term:
// worked out once per image by begin_image_placement.
uint32_t image_row_column = 0;
int32_t image_row_term = 0;

// Screen column of every row's start: the left edge scaled to the mode,
// also in a mode wider than the logical screen.
uint32_t row_start_column() { return uint32_t{img_des_left} * physical_width / mapping_width(scr_des_width); }

// Rows are mapped proportionally only to a shorter mode; the height is a
// divisor only then, so a logical height of 0 never is one.
uint32_t screen_row() {
  if (!rows_one_to_one()) return plot_y * physical_height / scr_des_height;
  return plot_y;
}

// First row of interlace pass 1, 2 or 3, as a 16-bit sum.
uint32_t first_row_of_pass(uint8_t pass) {
  constexpr uint16_t kFirstRow[4] = {0, 4, 2, 1};
  return static_cast<uint16_t>(img_des_top + kFirstRow[pass]);
}

// GIF interlace order: rows 0, 8, 16, ... then 4, 12, ... then 2, 6, ...
// then 1, 3, 5, ... A pass whose first row lies outside the image is passed
// over; pass 3 never ends.
void next_interlaced_row() {
  constexpr uint8_t kStep[4] = {8, 8, 4, 2};
  plot_y += kStep[plot_pass];
  if (plot_pass == 3 || plot_y < max_y) return;
  do {
    ++plot_pass;
    plot_y = first_row_of_pass(plot_pass);
  } while (plot_pass < 3 && plot_y >= max_y);
}

}  // namespace

bool rows_one_to_one() { return physical_height >= scr_des_height; }

uint32_t image_row_start_column() { return image_row_column; }

int32_t image_row_start_term() { return image_row_term; }

int32_t row_start_term() {
  const uint16_t width = mapping_width(scr_des_width);
  return physical_width < width ? 2 * int32_t{physical_width} - width : 0;
}

void begin_image_placement() {
  plot_x = img_des_left;
  plot_y = img_des_top;
  image_row_column = row_start_column();
  image_row_term = row_start_term();
  physical_x = image_row_column;
  physical_y = screen_row();
  max_x = static_cast<uint16_t>(img_des_left + img_des_width);
  max_y = static_cast<uint16_t>(img_des_top + img_des_height);
  plot_init();
  const uint16_t width = mapping_width(scr_des_width);
  px = image_row_term;
  const2 = physical_width < width ? 2 * (int32_t{physical_width} - width) : 0;
  const1 = 2 * int32_t{physical_width};
  plot_pass = 0;
}

void new_video_line() {
  paint_row_drawn(img_des_width);
  plot_x = img_des_left;
  physical_x = image_row_column;
  px = image_row_term;
  if (img_des_interlaced == 0) {
    ++plot_y;
  } else {
    next_interlaced_row();
  }
  physical_y = screen_row();
}

void reset_plot_state() {
  plot_x = plot_y = physical_x = physical_y = 0;
  max_x = max_y = 0;
  plot_pass = 0;
  px = const1 = const2 = 0;
  frame_buffer_ptr = FarAddress{};
  bytes_til_eow = 0;
  image_row_column = 0;
  image_row_term = 0;
}
