// The screen as the same picture a snapshot saves (the visible screen of the
// graphics mode, 8-bit paletted, all 256 DAC entries widened to 8 bits, the
// mode's pixel aspect in pHYs), encoded without a compression library: the
// image data goes into stored deflate blocks. The browser build has no zlib.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {
class Screen;
}

namespace web {

// The PNG file's bytes; empty in text mode.
std::vector<uint8_t> encode_indexed_png(const pc::Screen& adapter);

}  // namespace web
