// Writes the seed inputs of the fuzz corpus: well-formed pictures of every
// table size, interlace, several images, extensions, and the bad inputs a
// hostile file can hold (truncation in every kind of block, code sizes the
// table cannot take, codes above next_code at every width, prefix chains
// without a root, clear and end-of-information codes everywhere, sizes of 0,
// 1 and 65,535, colour tables cut short, extensions without end, data after
// the trailer, a second "GIF"). Each file is named after what it holds.
//
//   make_fuzz_corpus OUT_DIR [SAMPLE.gif...]
//
// The output is the same every time. The committed corpus is these seeds
// merged (-merge=1) with what the fuzzers found.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gifenc/gifenc.h"

namespace {

using gifenc::Builder;
using gifenc::Bytes;
namespace fs = std::filesystem;

fs::path out_dir;
int written = 0;

void save(const std::string& name, const Bytes& bytes) {
  std::ofstream out(out_dir / (name + ".gif"), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ++written;
}

Bytes cut(const Bytes& bytes, size_t length) {
  return Bytes(bytes.begin(), bytes.begin() + std::min(length, bytes.size()));
}

// Emits codes at the width the decoder reads them with: follows the
// decoder's table (next_code, code_limit) as each code is taken.
class CodeStream {
 public:
  explicit CodeStream(uint8_t code_size) : code_size_(code_size) { reset(); }

  uint16_t clear_code() const { return uint16_t(1u << code_size_); }
  uint16_t end_code() const { return uint16_t(clear_code() + 1); }
  uint16_t next_code() const { return next_code_; }
  uint8_t width() const { return width_; }

  CodeStream& code(uint16_t value) {
    writer_.put(value, width_);
    if (value == clear_code()) {
      reset();
    } else if (value == end_code()) {
      ended_ = true;
    } else if (first_) {
      first_ = false;
    } else if (next_code_ < 4096) {
      ++next_code_;
      if (next_code_ >= code_limit_ && code_limit_ < 4096) {
        code_limit_ *= 2;
        ++width_;
      }
    }
    return *this;
  }
  CodeStream& clear() { return code(clear_code()); }
  CodeStream& end() { return code(end_code()); }
  // Root codes until the width reaches `target` (or the table is full).
  CodeStream& grow_to(uint8_t target) {
    uint16_t root = 0;
    while (width_ < target && next_code_ < 4096) code(root++ % clear_code());
    return *this;
  }
  Bytes bytes() const { return writer_.bytes(); }
  bool ended() const { return ended_; }

 private:
  void reset() {
    next_code_ = uint16_t(end_code() + 1);
    code_limit_ = uint16_t(2 * clear_code());
    width_ = uint8_t(code_size_ + 1);
    first_ = true;
  }
  uint8_t code_size_;
  gifenc::CodeWriter writer_;
  uint16_t next_code_ = 0, code_limit_ = 0;
  uint8_t width_ = 0;
  bool first_ = true, ended_ = false;
};

// A 16-colour screen w x h with one image of iw x ih at (left, top) whose
// data are `data` (code size byte `code_size`).
Bytes one_image(uint16_t w, uint16_t h, uint16_t left, uint16_t top, uint16_t iw, uint16_t ih, uint8_t code_size,
                const Bytes& data, uint8_t image_packed = 0, const std::vector<uint8_t>& sizes = {255}) {
  Builder b;
  b.header().screen(w, h, 0x83).color_table(gifenc::palette(4, 3));
  b.image_descriptor(left, top, iw, ih, image_packed).image_data(code_size, data, sizes).trailer();
  return b.bytes();
}

Bytes encoded(uint16_t w, uint16_t h, uint8_t bits, uint64_t seed, const gifenc::LzwOptions& options = {}) {
  return gifenc::lzw_encode(gifenc::mixed_content(w, h, bits, seed), gifenc::min_code_size_for(bits), options);
}

void well_formed() {
  for (uint8_t bits = 1; bits <= 8; ++bits) {
    gifenc::Picture p;
    p.width = 24;
    p.height = 16;
    p.global_bits = bits;
    p.global_table = gifenc::palette(bits, bits);
    gifenc::Image image;
    image.width = 24;
    image.height = 16;
    image.bits = bits;
    image.pixels = gifenc::mixed_content(24, 16, bits, bits);
    p.images.push_back(image);
    save("ok-bits" + std::to_string(bits), gifenc::encode_gif(p));
  }
  {  // interlaced, with a local table, sub-blocks of odd sizes
    gifenc::Picture p;
    p.width = 33;
    p.height = 21;
    p.global_bits = 3;
    p.global_table = gifenc::palette(3, 7);
    gifenc::Image image;
    image.left = 1;
    image.top = 2;
    image.width = 31;
    image.height = 19;
    image.interlaced = true;
    image.bits = 5;
    image.local_table = gifenc::palette(5, 9);
    image.pixels = gifenc::mixed_content(31, 19, 5, 4);
    image.sub_block_sizes = {1, 7, 255, 3};
    p.images.push_back(image);
    save("ok-interlaced-local-table", gifenc::encode_gif(p));
  }
  {  // several images, some local tables, no global table
    gifenc::Picture p;
    p.width = 40;
    p.height = 30;
    for (uint16_t i = 0; i < 6; ++i) {
      gifenc::Image image;
      image.left = uint16_t(i * 6);
      image.top = uint16_t(i * 4);
      image.width = 9;
      image.height = 7;
      image.bits = uint8_t(1 + i);
      image.local_table = gifenc::palette(image.bits, i);
      image.interlaced = (i % 2) == 1;
      image.pixels = gifenc::mixed_content(9, 7, image.bits, i);
      p.images.push_back(image);
    }
    save("ok-six-images-local-tables", gifenc::encode_gif(p));
  }
  {  // screens that each card shows thinned, one to one or in a VESA mode
    const struct {
      uint16_t w, h;
      const char* name;
    } screens[] = {
        {320, 200, "ok-320x200"}, {640, 400, "ok-640x400-thinned-on-vga"}, {1024, 768, "ok-1024x768-small-image"}};
    for (const auto& s : screens) {
      const uint16_t iw = s.w > 320 ? 64 : s.w, ih = s.h > 200 ? 48 : 60;
      Builder b;
      b.header().screen(s.w, s.h, 0xF5).color_table(gifenc::palette(6, 5));
      b.image_descriptor(uint16_t(s.w - iw), 0, iw, ih, 0).image_data(6, encoded(iw, ih, 6, 11)).trailer();
      save(s.name, b.bytes());
    }
  }
  {  // a file larger than the smallest read buffer: refills on the VGA target
    Builder b;
    b.header().screen(160, 100, 0xF5).color_table(gifenc::palette(6, 2));
    b.image_descriptor(0, 0, 160, 100, 0)
        .image_data(6, gifenc::lzw_encode_uncompressed(gifenc::mixed_content(160, 100, 6, 8), 6))
        .trailer();
    save("ok-refills-uncompressed", b.bytes());
  }
  {  // extensions of every kind, 87a, stray bytes between blocks
    Builder b;
    b.header("87a").screen(16, 16, 0x81).color_table(gifenc::palette(2, 1));
    b.graphic_control(10, 1, 3).comment("a comment").extension(0x01, {Bytes(13, 0), Bytes{'t', 'e', 'x', 't'}});
    b.extension(0xFF, {Bytes{'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'}, Bytes{1, 0, 0}});
    b.extension(0x99).raw({0x00, 0x17});
    b.image_descriptor(0, 0, 16, 16, 0).image_data(2, encoded(16, 16, 2, 1)).raw({0x00, 0x00});
    b.trailer();
    save("ok-extensions-87a-stray-bytes", b.bytes());
  }
  {  // the table full without a clear code: 12-bit codes go on
    gifenc::LzwOptions o;
    o.clear_when_full = false;
    save("ok-full-table-no-clear", one_image(120, 80, 0, 0, 120, 80, 4, encoded(120, 80, 4, 12, o)));
    gifenc::LzwOptions n;
    n.clear_at_start = false;
    save("ok-no-clear-at-start", one_image(20, 20, 0, 0, 20, 20, 4, encoded(20, 20, 4, 13, n)));
  }
}

// One of every kind of block, for cutting.
Bytes every_block() {
  Builder b;
  b.header().screen(20, 10, 0xF2).color_table(gifenc::palette(3, 1));
  b.comment("comment block for cutting");
  b.image_descriptor(0, 0, 20, 10, 0x82).color_table(gifenc::palette(3, 2));
  b.image_data(3, encoded(20, 10, 3, 5), {20, 255});
  b.trailer();
  return b.bytes();
}

void truncations() {
  const Bytes whole = every_block();
  // Offsets of the pieces of every_block(): signature 0, version 3, screen 6,
  // global table 13 (24 bytes), comment 37 (3 + 25 + 1), image descriptor 66,
  // local table 76, code size 100, sub-blocks 101.
  const struct {
    size_t at;
    const char* where;
  } cuts[] = {{0, "empty"},
              {2, "signature"},
              {4, "version"},
              {9, "screen-descriptor"},
              {20, "global-table"},
              {38, "extension-label"},
              {39, "extension-size"},
              {50, "extension-data"},
              {65, "extension-end"},
              {70, "image-descriptor"},
              {88, "local-table"},
              {100, "code-size"},
              {101, "sub-block-size"},
              {110, "sub-block-data"},
              {125, "second-sub-block"}};
  for (const auto& c : cuts) save("cut-in-" + std::string(c.where), cut(whole, c.at));
  save("cut-before-trailer", cut(whole, whole.size() - 1));
  save("no-signature", Bytes{'G', 'I', 'X', '8', '9', 'a', 'G', 'G', 'I', 'f'});

  // A sub-block of 255 that runs past the end of the file.
  Bytes data = encoded(20, 10, 3, 5);
  Builder b;
  b.header().screen(20, 10, 0x82).color_table(gifenc::palette(3, 1)).image_descriptor(0, 0, 20, 10, 0);
  b.raw({3, 255}).raw(data);
  save("sub-block-255-past-end", b.bytes());
  // An extension that never ends: blocks until the file stops.
  Builder e;
  e.header().screen(8, 8, 0x80).color_table(gifenc::palette(1, 1)).raw({0x21, 0xFE});
  for (int i = 0; i < 6; ++i) e.raw({40}).raw(Bytes(40, uint8_t('x')));
  save("extension-without-end", e.bytes());
  Builder e2;
  e2.header().screen(8, 8, 0x00).raw({0x21, 0xF9, 200, 1, 2, 3});
  save("extension-size-past-end", e2.bytes());
  // Colour tables cut short.
  Builder g;
  g.header().screen(8, 8, 0x87).raw(Bytes(700, 0x40));
  save("global-table-short", g.bytes());
  Builder l;
  l.header().screen(8, 8, 0x00).image_descriptor(0, 0, 8, 8, 0x87).raw(Bytes(500, 0x10));
  save("local-table-short", l.bytes());
}

void code_sizes() {
  const uint8_t sizes[] = {0, 1, 9, 10, 11, 12, 13, 255};
  for (uint8_t cs : sizes) {
    Bytes data;
    if (cs <= 11) {
      CodeStream s(cs);
      s.clear();
      for (int i = 0; i < 40; ++i) s.code(uint16_t((i * 7) % s.clear_code()));
      s.code(uint16_t(s.next_code() + 3)).code(0).end();
      data = s.bytes();
    } else {
      gifenc::Random r(cs);
      for (int i = 0; i < 60; ++i) data.push_back(uint8_t(r.next()));
    }
    save("code-size-" + std::to_string(cs), one_image(16, 16, 0, 0, 16, 16, cs, data));
  }
}

// For every width, a code above next_code once the stream reads at that width.
void codes_above_next_code() {
  for (uint8_t width = 3; width <= 12; ++width) {
    CodeStream s(2);
    s.clear().code(1).grow_to(width);
    const uint16_t above = uint16_t(std::min<uint32_t>(s.next_code() + 1 + width, (1u << s.width()) - 1));
    s.code(above).code(2).code(above).code(3).end();
    save("code-above-next-code-width-" + std::to_string(width), one_image(64, 64, 0, 0, 64, 64, 2, s.bytes()));
  }
  // The highest code of each width, right after the width grows.
  CodeStream m(8);
  m.clear().code(5);
  while (m.width() < 12 && m.next_code() < 4096) m.code(uint16_t((1u << m.width()) - 1));
  m.code(4095).code(4095).end();
  save("codes-highest-of-each-width", one_image(200, 200, 0, 0, 200, 200, 8, m.bytes()));
}

// Prefix chains that never reach a root: a code above next_code leaves
// last_code above the entry that the next code adds, so that entry's prefix
// is itself; the code of that entry then walks a loop.
void rootless_chains() {
  for (uint8_t width = 3; width <= 12; width = uint8_t(width + 3)) {
    CodeStream s(2);
    s.clear().code(1).grow_to(width);
    const uint16_t loop = uint16_t(s.next_code() + 1);
    s.code(loop).code(0).code(loop).code(loop).code(1).end();
    save("rootless-chain-self-width-" + std::to_string(width), one_image(64, 64, 0, 0, 64, 64, 2, s.bytes()));
  }
  // Stale entries of an earlier table that point at each other after a clear.
  CodeStream t(2);
  t.clear().code(1);
  for (int i = 0; i < 30; ++i) t.code(uint16_t(t.next_code() + 1)).code(uint16_t(i % 4));
  t.clear().code(2);
  for (uint16_t c = 6; c < 40; c = uint16_t(c + 3)) t.code(c);
  t.end();
  save("rootless-chain-stale-entries", one_image(64, 64, 0, 0, 64, 64, 2, t.bytes()));
}

void clear_codes() {
  // A clear code after every n codes.
  for (int n : {1, 2, 5, 61}) {
    CodeStream s(3);
    for (int i = 0; i < 300; ++i) {
      if (i % n == 0) s.clear();
      s.code(uint16_t(i % 8));
    }
    s.end();
    save("clear-every-" + std::to_string(n), one_image(32, 32, 0, 0, 32, 32, 3, s.bytes()));
  }
  // A clear code just before and just after each width grows.
  for (uint8_t width = 4; width <= 12; width = uint8_t(width + 4)) {
    CodeStream before(2);
    before.clear().code(0).grow_to(uint8_t(width - 1));
    while (before.width() == width - 1 && uint32_t{before.next_code()} + 1 < (1u << before.width())) before.code(1);
    before.clear().code(2).code(3).end();
    save("clear-before-width-" + std::to_string(width), one_image(64, 64, 0, 0, 64, 64, 2, before.bytes()));
    CodeStream after(2);
    after.clear().code(0).grow_to(width).clear().clear().code(1).code(6).end();
    save("clear-after-width-" + std::to_string(width), one_image(64, 64, 0, 0, 64, 64, 2, after.bytes()));
  }
  // Clear with the table full, clear as the last code, after the end code.
  CodeStream full(2);
  full.clear().code(0).grow_to(12);
  while (full.next_code() < 4096) full.code(3);
  full.code(7).code(100).clear().code(1).code(6).end();
  save("clear-with-full-table", one_image(256, 256, 0, 0, 256, 256, 2, full.bytes()));
  CodeStream last(2);
  last.clear().code(1).code(2).clear().end().clear().code(3);
  save("clear-last-and-after-end", one_image(8, 8, 0, 0, 8, 8, 2, last.bytes()));
}

void end_codes() {
  CodeStream early(4);
  early.clear().code(3).end();
  Bytes more = early.bytes();
  for (int i = 0; i < 40; ++i) more.push_back(uint8_t(i * 37));
  save("end-code-early-then-data", one_image(30, 30, 0, 0, 30, 30, 4, more, 0, {7, 255}));
  CodeStream first(4);
  first.end().code(1).code(2);
  save("end-code-first", one_image(30, 30, 0, 0, 30, 30, 4, first.bytes()));
  // Late: the data hold far more pixels than the image promises.
  gifenc::LzwOptions o;
  save("more-pixels-than-promised", one_image(40, 40, 0, 0, 10, 3, 4, encoded(40, 40, 4, 21, o)));
  save("more-pixels-interlaced", one_image(40, 40, 5, 5, 10, 3, 4, encoded(40, 40, 4, 22, o), 0x40));
  gifenc::LzwOptions missing;
  missing.end_code = false;
  save("end-code-missing", one_image(30, 30, 0, 0, 30, 30, 4, encoded(30, 30, 4, 23, missing)));
  // Data that end inside a code.
  Bytes half = encoded(30, 30, 4, 24);
  half.resize(half.size() / 2);
  save("data-end-inside-stream", one_image(30, 30, 0, 0, 30, 30, 4, half));
}

void sizes() {
  const uint16_t extents[] = {0, 1, 65535};
  for (uint16_t w : extents) {
    for (uint16_t h : extents) {
      const std::string name = std::to_string(w) + "x" + std::to_string(h);
      save("screen-" + name, one_image(w, h, 0, 0, 12, 12, 4, encoded(12, 12, 4, 30)));
      save("image-" + name, one_image(100, 80, 3, 3, w, h, 4, encoded(40, 40, 4, 31)));
    }
  }
  save("image-far-outside-screen", one_image(100, 80, 65000, 64000, 40, 40, 4, encoded(40, 40, 4, 32)));
  save("image-wraps-past-65535", one_image(100, 80, 65530, 65533, 20, 20, 4, encoded(20, 20, 4, 33), 0x40));
  save("image-below-screen", one_image(320, 200, 0, 190, 320, 60, 4, encoded(320, 60, 4, 34)));
  save("screen-huge-image-small-vga-thinned", one_image(65535, 65535, 30000, 30000, 64, 64, 4, encoded(64, 64, 4, 35)));
  save("screen-1x1-image-640-wide", one_image(1, 1, 0, 0, 640, 4, 4, encoded(640, 4, 4, 36)));
}

void stream_oddities() {
  const Bytes ok = one_image(16, 16, 0, 0, 16, 16, 4, encoded(16, 16, 4, 40));
  Bytes after = ok;
  for (int i = 0; i < 100; ++i) after.push_back(uint8_t(i * 13 + 1));
  save("data-after-trailer", after);
  Bytes two = ok;
  const Bytes second = one_image(8, 8, 0, 0, 8, 8, 4, encoded(8, 8, 4, 41));
  two.insert(two.end(), second.begin(), second.end());
  save("second-gif-after-trailer", two);
  // "GIF" before the real stream, broken partial matches, GIF inside data.
  Bytes lead = {'x', 'G', 'G', 'I', 'F', 'G', 'I', 'G', 'I', 'F'};
  Bytes led = lead;
  led.insert(led.end(), ok.begin() + 3, ok.end());
  save("signature-after-partial-matches", led);
  Bytes inner = {'G', 'I', 'F', '8', '9', 'a', 8, 0, 8, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
  inner.push_back(0x2C);
  for (uint8_t v : {0, 0, 0, 0, 8, 0, 8, 0, 0}) inner.push_back(v);
  inner.push_back(2);
  inner.push_back(6);
  for (uint8_t v : {'G', 'I', 'F', '8', '9', 'a'}) inner.push_back(v);
  inner.insert(inner.end(), ok.begin() + 6, ok.end());
  save("second-gif-inside-data", inner);
  // Many tiny images: a palette load for each.
  Builder many;
  many.header().screen(64, 64, 0xF1).color_table(gifenc::palette(2, 4));
  for (uint16_t i = 0; i < 60; ++i) {
    many.image_descriptor(uint16_t(i % 8 * 8), uint16_t(i / 8 * 8), 8, 8, i % 3 == 0 ? 0x81 : 0);
    if (i % 3 == 0) many.color_table(gifenc::palette(2, i));
    many.image_data(2, encoded(8, 8, 2, i));
  }
  save("sixty-images", many.trailer().bytes());
  // An image without any colour table, and a stream with only a trailer.
  Builder none;
  none.header().screen(10, 10, 0x07).image_descriptor(0, 0, 10, 10, 0).image_data(8, encoded(10, 10, 8, 42)).trailer();
  save("no-colour-table-at-all", none.bytes());
  save("trailer-only", Builder().header().screen(320, 200, 0).trailer().bytes());
}

void copy_samples(int argc, char** argv) {
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    save("sample-" + fs::path(argv[i]).stem().string(), bytes);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR [SAMPLE.gif...]\n", argv[0]);
    return 2;
  }
  out_dir = argv[1];
  fs::create_directories(out_dir);
  well_formed();
  truncations();
  code_sizes();
  codes_above_next_code();
  rootless_chains();
  clear_codes();
  end_codes();
  sizes();
  stream_oddities();
  copy_samples(argc, argv);
  std::printf("%d seed inputs in %s\n", written, out_dir.c_str());
  return 0;
}
