// An RGB image in at most so many colours, for a terminal that takes a
// palette (sixel's colour registers). An image of few enough colours keeps
// them exactly; otherwise median cut (Heckbert's, splitting the box of the
// largest squared error where the split leaves the least) chooses them, and
// every pixel takes its box's colour, without dithering, so that flat areas
// stay flat.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "frontend/area_resample.h"

namespace frontend {

struct IndexedImage {
  int width = 0, height = 0;
  std::vector<std::array<uint8_t, 3>> palette;  // at most the colours asked for
  std::vector<uint8_t> pixels;                  // width x height indices into palette
};

// `max_colours` is 1 to 256.
IndexedImage quantise(const RgbImage& image, int max_colours);

}  // namespace frontend
