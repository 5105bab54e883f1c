// PNG pictures of the emulated screen: the visible screen of the current
// graphics mode (its width x height, rows from video memory), 8-bit
// paletted, the palette being all 256 DAC entries widened from 6 to 8 bits
// as (v << 2) | (v >> 4), and the mode's pixel aspect in a pHYs chunk.
#pragma once

#include <cstdint>
#include <string>

namespace pc {
class Adapter;
}

namespace frontend {

// Writes the picture to `path` (through a temporary file beside it, so that a
// failed write leaves no partial picture). False, with the reason in *error,
// in text mode or when the file cannot be written.
bool write_png_snapshot(const pc::Adapter& adapter, const std::string& path, std::string* error);

// A hash of what the screen shows: mode, geometry, DAC and visible pixels.
uint64_t shown_screen_hash(const pc::Adapter& adapter);

}  // namespace frontend
