/*
 * Sends a PNG to a ByteSink while its rows arrive, keeping only checksums and a row count between
 * calls. The constructor leaves the IDAT chunk open, add_row appends to it and finish closes it,
 * so they must run in that order. put adds what it sends to the chunk's CRC, while put_u32 leaves
 * it out, as lengths and the CRC itself need.
 */
#include "dos/png_stream.h"

namespace dos_runtime {
namespace {

uint32_t crc_table_entry(uint32_t n) {
  uint32_t c = n;
  for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  return c;
}

// The CRC-32 of PNG's chunks, by a table made at first use.
uint32_t crc_table[256];
bool crc_table_made = false;

// Takes and returns the running value without the final inversion, so a chunk can be summed over
// several calls.
uint32_t crc_update(uint32_t crc, const uint8_t* bytes, size_t count) {
  if (!crc_table_made) {
    for (uint32_t n = 0; n < 256; ++n) crc_table[n] = crc_table_entry(n);
    crc_table_made = true;
  }
  uint32_t c = crc;
  for (size_t i = 0; i < count; ++i) c = crc_table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return c;
}

// PNG and the Adler-32 store the high byte first: 640 becomes 00 00 02 80.
void store_u32(uint8_t* to, uint32_t value) {
  to[0] = static_cast<uint8_t>(value >> 24);
  to[1] = static_cast<uint8_t>(value >> 16);
  to[2] = static_cast<uint8_t>(value >> 8);
  to[3] = static_cast<uint8_t>(value);
}

}  // namespace

PngStream::PngStream(ByteSink& sink, uint16_t width, uint16_t height, const uint8_t* palette)
    : sink_(sink), width_(width) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  sink_.put(kSignature, sizeof kSignature);
  uint8_t header[13] = {};
  store_u32(header, width);
  store_u32(header + 4, height);
  header[8] = 8;  // bit depth
  header[9] = 3;  // colour type: paletted
  begin_chunk("IHDR", sizeof header);
  put(header, sizeof header);
  end_chunk();
  begin_chunk("PLTE", 768);
  put(palette, 768);
  end_chunk();
  // zlib header (deflate, 32 KB window, no preset dictionary), a stored
  // block a row (a header byte, LEN, NLEN, the filter byte and the pixels),
  // the Adler-32.
  const uint32_t row_block = 5 + 1 + uint32_t{width};
  // The length precedes the data, so it counts on exactly height rows: 640 by 480 gives 2 + 480 *
  // 646 + 4 = 310086.
  begin_chunk("IDAT", 2 + uint32_t{height} * row_block + 4);
  static const uint8_t kZlibHeader[2] = {0x78, 0x01};
  put(kZlibHeader, sizeof kZlibHeader);
  last_row_left_ = height;
}

void PngStream::add_row(const uint8_t* pixels) {
  // The filter byte counts too: width 640 gives 641, or 0281h, sent as 81 02 and its complement 7E
  // FD. The 16 bits suffice up to width 65534.
  const auto length = static_cast<uint16_t>(width_ + 1);
  // Counted down first, so the last row finds 0 and marks its block as the final one.
  --last_row_left_;
  const uint8_t block[6] = {static_cast<uint8_t>(last_row_left_ == 0 ? 1 : 0),
                            static_cast<uint8_t>(length),
                            static_cast<uint8_t>(length >> 8),
                            static_cast<uint8_t>(~length),
                            static_cast<uint8_t>(~length >> 8),
                            0};  // filter: none
  put(block, sizeof block);
  // The Adler-32 covers the uncompressed data, so the filter byte counts but the five block header
  // bytes do not.
  add_to_adler(block + 5, 1);
  put(pixels, width_);
  add_to_adler(pixels, width_);
}

void PngStream::finish() {
  uint8_t adler[4];
  store_u32(adler, adler_b_ << 16 | adler_a_);
  put(adler, sizeof adler);
  end_chunk();
  begin_chunk("IEND", 0);
  end_chunk();
}

void PngStream::put(const uint8_t* bytes, size_t count) {
  crc_ = crc_update(crc_, bytes, count);
  sink_.put(bytes, count);
}

void PngStream::put_u32(uint32_t value) {
  uint8_t bytes[4];
  store_u32(bytes, value);
  sink_.put(bytes, sizeof bytes);
}

void PngStream::begin_chunk(const char* type, uint32_t length) {
  put_u32(length);
  // Started after the length has gone out, since the CRC covers only the type and the data.
  crc_ = 0xFFFFFFFFu;
  put(reinterpret_cast<const uint8_t*>(type), 4);
}

void PngStream::end_chunk() { put_u32(crc_ ^ 0xFFFFFFFFu); }

void PngStream::add_to_adler(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // Reducing at every byte keeps both sums below 65521, so each fits its 16-bit half in finish.
    adler_a_ = (adler_a_ + bytes[i]) % 65521;
    adler_b_ = (adler_b_ + adler_a_) % 65521;
  }
}

}  // namespace dos_runtime
