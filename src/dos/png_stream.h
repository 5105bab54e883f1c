// An 8-bit paletted PNG written as a stream, row by row, without a
// compression library: the image data goes into stored deflate blocks, one
// a row, so the file's size is known from the start and nothing is held.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dos_runtime {

class ByteSink {
 public:
  virtual void put(const uint8_t* bytes, size_t count) = 0;

 protected:
  ~ByteSink() = default;
};

class PngStream {
 public:
  // Writes the signature, IHDR and PLTE (`palette`: 256 RGB triples) and
  // opens the image data; then exactly `height` calls of add_row follow.
  PngStream(ByteSink& sink, uint16_t width, uint16_t height, const uint8_t* palette);
  void add_row(const uint8_t* pixels);
  // Closes the image data and writes IEND.
  void finish();

 private:
  void put(const uint8_t* bytes, size_t count);  // inside a chunk: counted in its CRC
  void put_u32(uint32_t value);
  void begin_chunk(const char* type, uint32_t length);
  void end_chunk();
  void add_to_adler(const uint8_t* bytes, size_t count);

  ByteSink& sink_;
  uint16_t width_;
  uint32_t crc_ = 0;
  uint32_t adler_a_ = 1;
  uint32_t adler_b_ = 0;
  uint32_t last_row_left_ = 0;
};

}  // namespace dos_runtime
