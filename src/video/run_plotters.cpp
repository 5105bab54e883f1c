// Runs of pixels for the two plot functions. The block decoder hands over
// what it decoded in stretches of thousands of pixels; each stretch is
// stored here exactly as that many calls of the installed plot function
// would store it: the same bytes at the same places, in the same order, the
// same PlotState after every pixel that a row change or a window move can
// see, and new_video_line and the init function called at the same points.
//
// Where nothing is thinned out (px and const2 both 0, so every pixel
// advances the write position), the part of the run that stays in the
// current row, in the current bank window and below the 16-bit offset's
// wrap is one memcpy. Everything else (thinning, and the pixel that ends a
// row or uses a window up) follows the plot functions step by step.
#include <algorithm>
#include <cstring>

#include "pc/memory.h"
#include "video/video.h"

namespace {

constexpr uint16_t kVgaSegment = 0xA000;
constexpr uint32_t kSegmentBytes = 65536;

// Pixels up to and including the one that completes the current image row:
// the row ends after the pixel that brings plot_x to max_x or beyond, so it
// is 1 when plot_x is there already (a width of 0, a wrapped max_x).
uint32_t pixels_left_in_row(uint32_t x) { return x < max_x ? max_x - x : 1; }

// The plot function's state, held in locals during a run: the stores of the
// pixels are byte stores, through which the compiler would otherwise reload
// every global at every pixel.
struct RunState {
  uint8_t* window;   // the 64 KB at frame_buffer_ptr.segment, as mapped now
  uint16_t offset;   // frame_buffer_ptr.offset
  uint16_t left;     // bytes_til_eow (VESA)
  uint32_t column;   // physical_x (VESA)
  uint32_t x;        // plot_x
  int32_t term;      // px

  void load(uint16_t segment) {
    window = window_span(segment);
    offset = frame_buffer_ptr.offset;
    left = bytes_til_eow;
    column = physical_x;
    x = plot_x;
    term = px;
  }
  void store_vga() const {
    frame_buffer_ptr.offset = offset;
    plot_x = x;
    px = term;
  }
  void store_vesa() const {
    store_vga();
    bytes_til_eow = left;
    physical_x = column;
  }
};

void vga_run(const uint8_t* pixels, uint32_t count) {
  RunState s;
  s.load(kVgaSegment);
  const int32_t stay = const1, advance = const2;
  while (count != 0) {
    const uint32_t n = std::min(count, pixels_left_in_row(s.x));
    if (s.term == 0 && advance == 0) {
      // Every pixel advances; the offset wraps within segment A000h. A row
      // holds fewer than 65,536 pixels, so the two parts never overlap.
      const uint32_t before_wrap = std::min<uint32_t>(n, kSegmentBytes - s.offset);
      std::memcpy(s.window + s.offset, pixels, before_wrap);
      std::memcpy(s.window, pixels + before_wrap, n - before_wrap);
      s.offset = static_cast<uint16_t>(s.offset + n);
    } else {
      uint16_t offset = s.offset;
      int32_t term = s.term;
      for (uint32_t i = 0; i < n; ++i) {
        s.window[offset] = pixels[i];
        const bool moves = term >= 0;
        term += moves ? advance : stay;
        offset = static_cast<uint16_t>(offset + moves);
      }
      s.offset = offset;
      s.term = term;
    }
    pixels += n;
    count -= n;
    s.x += n;
    if (s.x >= max_x) {
      s.store_vga();
      new_video_line();
      InitVga8bitPacked();
      s.load(kVgaSegment);
    }
  }
  s.store_vga();
}

void vesa_run(const uint8_t* pixels, uint32_t count) {
  RunState s;
  s.load(video_segment);
  const int32_t stay = const1, advance = const2;
  while (count != 0) {
    uint32_t n = std::min(count, pixels_left_in_row(s.x));
    if (s.term == 0 && advance == 0) {
      // Every pixel advances: as far as the window lasts (0 stands for
      // 65,536 bytes) and the 16-bit offset goes without wrapping.
      const uint32_t window_left = s.left == 0 ? kSegmentBytes : s.left;
      n = std::min({n, window_left, kSegmentBytes - s.offset});
      std::memcpy(s.window + s.offset, pixels, n);
      s.offset = static_cast<uint16_t>(s.offset + n);
      s.column += n;
      s.left = static_cast<uint16_t>(s.left - n);
      s.x += n;
      if (n == window_left) {  // the window is used up
        s.store_vesa();
        InitVesa8bitPacked();
        s.load(video_segment);
      }
    } else {
      for (uint32_t i = 0; i < n; ++i) {
        s.window[s.offset] = pixels[i];
        ++s.x;
        if (s.term < 0) {
          s.term += stay;
        } else {
          s.term += advance;
          ++s.offset;
          ++s.column;
          if (--s.left == 0) {  // the window is used up
            s.store_vesa();
            InitVesa8bitPacked();
            s.load(video_segment);
          }
        }
      }
    }
    pixels += n;
    count -= n;
    if (s.x >= max_x) {
      s.store_vesa();
      new_video_line();
      InitVesa8bitPacked();
      s.load(video_segment);
    }
  }
  s.store_vesa();
}

}  // namespace

bool plot_run_applies() { return plot_pixel == PlotVesa8bitPacked || plot_pixel == PlotVga8bitPacked; }

void plot_run(const uint8_t* pixels, uint32_t count) {
  if (count == 0) return;
  if (plot_pixel == PlotVesa8bitPacked) {
    vesa_run(pixels, count);
  } else if (plot_pixel == PlotVga8bitPacked) {
    vga_run(pixels, count);
  } else {
    const PlotPixelFn plot = plot_pixel;
    for (uint32_t i = 0; i < count; ++i) plot(pixels[i]);
  }
}
