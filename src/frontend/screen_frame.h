// A copy of what the emulated card shows: the visible pixels of a graphics
// mode and its 256 DAC colours expanded to 8 bits per channel. The front
// ends redraw only when a new copy differs from the last.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pc {
class Screen;
}

namespace frontend {

// A 6-bit DAC value as 8 bits: (v << 2) | (v >> 4), so 0 -> 0 and 63 -> 255.
constexpr uint8_t expand_dac(uint8_t v) {
  v &= 0x3F;
  return uint8_t((v << 2) | (v >> 4));
}

struct Frame {
  uint16_t mode = 3;
  int width = 0, height = 0;
  uint32_t aspect_x = 1, aspect_y = 1;            // pixel width:height on a 4:3 monitor
  std::vector<uint8_t> pixels;                    // width x height colour indices
  std::array<std::array<uint8_t, 3>, 256> rgb{};  // expanded DAC colours
  bool empty() const { return width <= 0 || height <= 0; }
  uint32_t argb(uint8_t index) const {
    const auto& c = rgb[index];
    return 0xFF000000u | (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | c[2];
  }
};

// Copies the adapter's graphics screen into `frame`; true when anything
// shown (mode, size, pixels or colours) differs from what `frame` held.
// In text mode the frame becomes empty.
bool capture(const pc::Screen& adapter, Frame* frame);

}  // namespace frontend
