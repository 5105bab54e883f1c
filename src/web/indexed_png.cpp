/*
 * Builds a paletted PNG in memory by appending to one byte vector. The screen's rows are gathered
 * first, each behind a filter byte, then wrapped by zlib_stored, and put_chunk frames the result
 * as it does the other chunks. PNG fixes part of the order: IHDR comes first, PLTE and pHYs before
 * IDAT, and IEND last.
 */
#include "web/indexed_png.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "pc/screen.h"

namespace web {

namespace {

// Runs each byte value through eight shifts of the reflected CRC-32 polynomial, so put_chunk can
// advance its checksum a whole byte per look-up.
constexpr std::array<uint32_t, 256> make_crc_table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = make_crc_table();

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void put_chunk(std::vector<uint8_t>& out, std::string_view type, const std::vector<uint8_t>& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  // Taken after the length field, because the CRC covers the type and the data but not the length.
  const size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = start; i < out.size(); ++i) crc = kCrcTable[(crc ^ out[i]) & 0xFF] ^ (crc >> 8);
  put32(out, crc ^ 0xFFFFFFFFu);
}

// The zlib stream of `raw` in stored blocks (at most 65,535 bytes each).
std::vector<uint8_t> zlib_stored(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> out{0x78, 0x01};
  size_t at = 0;
  // The body runs at least once, so empty input still gets the final block a deflate stream needs.
  // 307,680 bytes (640x480 with filter bytes) make four full blocks and a last one of 45,540.
  do {
    const size_t length = std::min<size_t>(raw.size() - at, 65535);
    const bool last = at + length == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<uint8_t>(length));
    out.push_back(static_cast<uint8_t>(length >> 8));
    // A stored block repeats its length as a one's complement, low byte first like the length
    // itself.
    out.push_back(static_cast<uint8_t>(~length));
    out.push_back(static_cast<uint8_t>(~length >> 8));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
               raw.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  } while (at < raw.size());
  // Adler-32 over the raw bytes alone, without the block headers; reducing at every step keeps
  // both sums within 16 bits.
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put32(out, (b << 16) | a);
  return out;
}

}  // namespace

std::vector<uint8_t> encode_indexed_png(const pc::Screen& adapter) {
  if (!adapter.graphics()) return {};
  const uint32_t width = adapter.width(), height = adapter.height();
  std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

  std::vector<uint8_t> header;
  put32(header, width);
  put32(header, height);
  header.insert(header.end(), {8, 3, 0, 0, 0});  // 8 bits, paletted, deflate, filter set 0, not interlaced
  put_chunk(out, "IHDR", header);

  std::vector<uint8_t> palette;
  // Repeating the top bits at the bottom stretches 6-bit levels over the full range: 63 gives 252
  // | 3 = 255, and 0 stays 0.
  for (const auto& entry : adapter.dac())
    for (uint8_t v : entry) palette.push_back(static_cast<uint8_t>((v << 2) | (v >> 4)));
  put_chunk(out, "PLTE", palette);

  // Pixels per unit: pixels aspect_x wide and aspect_y high fit aspect_y
  // across and aspect_x down the same length.
  uint32_t aspect_x = 1, aspect_y = 1;
  adapter.pixel_aspect(&aspect_x, &aspect_y);
  std::vector<uint8_t> physical;
  put32(physical, aspect_y);
  put32(physical, aspect_x);
  physical.push_back(0);  // unit unknown
  put_chunk(out, "pHYs", physical);

  std::vector<uint8_t> rows;
  rows.reserve((width + 1) * height);
  for (uint16_t y = 0; y < height; ++y) {
    rows.push_back(0);  // no filter
    const uint8_t* row = adapter.screen_row(y);
    rows.insert(rows.end(), row, row + width);
  }
  put_chunk(out, "IDAT", zlib_stored(rows));
  put_chunk(out, "IEND", {});
  return out;
}

}  // namespace web
