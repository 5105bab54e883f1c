/*
 * Turns pixels into complete GIF files, and also supplies the separate steps for streams put
 * together by hand. Pixels become LZW codes, the codes are packed into bytes low bit first, the
 * bytes are cut into length-prefixed sub-blocks, and a builder appends these between the fixed
 * records of the format. encode_gif runs this whole path for a picture, while the builder itself
 * writes its pieces in call order and does not check that order. The encoder follows a model of
 * the decoder's table, because code widths are not stored in the stream and both sides must widen
 * at the same code. The content generators draw from a seeded generator, so equal arguments give
 * equal pixels.
 */
#include "gifenc/gifenc.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <memory>
#include <stdexcept>

namespace gifenc {

// --- codes at chosen widths --------------------------------------------------

CodeWriter& CodeWriter::put(uint16_t code, uint8_t width) {
  assert(width >= 1 && width <= 16);
  // Bits above the width are masked off, or they would spill into the next code. At most 7 bits
  // are pending on entry, so the accumulator holds no more than 7 + 16 = 23. Example: 4, 1 and 5
  // at 3 bits each make 4 + 8 + 320 = 332 (14Ch): byte 4Ch goes out and one bit, a 1, stays
  // pending.
  acc_ |= uint32_t{static_cast<uint16_t>(code & ((1u << width) - 1))} << pending_;
  pending_ += width;
  bits_ += width;
  while (pending_ >= 8) {
    out_.push_back(static_cast<uint8_t>(acc_));
    acc_ >>= 8;
    pending_ -= 8;
  }
  return *this;
}

Bytes CodeWriter::bytes() const {
  // Works on a copy, so the writer can take more codes afterwards. A last partial byte goes out
  // with zeros in its unused high bits.
  Bytes out = out_;
  if (pending_ > 0) out.push_back(static_cast<uint8_t>(acc_));
  return out;
}

Bytes pack_codes(const std::vector<Code>& codes) {
  CodeWriter writer;
  for (const Code& c : codes) writer.put(c.value, c.width);
  return writer.bytes();
}

Bytes pack_codes(std::initializer_list<Code> codes) { return pack_codes(std::vector<Code>(codes)); }

// --- sub-blocks ----------------------------------------------------------------

Bytes sub_blocks(const Bytes& data, const std::vector<uint8_t>& sizes) {
  if (sizes.empty()) throw std::invalid_argument("sub_blocks: no sizes");
  Bytes out;
  size_t at = 0, turn = 0;
  while (at < data.size()) {
    // The sizes are used in turn and start over: 6 bytes with sizes {3, 1} give blocks of 3, 1 and
    // 2. A 0 in the list throws only when its turn comes, since written out it would end the data
    // early.
    const uint8_t want = sizes[turn++ % sizes.size()];
    if (want == 0) throw std::invalid_argument("sub_blocks: a size of 0 is the terminator");
    const size_t n = std::min<size_t>(want, data.size() - at);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<ptrdiff_t>(at), data.begin() + static_cast<ptrdiff_t>(at + n));
    at += n;
  }
  // The terminator is written for empty data too, which then consists of this one byte.
  out.push_back(0);
  return out;
}

// --- the LZW encoder -------------------------------------------------------------

namespace {

constexpr uint16_t kTableSize = 4096;

// The string table of the encoder: (prefix code, next byte) -> code, open
// addressing with a generation stamp so that a clear costs nothing.
class StringTable {
 public:
  // Raising the generation makes every stamp stale at once. Stamps start at 0 and the generation
  // at 1, so a new table is empty as well.
  void clear() { ++generation_; }
  // The code of prefix + byte, or -1.
  int find(uint16_t prefix, uint8_t byte) const {
    const uint32_t key = (uint32_t{prefix} << 8) | byte;
    // Linear probing from the hash slot. Single entries are never removed, so the first stale slot
    // proves the key absent; the low load guarantees that such a slot exists.
    for (uint32_t i = hash(key);; i = (i + 1) & kMask) {
      if (stamp_[i] != generation_) return -1;
      if (key_[i] == key) return value_[i];
    }
  }
  // The pair must not be in the table yet. lzw_encode calls this only after find has returned -1
  // for the same pair.
  void add(uint16_t prefix, uint8_t byte, uint16_t code) {
    const uint32_t key = (uint32_t{prefix} << 8) | byte;
    uint32_t i = hash(key);
    while (stamp_[i] == generation_) i = (i + 1) & kMask;
    stamp_[i] = generation_;
    key_[i] = key;
    value_[i] = code;
  }

 private:
  static constexpr uint32_t kSlots = 16384;  // at most 4,096 live: load below 1/4
  static constexpr uint32_t kMask = kSlots - 1;
  // The product is taken modulo 2^32 and its top 14 bits are kept, which gives 0..16383, exactly
  // the slot numbers. A change of kSlots needs a matching shift.
  static uint32_t hash(uint32_t key) { return (key * 2654435761u) >> 18; }
  std::array<uint32_t, kSlots> key_{};
  std::array<uint16_t, kSlots> value_{};
  std::array<uint32_t, kSlots> stamp_{};
  uint32_t generation_ = 1;
};

// What a GIF decoder knows while it reads the codes: its next free entry and
// the width of the next code. The encoder runs one entry ahead of it.
struct DecoderView {
  // limit is 2^width, the first code that no longer fits the present width.
  uint16_t clear = 0, next = 0, limit = 0;
  uint8_t min = 0, width = 0;
  bool first = true;

  void reset() {
    // The codes clear and clear + 1 (end) are reserved, so the first free entry is clear + 2.
    next = static_cast<uint16_t>(clear + 2);
    width = static_cast<uint8_t>(min + 1);
    limit = static_cast<uint16_t>(1u << width);
    first = true;
  }
  // The decoder has read one code that is neither clear nor end.
  void took_data_code() {
    // The first code after a clear has no predecessor to extend, so the decoder adds no entry for
    // it.
    if (first) {
      first = false;
      return;
    }
    // A full table stays as it is, and the width stays at 12 bits. Example with min 2: next starts
    // at 6 and limit at 8; the second data code makes next 7, the third makes it 8, so the fourth
    // code is written with 4 bits.
    if (next < kTableSize) {
      ++next;
      if (next >= limit && limit < kTableSize) {
        limit = static_cast<uint16_t>(limit * 2);
        ++width;
      }
    }
  }
};

}  // namespace

// With a minimum of 1, clear would be 2, end 3 and the first entry 4, which does not fit the
// starting width of 2 bits. GIF therefore uses 2 for two-colour images.
uint8_t min_code_size_for(uint8_t bits) { return bits < 2 ? 2 : bits; }

// Extends the current string while the table knows it, then emits its code and enters the string
// plus the next byte. Pixels 1 1 1 1 with min 2, a clear at the start and an end code give 4, 1,
// 6, 1, 5: code 6 stands for "1 1", and the final 5 already takes 4 bits because three data codes
// came before it.
Bytes lzw_encode(const uint8_t* pixels, size_t count, uint8_t min_code_size, const LzwOptions& options) {
  const uint8_t min = min_code_size_for(min_code_size);
  if (min > 8) throw std::invalid_argument("lzw_encode: minimum code size above 8");
  const uint16_t clear = static_cast<uint16_t>(1u << min);
  const uint16_t end = static_cast<uint16_t>(clear + 1);

  auto table = std::make_unique<StringTable>();
  DecoderView decoder{clear, 0, 0, min, 0, true};
  decoder.reset();
  uint16_t next_entry = static_cast<uint16_t>(end + 1);  // the encoder's own next free code
  CodeWriter out;

  // The clear must go out at the old width, before the decoder model is reset, because the decoder
  // still reads it at that width.
  auto reset = [&] {
    out.put(clear, decoder.width);
    decoder.reset();
    table->clear();
    next_entry = static_cast<uint16_t>(end + 1);
  };
  auto emit = [&](uint16_t code) {
    out.put(code, decoder.width);
    decoder.took_data_code();
  };

  if (options.clear_at_start) out.put(clear, decoder.width);
  if (count > 0) {
    // Checked before any pixel is encoded: a value of clear or above would be read as a control
    // code or a table entry.
    for (size_t i = 0; i < count; ++i)
      if (pixels[i] >= clear) throw std::invalid_argument("lzw_encode: pixel out of range for the code size");
    uint16_t current = pixels[0];
    for (size_t i = 1; i < count; ++i) {
      const uint8_t byte = pixels[i];
      const int found = table->find(current, byte);
      if (found >= 0) {
        current = static_cast<uint16_t>(found);
        continue;
      }
      emit(current);
      // When the table is full and no clear is wanted, encoding goes on with the entries it has.
      if (next_entry < kTableSize) {
        table->add(current, byte, next_entry);
        ++next_entry;
        // Reaching 4096 means code 4095, the last one, has just been assigned. clear_every instead
        // counts the entries added since the last clear, with 0 turning it off.
        if (next_entry == kTableSize && options.clear_when_full)
          reset();
        else if (options.clear_every != 0 && next_entry - (end + 1) == options.clear_every)
          reset();
      }
      // The byte that broke the match starts the next string. After a reset this still holds,
      // since single pixels are codes without any table entry.
      current = byte;
    }
    // The string still being matched has not been emitted yet; with a single pixel this is the
    // only data code.
    emit(current);
  }
  if (options.end_code) out.put(end, decoder.width);
  return out.bytes();
}

Bytes lzw_encode_uncompressed(const Bytes& pixels, uint8_t min_code_size) {
  const uint8_t min = min_code_size_for(min_code_size);
  const uint16_t clear = static_cast<uint16_t>(1u << min);
  const uint8_t width = static_cast<uint8_t>(min + 1);
  // After a clear the decoder adds an entry for every code but the first;
  // clear_code - 2 codes keep its next free entry below 2^width.
  const size_t run = clear - 2u;
  CodeWriter out;
  // Starting with a full run puts a clear before the first pixel. With min 2 the run is 2, so
  // every two pixels are preceded by a clear and all codes stay 3 bits wide. No pixels give just
  // the end code.
  size_t in_run = run;
  for (uint8_t p : pixels) {
    if (in_run == run) {
      out.put(clear, width);
      in_run = 0;
    }
    out.put(p, width);
    ++in_run;
  }
  out.put(static_cast<uint16_t>(clear + 1), width);
  return out.bytes();
}

// --- exact stream pieces -----------------------------------------------------------

Builder& Builder::raw(const Bytes& bytes) {
  out_.insert(out_.end(), bytes.begin(), bytes.end());
  return *this;
}

Builder& Builder::raw(std::initializer_list<uint8_t> bytes) {
  out_.insert(out_.end(), bytes.begin(), bytes.end());
  return *this;
}

// GIF stores words low byte first: 320 (0140h) becomes 40h 01h.
Builder& Builder::u16(uint16_t value) {
  out_.push_back(static_cast<uint8_t>(value & 0xFF));
  out_.push_back(static_cast<uint8_t>(value >> 8));
  return *this;
}

Builder& Builder::header(const std::string& version) {
  raw({'G', 'I', 'F'});
  for (char c : version) out_.push_back(static_cast<uint8_t>(c));
  return *this;
}

Builder& Builder::screen(uint16_t width, uint16_t height, uint8_t packed, uint8_t background, uint8_t aspect) {
  u16(width).u16(height);
  return raw({packed, background, aspect});
}

Builder& Builder::color_table(const Bytes& rgb) { return raw(rgb); }

Builder& Builder::image_descriptor(uint16_t left, uint16_t top, uint16_t width, uint16_t height, uint8_t packed) {
  out_.push_back(0x2C);
  u16(left).u16(top).u16(width).u16(height);
  out_.push_back(packed);
  return *this;
}

// The code size byte is written as given and not compared with the data, so the caller must pass
// the minimum size the codes were made with.
Builder& Builder::image_data(uint8_t code_size_byte, const Bytes& data, const std::vector<uint8_t>& sizes) {
  out_.push_back(code_size_byte);
  return raw(sub_blocks(data, sizes));
}

Builder& Builder::extension(uint8_t label, const std::vector<Bytes>& blocks) {
  raw({0x21, label});
  for (const Bytes& b : blocks) {
    // A length of 0 would be read as the terminator, and more than 255 does not fit the length
    // byte. The introducer and any earlier blocks are already in the builder when this throws.
    if (b.empty() || b.size() > 255) throw std::invalid_argument("extension: block sizes are 1..255");
    out_.push_back(static_cast<uint8_t>(b.size()));
    raw(b);
  }
  out_.push_back(0);
  return *this;
}

Builder& Builder::graphic_control(uint16_t delay_cs, uint8_t packed, uint8_t transparent) {
  return extension(0xF9,
                   {{packed, static_cast<uint8_t>(delay_cs & 0xFF), static_cast<uint8_t>(delay_cs >> 8), transparent}});
}

Builder& Builder::comment(const std::string& text) {
  std::vector<Bytes> blocks;
  // 600 characters become blocks of 255, 255 and 90. An empty text yields no block, only the
  // terminator.
  for (size_t at = 0; at < text.size(); at += 255) {
    const size_t n = std::min<size_t>(255, text.size() - at);
    blocks.emplace_back(text.begin() + static_cast<ptrdiff_t>(at), text.begin() + static_cast<ptrdiff_t>(at + n));
  }
  return extension(0xFE, blocks);
}

Builder& Builder::trailer() {
  out_.push_back(0x3B);
  return *this;
}

// --- whole pictures --------------------------------------------------------------------

namespace {

// The format stores the table size as bits - 1, so 8 bits (256 colours) become 7.
uint8_t table_bits_field(uint8_t bits) {
  if (bits < 1 || bits > 8) throw std::invalid_argument("colour table bits are 1..8");
  return static_cast<uint8_t>(bits - 1);
}

// Three bytes per colour: 2 bits need 12 bytes. encode_gif passes the bits through
// table_bits_field first, which keeps this shift in range.
void check_table(const Bytes& table, uint8_t bits) {
  if (table.size() != 3u << bits) throw std::invalid_argument("colour table size does not match its bits");
}

}  // namespace

std::vector<uint16_t> row_order(uint16_t height, bool interlaced) {
  std::vector<uint16_t> rows;
  rows.reserve(height);
  if (!interlaced) {
    for (uint32_t y = 0; y < height; ++y) rows.push_back(static_cast<uint16_t>(y));
    return rows;
  }
  // Passes that start at or below the image's bottom edge add nothing: height 2 gives rows 0, 1.
  // The row counter is 32 bits wide because a 16-bit one would wrap at heights near 65535 and
  // never end the loop.
  static constexpr uint8_t kStart[4] = {0, 4, 2, 1};
  static constexpr uint8_t kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (uint32_t y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(static_cast<uint16_t>(y));
  return rows;
}

Bytes encode_gif(const Picture& picture) {
  Builder b;
  b.header(picture.version);
  // The bits are validated even when there is no global table, so global_bits must be 1..8 in
  // every picture.
  uint8_t packed = static_cast<uint8_t>(0x70 | table_bits_field(picture.global_bits));
  if (picture.global_table) packed |= 0x80;
  b.screen(picture.width, picture.height, packed, picture.background);
  if (picture.global_table) {
    check_table(*picture.global_table, picture.global_bits);
    b.color_table(*picture.global_table);
  }
  for (const Image& image : picture.images) {
    // The product is formed in size_t, since 65535 x 65535 exceeds a 32-bit int.
    if (image.pixels.size() != size_t{image.width} * image.height)
      throw std::invalid_argument("encode_gif: pixel count is not width x height");
    uint8_t ipacked = table_bits_field(image.bits);
    if (image.local_table) ipacked |= 0x80;
    if (image.interlaced) ipacked |= 0x40;
    b.image_descriptor(image.left, image.top, image.width, image.height, ipacked);
    if (image.local_table) {
      check_table(*image.local_table, image.bits);
      b.color_table(*image.local_table);
    }
    // Picture pixels are stored top to bottom, but LZW runs over the rows in transmission order,
    // so interlaced rows are rearranged before encoding.
    Bytes data_order;
    data_order.reserve(image.pixels.size());
    for (uint16_t y : row_order(image.height, image.interlaced)) {
      const auto row = image.pixels.begin() + static_cast<ptrdiff_t>(size_t{y} * image.width);
      data_order.insert(data_order.end(), row, row + image.width);
    }
    // The code size comes from the image's own bits, also when it uses the global table.
    // lzw_encode throws on pixels that do not fit it.
    const uint8_t min = min_code_size_for(image.bits);
    b.image_data(min, lzw_encode(data_order, min, image.lzw), image.sub_block_sizes);
  }
  b.trailer();
  return b.bytes();
}

// --- content for samples and benchmarks ------------------------------------------------

uint64_t Random::next() {
  // A xorshift step: a state of 0 would stay 0 forever, while any other state never reaches it.
  // Changing a shift changes all generated content.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 7;
  state_ ^= state_ << 17;
  return state_;
}

Bytes palette(uint8_t bits, uint64_t seed) {
  Random r(seed);
  const uint32_t n = 1u << bits;
  Bytes out(3 * n);
  // Red climbs from 0 to 255 while blue falls; green runs three times as fast and wraps at 256.
  for (uint32_t i = 0; i < n; ++i) {
    // A ramp through the colour cube, shuffled a little per seed.
    const uint32_t t = i * 255 / (n > 1 ? n - 1 : 1);
    out[3 * i + 0] = static_cast<uint8_t>(t);
    out[3 * i + 1] = static_cast<uint8_t>((t * 3 + r.below(32)) & 0xFF);
    out[3 * i + 2] = static_cast<uint8_t>(255 - t);
  }
  return out;
}

Bytes grey_palette(uint8_t bits) {
  const uint32_t n = 1u << bits;
  Bytes out(3 * n);
  for (uint32_t i = 0; i < n; ++i) {
    // Even steps from black to white: 2 bits give 0, 85, 170, 255.
    const auto v = static_cast<uint8_t>(n > 1 ? i * 255 / (n - 1) : 0);
    out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = v;
  }
  return out;
}

Picture photo_picture(uint16_t width, uint16_t height, uint64_t seed, bool interlaced) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  // All 8 bits are needed because photo_like can produce any byte value. Palette and pixels each
  // start their own generator from the seed, so neither affects the other's draws.
  picture.global_table = palette(8, seed);
  picture.global_bits = 8;
  Image image;
  image.width = width;
  image.height = height;
  image.interlaced = interlaced;
  image.pixels = photo_like(width, height, seed);
  picture.images = {image};
  return picture;
}

Bytes photo_like(uint16_t width, uint16_t height, uint64_t seed) {
  Random r(seed);
  Bytes out(size_t{width} * height);
  // A few soft blobs over a diagonal gradient; a photograph reduced to 256
  // colours shows smooth areas broken up by dither noise.
  struct Blob {
    int32_t x, y, r2, shift;
  };
  std::vector<Blob> blobs;
  for (int i = 0; i < 12; ++i) {
    const int32_t radius = 20 + static_cast<int32_t>(r.below(std::max<uint32_t>(21, width / 4)));
    // Braced initialisers are evaluated left to right, so the draws come in the fixed order x, y,
    // shift. A zero width or height is replaced by 1 as the bound.
    blobs.push_back({static_cast<int32_t>(r.below(width ? width : 1)),
                     static_cast<int32_t>(r.below(height ? height : 1)), radius * radius,
                     static_cast<int32_t>(r.below(96))});
  }
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // The gradient alone reaches at most 159 + 95 = 254. Overlapping blobs can push the sum past
      // 255, and it then wraps when stored.
      int32_t v = static_cast<int32_t>((x * 160) / (width ? width : 1) + (y * 96) / (height ? height : 1));
      for (const Blob& b : blobs) {
        const int32_t dx = static_cast<int32_t>(x) - b.x, dy = static_cast<int32_t>(y) - b.y;
        if (dx * dx + dy * dy < b.r2) v += b.shift;
      }
      // One number is drawn for every pixel, used or not. Its two low bits select about a quarter
      // of the pixels, which move by -2 to 2.
      const uint64_t noise = r.next();
      if ((noise & 3) == 0) v += static_cast<int32_t>((noise >> 8) % 5) - 2;  // dither
      out[size_t{y} * width + x] = static_cast<uint8_t>(v & 0xFF);
    }
  }
  return out;
}

Bytes two_colour(uint16_t width, uint16_t height, uint64_t seed) {
  Random r(seed);
  Bytes out(size_t{width} * height, 0);
  // Rectangles, and short strokes like lines of text.
  for (int i = 0; i < 40; ++i) {
    const uint32_t x0 = r.below(width ? width : 1), y0 = r.below(height ? height : 1);
    const uint32_t w = 1 + r.below(std::max<uint32_t>(1, width / 6)),
                   h = 1 + r.below(std::max<uint32_t>(1, height / 6));
    // Clipped at the right and bottom edges. Pixels are toggled, so where two rectangles overlap
    // the colour turns back.
    for (uint32_t y = y0; y < std::min<uint32_t>(height, y0 + h); ++y)
      for (uint32_t x = x0; x < std::min<uint32_t>(width, x0 + w); ++x) out[size_t{y} * width + x] ^= 1;
  }
  // Bands of 8 rows, 24 apart, with a margin of 16 columns. The loop condition keeps the lowest
  // row of a band inside the image.
  for (uint32_t line = 8; line + 8 < height; line += 24)
    for (uint32_t x = 16; x + 16 < width; ++x)
      if (r.below(4) != 0) out[size_t{line + r.below(8)} * width + x] = 1;
  return out;
}

Bytes flat(uint16_t width, uint16_t height, uint8_t bits, uint64_t seed) {
  Random r(seed);
  const uint32_t colours = 1u << bits;
  Bytes out(size_t{width} * height, 0);
  for (int i = 0; i < 24; ++i) {
    const uint32_t x0 = r.below(width ? width : 1), y0 = r.below(height ? height : 1);
    const uint32_t w = 1 + r.below(std::max<uint32_t>(1, width / 3)),
                   h = 1 + r.below(std::max<uint32_t>(1, height / 3));
    // Later rectangles paint over earlier ones, and what none covers stays colour 0.
    const auto colour = static_cast<uint8_t>(r.below(colours));
    for (uint32_t y = y0; y < std::min<uint32_t>(height, y0 + h); ++y)
      std::fill_n(out.begin() + static_cast<ptrdiff_t>(size_t{y} * width + x0), std::min<uint32_t>(width, x0 + w) - x0,
                  colour);
  }
  return out;
}

Bytes mixed_content(uint16_t width, uint16_t height, uint8_t bits, uint64_t seed) {
  Random r(seed);
  const uint32_t colours = 1u << bits;
  Bytes out(size_t{width} * height);
  size_t i = 0;
  while (i < out.size()) {
    // Alternate runs of one colour, repeated patterns and plain noise.
    const uint32_t kind = r.below(3);
    // At least one pixel per turn, so the loop ends; the last run is cut to what is left.
    const size_t n = std::min<size_t>(out.size() - i, 1 + r.below(64));
    const auto colour = static_cast<uint8_t>(r.below(colours));
    for (size_t k = 0; k < n; ++k, ++i) {
      // The pattern repeats every three pixels: colour 3 of 4 gives 3, 0, 1, 3, 0, 1. Noise
      // ignores the colour drawn above.
      if (kind == 0)
        out[i] = colour;
      else if (kind == 1)
        out[i] = static_cast<uint8_t>((colour + k % 3) % colours);
      else
        out[i] = static_cast<uint8_t>(r.below(colours));
    }
  }
  return out;
}

}  // namespace gifenc
