// The pixel plotters: one pair for the VGA's mode 13h and one for the VESA
// packed-pixel modes. The init functions put the write position on screen
// position (physical_x, physical_y) and resolve the 64 KB window behind it to
// a host pointer; the plot functions store one pixel, count it, take the
// decimation step and call out only when a row or a window ends.
#include <bit>
#include <cassert>

#include "viewer/seam/far_memory.h"
#include "viewer/video/module_reset.h"
#include "viewer/video/video.h"

namespace {

// The 64 KB behind frame_buffer_ptr.segment as the last init mapped it;
// indexed with the 16-bit offset, so no write can leave it.
uint8_t* window_base = nullptr;

}  // namespace

void InitVga8bitPacked() {
  // The low 16 bits of the product plus those of physical_x, as a 16-bit sum.
  frame_buffer_ptr.segment = kVgaSegment;
  frame_buffer_ptr.offset = static_cast<uint16_t>(physical_y * logical_width + physical_x);
  window_base = window_span(kVgaSegment);
}

void PlotVga8bitPacked(uint8_t color) {
  window_base[frame_buffer_ptr.offset] = color;
  ++plot_x;
  if (px < 0) {
    px += const1;
  } else {
    px += const2;
    ++frame_buffer_ptr.offset;  // wraps within segment A000h
  }
  if (plot_x >= max_x) {
    new_video_line();
    InitVga8bitPacked();
  }
}

namespace {

// vesa_window_at, inline in both of its callers.
inline void set_window_at(uint32_t linear) {
  // The mode table holds no mode whose granularity is 0.
  assert(window_granularity != 0);
  // Granularities are powers of two on every card we know: then a shift and a mask instead of a division.
  const uint32_t granularity = window_granularity;
  const bool power_of_two = granularity != 0 && (granularity & (granularity - 1)) == 0;
  const uint32_t bank = power_of_two ? linear >> std::countr_zero(granularity) : linear / granularity;
  const auto offset = static_cast<uint16_t>(power_of_two ? linear & (granularity - 1) : linear % granularity);
  frame_buffer_ptr.segment = video_segment;
  frame_buffer_ptr.offset = offset;
  bytes_til_eow = static_cast<uint16_t>(window_size - offset);

  // 4F05h, set window position: BH = 0, BL = window, DX = position in granules.
  regs.x.ax = 0x4F05;
  regs.x.bx = window_number;
  regs.x.dx = static_cast<uint16_t>(bank);
  int86x(0x10, &regs, &regs, &sregs);
  window_base = window_span(video_segment);
}

}  // namespace

void InitVesa8bitPacked() { set_window_at(physical_y * logical_width + physical_x); }

void vesa_window_at(uint32_t linear) { set_window_at(linear); }

void PlotVesa8bitPacked(uint8_t color) {
  window_base[frame_buffer_ptr.offset] = color;
  ++plot_x;
  if (px < 0) {
    px += const1;
  } else {
    px += const2;
    ++frame_buffer_ptr.offset;
    ++physical_x;
    if (--bytes_til_eow == 0) InitVesa8bitPacked();  // the window is used up
  }
  if (plot_x >= max_x) {
    new_video_line();
    InitVesa8bitPacked();
  }
}

uint8_t* plot_window() { return window_base; }

void reset_plotters() { window_base = nullptr; }
