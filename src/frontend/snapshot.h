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

// What writing a picture gave.
struct PngWrite {
  bool ok = false;
  bool name_taken = false;  // `path` exists already (and was left alone)
  std::string error;        // why it failed, errno's text where there is one
};

// Writes the picture to `path`, never replacing an existing file and never
// following a link: the picture goes to a fresh temporary file beside it
// (created exclusively) and is then renamed to `path` only if that name is
// free. A failed write leaves no file behind. Fails in text mode too.
PngWrite write_png_snapshot(const pc::Adapter& adapter, const std::string& path);

// A hash of what the screen shows: mode, geometry, DAC and visible pixels.
uint64_t shown_screen_hash(const pc::Adapter& adapter);

}  // namespace frontend
