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
// wrap is one memcpy.
//
// Where the row is thinned out, the decimation term goes through the same
// values in every row (it starts each row at the same value), so its course
// over a row is worked out once per image (RowPattern): for each pixel of
// the row the term before it and the advances before it, and for each
// advance the pixel that makes it. A pixel whose write position stays is
// overwritten by the next one, so of a stretch of the row only the pixels
// that advance the position need storing, at consecutive bytes, and the
// stretch's last pixel where the position then stands. The pattern is used
// only where px has the value the pattern gives for the pixel at hand;
// anywhere else the plot functions' steps are taken one by one.
#include <algorithm>
#include <cstring>

#include "gif/gif.h"
#include "video/open_choices.h"
#include "video/video.h"

namespace {

constexpr uint32_t kSegmentBytes = 65536;

// Pixels up to and including the one that completes the current image row:
// the row ends after the pixel that brings plot_x to max_x or beyond, so it
// is 1 when plot_x is there already (a width of 0, a wrapped max_x).
uint32_t pixels_left_in_row(uint32_t x) { return x < max_x ? max_x - x : 1; }

// The course of the decimation over one image row of `length` pixels (1 to
// 65,535), the term starting at `start` and stepping by `stay` or `advance`.
struct RowPattern {
  bool made = false;
  int32_t start = 0, stay = 0, advance = 0;
  uint32_t length = 0;
};
RowPattern pattern;
int32_t term_before[65537];       // px when pixel i of the row arrives (i = length: after the row)
uint16_t advances_before[65537];  // write position advances made by pixels 0..i-1
uint16_t advancing_pixel[65536];  // advancing_pixel[k]: the pixel whose step makes advance k

// The pattern for the current image's rows, made when it is not at hand.
// The row's length and the term's start follow begin_image_placement and
// new_video_line; should they ever differ, the px test of uses_pattern
// sends every pixel the step-by-step way.
void make_pattern() {
  const int32_t start = row_start_term();
  const uint32_t length = max_x > img_des_left ? uint32_t{max_x} - img_des_left : 1;
  if (pattern.made && pattern.start == start && pattern.stay == const1 && pattern.advance == const2 &&
      pattern.length == length)
    return;
  pattern = RowPattern{true, start, const1, const2, length};
  int32_t term = start;
  uint32_t advances = 0;
  for (uint32_t i = 0; i < length; ++i) {
    term_before[i] = term;
    advances_before[i] = static_cast<uint16_t>(advances);
    if (term < 0) {
      term += const1;
    } else {
      term += const2;
      advancing_pixel[advances++] = static_cast<uint16_t>(i);
    }
  }
  term_before[length] = term;
  advances_before[length] = static_cast<uint16_t>(advances);
}

// Whether the pattern describes the row from pixel `i` on, px being `term`.
bool uses_pattern(uint32_t i, int32_t term) {
  make_pattern();
  return i < pattern.length && term_before[i] == term;
}

// Stores pixels i0..i1-1 of the row (the first at `pixels`) from write
// position `offset` on, as the plot function's steps would leave them, and
// returns the number of advances they make. The offset wraps at 16 bits.
uint32_t store_thinned(uint8_t* window, uint16_t offset, const uint8_t* pixels, uint32_t i0, uint32_t i1) {
  const uint32_t a0 = advances_before[i0], a1 = advances_before[i1];
  const uint16_t* from = advancing_pixel + a0;
  const uint32_t n = a1 - a0;
  if (offset + n < kSegmentBytes) {
    // No wrap: straight through, four at a time.
    uint8_t* to = window + offset;
    uint32_t k = 0;
    for (; k + 4 <= n; k += 4) {
      to[k] = pixels[from[k] - i0];
      to[k + 1] = pixels[from[k + 1] - i0];
      to[k + 2] = pixels[from[k + 2] - i0];
      to[k + 3] = pixels[from[k + 3] - i0];
    }
    for (; k < n; ++k) to[k] = pixels[from[k] - i0];
  } else {
    for (uint32_t k = 0; k < n; ++k) window[static_cast<uint16_t>(offset + k)] = pixels[from[k] - i0];
  }
  if (term_before[i1 - 1] < 0) window[static_cast<uint16_t>(offset + n)] = pixels[i1 - 1 - i0];
  return n;
}

// The plot function's state, held in locals during a run: the stores of the
// pixels are byte stores, through which the compiler would otherwise reload
// every global at every pixel.
struct RunState {
  uint8_t* window;  // the 64 KB at frame_buffer_ptr.segment, as the last init mapped it
  uint16_t offset;  // frame_buffer_ptr.offset
  uint16_t left;    // bytes_til_eow (VESA)
  uint32_t column;  // physical_x (VESA)
  uint32_t x;       // plot_x
  int32_t term;     // px

  void load() {
    window = plot_window();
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
  s.load();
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
    } else if (const uint32_t i0 = s.x - img_des_left; uses_pattern(i0, s.term)) {
      const uint32_t i1 = i0 + n;
      s.offset = static_cast<uint16_t>(s.offset + store_thinned(s.window, s.offset, pixels, i0, i1));
      s.term = term_before[i1];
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
      s.load();
    }
  }
  s.store_vga();
}

void vesa_run(const uint8_t* pixels, uint32_t count) {
  RunState s;
  s.load();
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
        s.load();
      }
    } else if (const uint32_t i0 = s.x - img_des_left; uses_pattern(i0, s.term)) {
      // Stretches of the row as far as the window lasts: the advance that
      // uses it up ends a stretch, and the window moves right after it.
      uint32_t i = i0;
      const uint32_t i1 = i0 + n;
      while (i < i1) {
        const uint32_t window_left = s.left == 0 ? kSegmentBytes : s.left;
        const uint32_t a = advances_before[i];
        const bool used_up = advances_before[i1] - a >= window_left;
        const uint32_t end = used_up ? advancing_pixel[a + window_left - 1] + 1u : i1;
        const uint32_t moved = store_thinned(s.window, s.offset, pixels + (i - i0), i, end);
        s.offset = static_cast<uint16_t>(s.offset + moved);
        s.column += moved;
        s.left = static_cast<uint16_t>(s.left - moved);
        s.x += end - i;
        s.term = term_before[end];
        i = end;
        if (used_up) {
          s.store_vesa();
          InitVesa8bitPacked();
          s.load();
        }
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
            s.load();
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
      s.load();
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
