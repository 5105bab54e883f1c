/*
 * Integer arithmetic that shapes, fits and scales the picture. Aspect products are taken in 64
 * bits, and their divisions round to nearest by adding half the divisor first.
 */
#include "frontend/geometry.h"

#include <algorithm>

namespace frontend {

Size display_shape(int width, int height, uint32_t aspect_x, uint32_t aspect_y, bool square) {
  if (square || aspect_x == 0 || aspect_y == 0) return {width, height};
  // 320x200 at 5:6 gives (200 * 6 + 2) / 5 = 240 rows.
  const uint64_t rows = (uint64_t(height) * aspect_y + aspect_x / 2) / aspect_x;
  return {width, int(std::max<uint64_t>(rows, 1))};
}

Rect fit(Size shape, Size area) {
  if (shape.w <= 0 || shape.h <= 0 || area.w <= 0 || area.h <= 0) return {};
  Rect r;
  // Compare area.w / area.h with shape.w / shape.h without division.
  if (int64_t(area.w) * shape.h <= int64_t(area.h) * shape.w) {
    r.w = area.w;
    r.h = int((int64_t(area.w) * shape.h + shape.w / 2) / shape.w);
  } else {
    // Height is the limit: 320x240 in 1920x1080 gives w = 1440 and, once centred, x = 240.
    r.h = area.h;
    r.w = int((int64_t(area.h) * shape.w + shape.h / 2) / shape.h);
  }
  r.w = std::min(r.w, area.w);
  r.h = std::min(r.h, area.h);
  r.x = (area.w - r.w) / 2;
  r.y = (area.h - r.h) / 2;
  return r;
}

Size sharp_factors(int width, int height, Size target) {
  if (width <= 0 || height <= 0) return {1, 1};
  return {std::max(1, target.w / width), std::max(1, target.h / height)};
}

Size initial_window_size(Size shape, int scale, Size usable) {
  if (shape.w <= 0 || shape.h <= 0) return {640, 480};
  // A 640x480 shape in 1920x1080 gives min(3, 2) = 2, so 1280x960; 0 means that even one times
  // does not fit.
  int k = std::min(usable.w / shape.w, usable.h / shape.h);
  if (scale > 0) k = std::min(k, scale);
  if (k >= 1) return {shape.w * k, shape.h * k};
  const Rect r = fit(shape, usable);
  return {std::max(r.w, 1), std::max(r.h, 1)};
}

}  // namespace frontend
