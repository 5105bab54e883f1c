// Shared by the GIF input and LZW tests: a plot_pixel hook that records every
// pixel the decoder hands on, the decoder started the way display_image
// starts it, and giflib as the reference decoder for well-formed files.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gifenc/gifenc.h"
#include "support/giflib_reference.h"
#include "viewer/driver/driver.h"
#include "viewer/gif/gif_internal.h"
#include "viewer/lzw/lzw.h"
#include "viewer/video/video.h"

namespace gif_lzw_test {

using gifenc::Bytes;

// --- what the decoder hands on ------------------------------------------------

inline std::vector<uint8_t> recorded_pixels;
inline uint32_t recorded_inits = 0;
inline void record_pixel(uint8_t color) { recorded_pixels.push_back(color); }
inline void record_init() { ++recorded_inits; }

// The decoder alone, with an output stack of its own followed by a guard
// area that must stay untouched.
class Decoder {
 public:
  static constexpr size_t kGuardBytes = 256;
  static constexpr uint8_t kGuardValue = 0xA5;

  Decoder() : stack_(kStackAreaBytes + kGuardBytes, kGuardValue) {
    reset_lzw_state();
    stack_area = stack_.data();
    plot_pixel = record_pixel;
    recorded_pixels.clear();
  }
  ~Decoder() {
    reset_lzw_state();
    stack_area = nullptr;
    plot_pixel = nullptr;
  }

  // The start of an image, by the program's own start-up.
  void start(uint16_t min_code_size) {
    code_size = min_code_size;
    start_decoder();
  }
  void feed(const Bytes& bytes) {
    for (uint8_t b : bytes) decom_plot(b);
  }
  std::vector<uint8_t> decode(uint16_t min_code_size, const Bytes& bytes) {
    recorded_pixels.clear();
    start(min_code_size);
    feed(bytes);
    return recorded_pixels;
  }
  bool guard_intact() const {
    return std::all_of(stack_.begin() + kStackAreaBytes, stack_.end(), [](uint8_t b) { return b == kGuardValue; });
  }

 private:
  std::vector<uint8_t> stack_;
};

// --- giflib, the reference ---------------------------------------------------------

struct GiflibImage {
  uint16_t left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  Bytes display_order;  // as DGifSlurp leaves it: de-interlaced
  Bytes data_order;     // the rows in the order the data deliver them
};

struct GiflibResult {
  bool ok = false;
  std::string error;
  std::vector<GiflibImage> images;
};

inline GiflibResult giflib_decode(const Bytes& file) {
  const giflib_reference::Slurped slurped(file);
  GiflibResult result;
  if (!slurped.ok()) {
    result.error = slurped.error();
    return result;
  }
  const GifFileType& gif = slurped.gif();
  for (int i = 0; i < gif.ImageCount; ++i) {
    const SavedImage& s = gif.SavedImages[i];
    GiflibImage image;
    image.left = static_cast<uint16_t>(s.ImageDesc.Left);
    image.top = static_cast<uint16_t>(s.ImageDesc.Top);
    image.width = static_cast<uint16_t>(s.ImageDesc.Width);
    image.height = static_cast<uint16_t>(s.ImageDesc.Height);
    image.interlaced = s.ImageDesc.Interlace;
    image.display_order.assign(s.RasterBits, s.RasterBits + size_t{image.width} * image.height);
    for (uint16_t y : gifenc::row_order(image.height, image.interlaced)) {
      const auto row = image.display_order.begin() + static_cast<ptrdiff_t>(size_t{y} * image.width);
      image.data_order.insert(image.data_order.end(), row, row + image.width);
    }
    result.images.push_back(std::move(image));
  }
  result.ok = true;
  return result;
}

}  // namespace gif_lzw_test
