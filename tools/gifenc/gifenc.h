// A small GIF writer for tests, benchmarks and the sample pictures.
//
// Two levels:
//   - low: exact bytes. Codes at chosen widths (CodeWriter, pack_codes),
//     sub-blocks of chosen sizes, headers, descriptors, colour tables and
//     extensions appended one by one (Builder), so that every malformed or
//     unusual case is a few lines;
//   - high: "encode these pixels well" (lzw_encode, encode_gif), a
//     deterministic LZW encoder whose code widths follow the GIF rules, used
//     for well-formed files (giflib reads them back in the tests).
//
// Everything is deterministic: the same input gives the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gifenc {

using Bytes = std::vector<uint8_t>;

// --- codes at chosen widths --------------------------------------------------

// Packs codes least significant bit first, as GIF image data holds them.
class CodeWriter {
 public:
  // Appends the low `width` bits (1..16) of `code`.
  CodeWriter& put(uint16_t code, uint8_t width);
  // The bytes so far; a last partial byte is padded with zero bits.
  Bytes bytes() const;
  size_t bit_count() const { return bits_; }

 private:
  Bytes out_;
  uint32_t acc_ = 0;
  uint8_t pending_ = 0;  // bits in acc_
  size_t bits_ = 0;
};

struct Code {
  uint16_t value;
  uint8_t width;
};
// The codes packed into bytes, e.g. pack_codes({{4, 3}, {1, 3}, {6, 3}, {2, 3}, {5, 4}}).
Bytes pack_codes(std::initializer_list<Code> codes);
Bytes pack_codes(const std::vector<Code>& codes);

// --- sub-blocks ----------------------------------------------------------------

// `data` cut into sub-blocks whose sizes (1..255) are taken from `sizes` in
// turn, repeating the list; the last block takes what is left. The block
// terminator (a size byte of 0) is appended.
Bytes sub_blocks(const Bytes& data, const std::vector<uint8_t>& sizes = {255});

// --- the LZW encoder -------------------------------------------------------------

struct LzwOptions {
  bool clear_at_start = true;   // begin with a clear code
  bool clear_when_full = true;  // a clear code when the table is full; else go on with the full table
  bool end_code = true;         // end with the end-of-information code
  uint16_t clear_every = 0;     // a clear code once this many entries are added (0: only when full)
};

// Compresses colour indices (each below 2^min_code_size) into GIF LZW data
// for a minimum code size of 2..8 (1 is taken as 2, as the format asks).
// The code width follows the decoder's table: it grows after the entry with
// the highest index of the current width has been added, up to 12 bits.
Bytes lzw_encode(const uint8_t* pixels, size_t count, uint8_t min_code_size, const LzwOptions& options = {});
inline Bytes lzw_encode(const Bytes& pixels, uint8_t min_code_size, const LzwOptions& options = {}) {
  return lzw_encode(pixels.data(), pixels.size(), min_code_size, options);
}
// Every pixel as a root code of its own, with a clear code before the width
// would grow: valid data that compresses nothing (the decoder's worst case).
Bytes lzw_encode_uncompressed(const Bytes& pixels, uint8_t min_code_size);

// The minimum code size the format uses for `bits` bits per pixel: 2 for 1 and 2, else bits.
uint8_t min_code_size_for(uint8_t bits);

// --- exact stream pieces -----------------------------------------------------------

// Appends the pieces of a data stream in the order they are called.
class Builder {
 public:
  Builder& raw(const Bytes& bytes);
  Builder& raw(std::initializer_list<uint8_t> bytes);
  // "GIF" and three version bytes ("87a", "89a" or anything).
  Builder& header(const std::string& version = "89a");
  // The logical screen descriptor: width, height, packed byte, background, aspect.
  Builder& screen(uint16_t width, uint16_t height, uint8_t packed, uint8_t background = 0, uint8_t aspect = 0);
  // A colour table of 3 bytes per entry.
  Builder& color_table(const Bytes& rgb);
  // 0x2C and the 9-byte image descriptor.
  Builder& image_descriptor(uint16_t left, uint16_t top, uint16_t width, uint16_t height, uint8_t packed);
  // The LZW minimum code size byte, then `data` in sub-blocks and the terminator.
  Builder& image_data(uint8_t code_size_byte, const Bytes& data, const std::vector<uint8_t>& sizes = {255});
  // 0x21, the label, each block with its size byte, the terminator.
  Builder& extension(uint8_t label, const std::vector<Bytes>& blocks = {});
  // A graphic control extension (4 bytes) with the given delay.
  Builder& graphic_control(uint16_t delay_cs = 0, uint8_t packed = 0, uint8_t transparent = 0);
  Builder& comment(const std::string& text);
  Builder& trailer();

  const Bytes& bytes() const { return out_; }
  size_t size() const { return out_.size(); }

 private:
  Builder& u16(uint16_t value);
  Bytes out_;
};

// --- whole pictures --------------------------------------------------------------------

struct Image {
  uint16_t left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  // A local colour table of 2^bits entries when set (3 bytes per entry).
  std::optional<Bytes> local_table;
  uint8_t bits = 8;  // bits per pixel: the table size and the code size
  Bytes pixels;      // width x height colour indices, top row first
  std::vector<uint8_t> sub_block_sizes = {255};
  LzwOptions lzw = {};
};

struct Picture {
  uint16_t width = 0, height = 0;
  std::optional<Bytes> global_table;  // 2^global_bits entries when set
  uint8_t global_bits = 8;
  uint8_t background = 0;
  std::string version = "89a";
  std::vector<Image> images;
};

// The picture as a well-formed GIF: an interlaced image's rows are written
// in the GIF interlace order (passes 0, 8, 4, 2 / 1).
Bytes encode_gif(const Picture& picture);

// The rows of an image in the order its data deliver them: 0..height-1, or
// the four interlace passes.
std::vector<uint16_t> row_order(uint16_t height, bool interlaced);

// --- content for samples and benchmarks ------------------------------------------------

// A deterministic pseudo-random generator (xorshift), for reproducible content.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  uint64_t next();
  uint32_t below(uint32_t bound) { return static_cast<uint32_t>(next() % bound); }

 private:
  uint64_t state_;
};

// 2^bits entries spread over the colour cube, deterministically from `seed`.
Bytes palette(uint8_t bits, uint64_t seed = 1);
// A grey ramp of 2^bits entries.
Bytes grey_palette(uint8_t bits);
// Photo-like 256-colour content: smooth gradients and shapes with noise,
// which compresses about as well as a dithered photograph.
Bytes photo_like(uint16_t width, uint16_t height, uint64_t seed = 1);
// One photo-like image over the whole screen, with a 256-colour global
// table; both from `seed`.
Picture photo_picture(uint16_t width, uint16_t height, uint64_t seed, bool interlaced = false);
// Two-colour content: shapes and text-like strokes on a plain ground.
Bytes two_colour(uint16_t width, uint16_t height, uint64_t seed = 1);
// Flat content: large areas of one colour each (rectangles over a plain
// ground), indices below 2^bits, as in a diagram or a poster.
Bytes flat(uint16_t width, uint16_t height, uint8_t bits, uint64_t seed = 1);
// Indices below 2^bits, in runs and noise (for the corpus).
Bytes mixed_content(uint16_t width, uint16_t height, uint8_t bits, uint64_t seed);

}  // namespace gifenc
