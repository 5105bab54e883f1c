// Where the mode's picture goes on a screen of some size: the shape a 4:3
// monitor gives it, the largest fit, and the whole-number pre-scale that
// keeps pixels sharp before the final smooth step.
#pragma once

#include <cstdint>

namespace frontend {

struct Size {
  int w = 0, h = 0;
};
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The mode's shape on the monitor in the mode's own width: `height` rows of
// pixels `aspect_x`:`aspect_y` (width:height) are height * aspect_y /
// aspect_x square pixels tall. 320x200 with 5:6 gives 320x240. With
// `square`, the mode's own size.
Size display_shape(int width, int height, uint32_t aspect_x, uint32_t aspect_y, bool square);

// The largest rectangle of `shape`'s proportions inside `area`, centred.
// Empty (w or h 0) when `area` is too small to hold any of it.
Rect fit(Size shape, Size area);

// The whole-number factors (at least 1) by which the mode's `width` x
// `height` pixels are repeated before the smooth scale to `target`.
Size sharp_factors(int width, int height, Size target);

// The window size for a mode: the largest whole multiple of the shape that
// fits `usable` (no more than `scale` times, when that is not 0), or the
// shape fitted into `usable` when even one times does not fit.
Size initial_window_size(Size shape, int scale, Size usable);

}  // namespace frontend
