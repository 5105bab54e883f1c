// A frame as an RGB image of another size for the terminal's drawings.
// Along an axis that is shrunk, each output pixel is the average, in linear
// light, of the source pixels its area covers (a pixel cut by the area's
// edge counts by the part it covers), so that thin lines and stripes stay as
// the share of light they give. Along an axis shown at its size or larger,
// each output pixel is the nearest source pixel, so that the picture's own
// colours stay exact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frontend/screen_frame.h"

namespace frontend {

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // width x height x (r, g, b), sRGB
  uint32_t at(int x, int y) const {
    const uint8_t* p = rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
};

// True when `width` x `height` is smaller than the frame along either axis.
bool shrinks(const Frame& frame, int width, int height);

// The frame as `width` x `height` (both at least 1).
RgbImage resample(const Frame& frame, int width, int height);

// The sRGB transfer function: an 8-bit value as linear light (0..1), and
// back to the nearest 8-bit value; the two are exact inverses on 0..255.
float linear_from_srgb(uint8_t value);
uint8_t srgb_from_linear(float linear);

}  // namespace frontend
