// The frame as a paletted PNG in memory, for the terminal image protocols
// (kitty, iTerm2), which take PNG data.
#pragma once

#include <cstdint>
#include <vector>

#include "frontend/screen_frame.h"

namespace frontend {

// 8-bit paletted PNG of the whole frame, PLTE = the 256 expanded DAC colours.
// Empty on failure.
std::vector<uint8_t> encode_png(const Frame& frame);

}  // namespace frontend
