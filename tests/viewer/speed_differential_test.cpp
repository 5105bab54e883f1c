// The block decoder and the run plotters against the plain path: every file
// of a corpus is shown twice by the whole program, once as it runs (a
// sub-block at a time into the mode plotters) and once with lzw_fast_path
// off (every byte through decom_plot, every pixel through plot_pixel), and
// everything a user or the machine can see must be the same: the card's
// whole video memory, the DAC, the palette registers, the call log (every
// 4F05h window selection with its registers, every DOS call), the frames at
// the pauses, standard output and the exit status.
//
// The corpus: well-formed pictures of many sizes and depths 1 to 8,
// interlaced, several images, sub-blocks of many sizes, shown one to one in
// VESA modes at 64 KB, 4 KB and (32 KB windows) 16 KB granularity and
// thinned to mode 13h; the placement's edge cases (widths of 0, images off
// the screen, wrapped limits, more pixels than the image has, 16-bit offset
// wrap); corrupt data (random codes, chains that overflow the stack, codes
// above next_code, stale entries of an earlier image, code sizes 0, 1 and
// above 11, data after the end code, truncation, byte flips); and the
// benchmark's files, also on the default card (thinned past 1280x1024).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "speed_corpus/speed_corpus.h"
#include "support/gif_in_process.h"
#include "support/gif_lzw_test_support.h"
#include "support/harness.h"
#include "viewer/lzw/lzw.h"
#include "viewer/lzw/lzw_internal.h"

namespace {

using gifenc::Builder;
using gifenc::Bytes;
using gifenc::CodeWriter;
using harness::Outcome;
using harness::Scenario;
using harness::TempDir;

struct NamedCard {
  std::string name;
  pc::Card card;
};

// The cards of the corpus. 2 MiB hold every default mode; the large modes
// that the speed cards add run past it into banks beyond video memory. The
// default card's largest mode, 1280x1024, thins wider screens out in a VESA
// mode, where windows are used up in mid-stretch.
std::vector<NamedCard> corpus_cards() {
  constexpr uint32_t kMemory = 2u << 20;
  return {{"VESA to 4000x3000, 64 KB granularity", speed_corpus::vesa_card(64, 64, kMemory)},
          {"VESA to 4000x3000, 4 KB granularity", speed_corpus::vesa_card(4, 64, kMemory)},
          {"VESA to 1280x1024, 64 KB granularity", speed_corpus::vesa_card(64, 64, kMemory, false)},
          {"VESA to 1280x1024, 32 KB window, 16 KB granularity", speed_corpus::vesa_card(16, 32, kMemory, false)},
          {"VGA, mode 13h", pc::vga_card()}};
}

Outcome show(const TempDir& dir, const pc::Card& card, bool fast) {
  Scenario s = harness::in_folder(dir.path(), {"A.GIF"});
  s.config.card = card;
  s.capture_video_memory = true;
  if (!fast) s.before_run = [] { lzw_fast_path = false; };
  return harness::run(s);
}

std::string call_text(const pc::CallRecord& c) {
  char text[96];
  std::snprintf(text, sizeof text, "int %02Xh AX=%04X BX=%04X CX=%04X DX=%04X ES=%04X DI=%04X", c.interrupt, c.ax, c.bx,
                c.cx, c.dx, c.es, c.di);
  return text + (c.detail.empty() ? "" : " " + c.detail);
}

template <typename T>
size_t first_difference(const std::vector<T>& a, const std::vector<T>& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

// Everything that the two runs show must be the same.
void expect_same(const Outcome& fast, const Outcome& plain, const std::string& what) {
  ASSERT_TRUE(plain.exited) << what << ", plain path: " << plain.crash;
  ASSERT_TRUE(fast.exited) << what << ", fast path: " << fast.crash;
  EXPECT_EQ(fast.status, plain.status) << what;
  EXPECT_EQ(fast.output, plain.output) << what;
  EXPECT_EQ(fast.mode, plain.mode) << what;
  ASSERT_EQ(fast.video_memory.size(), plain.video_memory.size()) << what;
  EXPECT_FALSE(plain.video_memory.empty()) << what;
  const size_t at = first_difference(fast.video_memory, plain.video_memory);
  EXPECT_EQ(at, plain.video_memory.size())
      << what << ": video memory differs first at byte " << at << " (fast " << int(fast.video_memory[at]) << ", plain "
      << int(plain.video_memory[at]) << ")";
  EXPECT_EQ(fast.screen, plain.screen) << what;
  EXPECT_EQ(fast.dac, plain.dac) << what;
  EXPECT_EQ(fast.palette, plain.palette) << what;
  std::vector<std::string> fast_calls, plain_calls;
  for (const auto& c : fast.calls) fast_calls.push_back(call_text(c));
  for (const auto& c : plain.calls) plain_calls.push_back(call_text(c));
  const size_t call = first_difference(fast_calls, plain_calls);
  EXPECT_EQ(call, plain_calls.size()) << what << ": calls differ first at call " << call << " of " << plain_calls.size()
                                      << ": fast "
                                      << (call < fast_calls.size() ? fast_calls[call] : std::string("(none)"))
                                      << ", plain " << (call < plain_calls.size() ? plain_calls[call] : "(none)");
  EXPECT_EQ(fast_calls.size(), plain_calls.size()) << what;
  ASSERT_EQ(fast.frames.size(), plain.frames.size()) << what;
  for (size_t i = 0; i < plain.frames.size(); ++i) {
    EXPECT_TRUE(fast.frames[i].pixels == plain.frames[i].pixels) << what << ": frame " << i;
    EXPECT_EQ(fast.frames[i].dac, plain.frames[i].dac) << what << ": frame " << i;
  }
}

struct CorpusFile {
  std::string name;
  Bytes bytes;
};

void compare_over(const std::vector<CorpusFile>& files, const std::vector<NamedCard>& cards) {
  TempDir dir;
  for (const CorpusFile& f : files) {
    dir.write("A.GIF", f.bytes);
    for (const NamedCard& card : cards) {
      const Outcome fast = show(dir, card.card, true);
      const Outcome plain = show(dir, card.card, false);
      expect_same(fast, plain, f.name + " on " + card.name);
    }
  }
}

// --- well-formed pictures --------------------------------------------------------

Bytes picture(uint16_t w, uint16_t h, uint8_t bits, bool interlaced, std::vector<uint8_t> sizes, uint64_t seed,
              const gifenc::LzwOptions& lzw = {}) {
  gifenc::Picture p;
  p.width = w;
  p.height = h;
  p.global_bits = bits;
  p.global_table = gifenc::palette(bits, seed);
  gifenc::Image image;
  image.width = w;
  image.height = h;
  image.bits = bits;
  image.interlaced = interlaced;
  image.pixels = seed % 3 != 0 ? gifenc::mixed_content(w, h, bits, seed) : gifenc::flat(w, h, bits, seed);
  image.sub_block_sizes = std::move(sizes);
  image.lzw = lzw;
  p.images.push_back(std::move(image));
  return gifenc::encode_gif(p);
}

TEST(SpeedDifferential, WellFormedPicturesOfEverySizeAndDepthShowTheSameOnBothPaths) {
  struct Size {
    uint16_t w, h;
  };
  // Tiny, the 13h screen and just past it, the VESA modes, wider than any
  // mode, and odd widths that cross windows mid-row.
  const Size sizes[] = {{1, 1},     {5, 3},     {33, 17},    {320, 200},   {321, 200}, {640, 400}, {640, 480},
                        {800, 600}, {1000, 70}, {1024, 768}, {1280, 1024}, {1500, 90}, {2100, 30}, {97, 1300}};
  const std::vector<uint8_t> splits[] = {{255}, {1}, {7, 200, 13}, {64}, {2, 255}};
  std::vector<CorpusFile> files;
  for (size_t i = 0; i < std::size(sizes); ++i) {
    const auto bits = static_cast<uint8_t>(1 + i % 8);
    const bool interlaced = i % 3 == 1;
    char name[96];
    std::snprintf(name, sizeof name, "%ux%u, %u bits%s", sizes[i].w, sizes[i].h, bits,
                  interlaced ? ", interlaced" : "");
    files.push_back({name, picture(sizes[i].w, sizes[i].h, bits, interlaced, splits[i % 5], 11 + i)});
  }
  compare_over(files, corpus_cards());
}

TEST(SpeedDifferential, EveryDepthAndCodeStreamVariantShowsTheSameOnBothPaths) {
  std::vector<CorpusFile> files;
  for (uint8_t bits = 1; bits <= 8; ++bits) {
    files.push_back({"depth " + std::to_string(bits), picture(200, 150, bits, bits % 2 == 0, {17, 255}, 40 + bits)});
  }
  gifenc::LzwOptions no_leading_clear;
  no_leading_clear.clear_at_start = false;
  gifenc::LzwOptions full_table;  // the table fills and the codes go on at 12 bits
  full_table.clear_when_full = false;
  gifenc::LzwOptions no_end;
  no_end.end_code = false;
  gifenc::LzwOptions often;
  often.clear_every = 37;
  files.push_back({"no leading clear", picture(300, 200, 8, false, {255}, 51, no_leading_clear)});
  files.push_back({"full table, no clear", picture(640, 480, 8, false, {255}, 53, full_table)});
  files.push_back({"full table, 2 colours", picture(640, 480, 1, true, {99}, 54, full_table)});
  files.push_back({"no end code", picture(100, 100, 4, false, {255}, 55, no_end)});
  files.push_back({"a clear every 37 entries", picture(640, 480, 8, false, {3, 255}, 57, often)});
  {
    // Two images whose codes are the same and whose strings are not (the
    // second's colours are the first's plus one), neither with a leading
    // clear: nothing of the first image's strings may be taken for the
    // second's.
    gifenc::Picture p;
    p.width = 640;
    p.height = 480;
    p.global_bits = 4;
    p.global_table = gifenc::palette(4, 58);
    for (int i = 0; i < 2; ++i) {
      gifenc::Image image;
      image.width = 640;
      image.height = 480;
      image.bits = 4;
      image.pixels = gifenc::flat(640, 480, 4, 58);
      for (uint8_t& px : image.pixels) px = static_cast<uint8_t>((px + i) & 15);
      image.lzw = no_leading_clear;
      p.images.push_back(std::move(image));
    }
    files.push_back({"two images of the same codes, other colours, no leading clear", gifenc::encode_gif(p)});
  }
  compare_over(files, corpus_cards());
}

TEST(SpeedDifferential, SeveralImagesWithLocalTablesAndOffsetsShowTheSameOnBothPaths) {
  Builder b;
  b.header().screen(640, 480, 0xF7).color_table(gifenc::palette(8, 2));
  struct Placed {
    uint16_t left, top, w, h;
    uint8_t packed;
  };
  // Inside, overlapping the screen's edges, past the logical screen,
  // interlaced, with local tables of several sizes.
  const Placed images[] = {{0, 0, 640, 480, 0x00},   {600, 10, 100, 50, 0x80},  {10, 450, 300, 80, 0x41},
                           {700, 500, 40, 40, 0x00}, {123, 77, 257, 129, 0xC7}, {639, 479, 3, 3, 0x00},
                           {0, 200, 640, 9, 0x40}};
  uint64_t seed = 70;
  for (const Placed& im : images) {
    const uint8_t bits = (im.packed & 0x80) ? static_cast<uint8_t>((im.packed & 7) + 1) : 8;
    b.image_descriptor(im.left, im.top, im.w, im.h, im.packed);
    if (im.packed & 0x80) b.color_table(gifenc::palette(bits, seed));
    Bytes pixels = gifenc::mixed_content(im.w, im.h, bits, seed++);
    if (im.packed & 0x40) {
      Bytes rows;
      for (uint16_t y : gifenc::row_order(im.h, true))
        rows.insert(rows.end(), pixels.begin() + size_t{y} * im.w, pixels.begin() + size_t{y + 1u} * im.w);
      pixels = rows;
    }
    b.image_data(gifenc::min_code_size_for(bits), gifenc::lzw_encode(pixels, bits),
                 {static_cast<uint8_t>(seed * 13 % 255 + 1)});
  }
  b.trailer();
  // The same images on a screen of 320 x 200, so that they lie far outside it.
  Bytes small = b.bytes();
  small[6] = 64;
  small[7] = 1;
  small[8] = 200;
  small[9] = 0;
  compare_over({{"seven images on 640x480", b.bytes()}, {"seven images on 320x200", small}}, corpus_cards());
}

// Images each wider than the one before, on screens that the modes thin out
// (640 wide on mode 13h, 2000 wide on the cards up to 1280x1024): the rows'
// course of thinning grows from image to image. Both files are shown in one
// run, so that the second starts with the first one's course at hand.
TEST(SpeedDifferential, ImagesGrowingWiderOnAThinnedScreenShowTheSameOnBothPaths) {
  struct Screen {
    uint16_t w, h;
    std::vector<std::array<uint16_t, 3>> images;  // left, width, height
  };
  const Screen screens[] = {
      {640, 480, {{5, 3, 4}, {100, 37, 9}, {11, 100, 20}, {40, 105, 7}, {300, 257, 30}, {0, 640, 12}}},
      {2000, 1200, {{7, 50, 5}, {900, 301, 8}, {33, 1500, 6}, {0, 2000, 4}}}};
  TempDir dir;
  uint64_t seed = 90;
  char name[] = "A0.GIF";
  for (const Screen& screen : screens) {
    Builder b;
    b.header().screen(screen.w, screen.h, 0xF7).color_table(gifenc::palette(8, seed));
    for (const auto& [left, w, h] : screen.images) {
      b.image_descriptor(left, static_cast<uint16_t>(seed % 40), w, h, 0x00);
      b.image_data(8, gifenc::lzw_encode(gifenc::mixed_content(w, h, 8, seed++), 8));
    }
    b.trailer();
    dir.write(name, b.bytes());
    ++name[1];
  }
  for (const NamedCard& card : corpus_cards()) {
    Scenario s = harness::in_folder(dir.path(), {"A?.GIF"});
    s.config.card = card.card;
    s.capture_video_memory = true;
    const Outcome fast = harness::run(s);
    s.before_run = [] { lzw_fast_path = false; };
    const Outcome plain = harness::run(s);
    expect_same(fast, plain, "two files of images growing wider on " + card.name);
    EXPECT_EQ(plain.frames.size(), 2u) << card.name;
  }
}

// --- the placement's edge cases ----------------------------------------------------

// One image with `count` pixels of data whatever its descriptor says; flat
// data pack many rows into each sub-block, and so into each run of pixels.
Bytes placed(uint16_t sw, uint16_t sh, uint16_t left, uint16_t top, uint16_t w, uint16_t h, uint8_t packed,
             size_t count, uint64_t seed, bool flat = false) {
  Builder b;
  b.header().screen(sw, sh, 0xF7).color_table(gifenc::palette(8, seed));
  b.image_descriptor(left, top, w, h, packed);
  // count pixels, as rows of at most 1,000 (every count above 60,000 here is a multiple of 1,000)
  const bool long_data = count > 60000;
  const auto data_w = static_cast<uint16_t>(long_data ? 1000 : count);
  const auto data_h = static_cast<uint16_t>(long_data ? count / 1000 : 1);
  const Bytes pixels = flat ? gifenc::flat(data_w, data_h, 8, seed) : gifenc::mixed_content(data_w, data_h, 8, seed);
  b.image_data(8, gifenc::lzw_encode(pixels, 8), {200, 255, 31});
  b.trailer();
  return b.bytes();
}

TEST(SpeedDifferential, PlacementEdgeCasesShowTheSameOnBothPaths) {
  const std::vector<CorpusFile> files = {
      {"width 0: every pixel on a row of its own", placed(320, 200, 5, 5, 0, 4, 0x00, 300, 1)},
      {"width 0 interlaced", placed(640, 480, 0, 0, 0, 9, 0x40, 40, 2)},
      {"more pixels than the image has: rows go on below", placed(320, 200, 10, 150, 100, 20, 0x00, 100 * 90, 3)},
      {"more pixels, interlaced: pass 3 goes on", placed(640, 480, 0, 400, 640, 10, 0x40, 640 * 60, 4)},
      {"max_x wraps past column 65,535", placed(640, 480, 65500, 3, 100, 5, 0x00, 500, 5)},
      {"max_y wraps past row 65,535", placed(320, 200, 0, 65530, 320, 10, 0x00, 320 * 12, 6)},
      {"an image left of nothing: far right and below", placed(320, 200, 40000, 30000, 50, 50, 0x00, 2500, 7)},
      {"a row longer than the segment: the 16-bit offset wraps", placed(320, 200, 0, 0, 40000, 3, 0x00, 120000, 8)},
      // Row 204 of mode 13h starts at offset 65,280: a row from column 200 on crosses 65,536.
      {"rows below the screen across the 16-bit offset's wrap",
       placed(320, 200, 200, 150, 100, 20, 0x00, 100 * 90, 14)},
      {"thinned rows below the screen across the wrap", placed(640, 200, 400, 150, 200, 20, 0x00, 200 * 90, 15)},
      {"thinned rows, rows thinned too, across the wrap", placed(640, 400, 400, 300, 200, 20, 0x00, 200 * 150, 16)},
      {"flat thinned rows across the wrap, many to a run",
       placed(640, 200, 400, 150, 200, 20, 0x00, 200 * 90, 17, true)},
      {"flat narrow thinned rows, many to a run", placed(640, 200, 600, 150, 12, 20, 0x00, 12 * 90, 18, true)},
      {"logical screen of width 0", placed(0, 100, 0, 0, 50, 10, 0x00, 500, 9)},
      {"logical screen of 65,535 x 65,535, a small image", placed(65535, 65535, 100, 100, 64, 64, 0x00, 4096, 10)},
      {"twice the mode's width: the last pixel one past the row",
       placed(640, 400, 0, 0, 640, 400, 0x00, 640 * 400, 11)},
      {"logical 5 wide (thinning 5 to 3 in no mode, one to one)", placed(5, 3, 0, 0, 5, 3, 0x00, 15, 12)},
      {"an image at the bottom right that runs past video memory",
       placed(1280, 1024, 1200, 1000, 2000, 900, 0x00, 2000 * 900, 13)},
  };
  compare_over(files, corpus_cards());
}

// --- corrupt data ----------------------------------------------------------------------

// An image whose data are `data` as given, after a code size byte.
Bytes raw_image(uint8_t code_size_byte, const Bytes& data, std::vector<uint8_t> sizes = {255}, uint16_t w = 64,
                uint16_t h = 48) {
  Builder b;
  b.header().screen(w, h, 0xF7).color_table(gifenc::palette(8, 3));
  b.image_descriptor(0, 0, w, h, 0x00).image_data(code_size_byte, data, std::move(sizes));
  b.trailer();
  return b.bytes();
}

// Codes of a minimum code size of 2 that build a self-referencing entry: a
// first code equal to next_code (6), then 6 again, which makes entry 6 =
// (6, x); the next 6 walks 6 -> 6 -> ... until the stack is full.
Bytes overflowing_chain() {
  CodeWriter c;
  c.put(4, 3).put(6, 3).put(6, 3).put(6, 3).put(1, 3).put(2, 3);
  for (int i = 0; i < 50; ++i) c.put(3, 4);
  return c.bytes();
}

TEST(SpeedDifferential, CorruptCodeStreamsShowTheSameOnBothPaths) {
  gifenc::Random r(99);
  std::vector<CorpusFile> files;
  for (uint8_t size = 0; size <= 12; ++size) {
    Bytes noise(900);
    for (auto& byte : noise) byte = static_cast<uint8_t>(r.next());
    files.push_back({"random codes, code size " + std::to_string(size),
                     raw_image(size, noise, {static_cast<uint8_t>(1 + size * 19)})});
  }
  files.push_back({"code size 200", raw_image(200, gifenc::lzw_encode(gifenc::mixed_content(64, 48, 8, 1), 8))});
  files.push_back({"a chain that overflows the stack", raw_image(2, overflowing_chain(), {5})});
  {
    CodeWriter c;  // codes above next_code, then strings built on them
    c.put(4, 3).put(1, 3).put(7, 3).put(7, 4).put(2, 4).put(13, 4).put(9, 4).put(15, 4).put(14, 4).put(5, 4);
    files.push_back({"codes above next_code", raw_image(2, c.bytes(), {1})});
  }
  {
    // A code above next_code that names an entry of the table before a
    // clear, one more than that table's last: it stands for nothing now.
    CodeWriter c;
    c.put(4, 3).put(1, 3).put(2, 3).put(6, 3).put(1, 4).put(2, 4).put(3, 4).put(4, 4);
    c.put(1, 3).put(2, 3).put(1, 3).put(11, 4).put(0, 4).put(1, 4).put(5, 4);
    files.push_back({"a code naming the entry after the last one before a clear", raw_image(2, c.bytes())});
  }
  {
    CodeWriter c;  // a first code that is no root
    c.put(256, 9).put(300, 9).put(258, 9).put(259, 9).put(65, 9).put(261, 9).put(257, 9);
    files.push_back({"a first code that is no root", raw_image(8, c.bytes())});
  }
  {
    // Code size 9: roots above 255 stand for their low byte, also in the
    // entries made of two roots (after the second clear, 514 = 300 then
    // 302) and of those.
    CodeWriter c;
    c.put(512, 10).put(65, 10).put(66, 10).put(512, 10);
    for (uint16_t code : {300, 302, 514, 257, 515, 516, 513}) c.put(code, 10);
    files.push_back({"roots above 255, code size 9", raw_image(9, c.bytes())});
  }
  {
    // Data after the end code: more codes in its byte and more sub-blocks.
    Bytes data = gifenc::lzw_encode(gifenc::mixed_content(64, 48, 8, 2), 8);
    for (int i = 0; i < 600; ++i) data.push_back(static_cast<uint8_t>(r.next()));
    files.push_back({"data after the end code", raw_image(8, data, {50})});
  }
  {
    Bytes data = gifenc::lzw_encode(gifenc::mixed_content(64, 48, 8, 3), 8);
    data.resize(data.size() / 2);
    files.push_back({"data that stop half way (no end code)", raw_image(8, data, {77})});
  }
  {
    // A first image of code size 8 fills the table; a second one of code
    // size 2 uses codes far above its next_code, whose walks run into the
    // first image's entries (and reach no root before the stack is full, or
    // do).
    Builder b;
    b.header().screen(320, 200, 0xF7).color_table(gifenc::palette(8, 4));
    b.image_descriptor(0, 0, 320, 200, 0x00)
        .image_data(8, gifenc::lzw_encode(gifenc::mixed_content(320, 200, 8, 4), 8));
    CodeWriter c;
    c.put(4, 3).put(1, 3);
    for (uint16_t code : {7, 3000, 2999, 12, 4000, 1234, 7, 6, 9, 2222, 3333}) c.put(code, 12);
    b.image_descriptor(10, 10, 100, 50, 0x00).image_data(2, c.bytes(), {3});
    for (int i = 0; i < 3; ++i) {
      Bytes noise(300);
      for (auto& byte : noise) byte = static_cast<uint8_t>(r.next());
      b.image_descriptor(static_cast<uint16_t>(20 * i), 0, 80, 60, 0x00)
          .image_data(static_cast<uint8_t>(2 + 3 * i), noise, {40});
    }
    b.trailer();
    files.push_back({"stale entries of an earlier image", b.bytes()});
  }
  compare_over(files, corpus_cards());
}

TEST(SpeedDifferential, TruncatedAndFlippedFilesShowTheSameOnBothPaths) {
  const Bytes whole = picture(300, 200, 8, true, {100, 255}, 81);
  std::vector<CorpusFile> files;
  for (size_t cut : {size_t{40}, whole.size() / 3, whole.size() / 2, whole.size() - 2})
    files.push_back(
        {"cut at " + std::to_string(cut), Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut))});
  gifenc::Random r(123);
  for (int i = 0; i < 12; ++i) {
    Bytes flipped = whole;
    for (int k = 0; k < 1 + i % 4; ++k)
      flipped[800 + r.below(static_cast<uint32_t>(flipped.size() - 800))] ^= static_cast<uint8_t>(1u << r.below(8));
    files.push_back({"byte flips " + std::to_string(i), flipped});
  }
  compare_over(files, corpus_cards());
}

// --- the benchmark's files ------------------------------------------------------------

TEST(SpeedDifferential, TheBenchmarkFilesShowTheSameOnBothPaths) {
  for (const speed_corpus::BenchFile& f : speed_corpus::benchmark_files()) {
    const uint32_t memory = speed_corpus::memory_for(f.width, f.height);
    compare_over({{f.name, f.bytes}}, {{"VESA, 64 KB granularity", speed_corpus::vesa_card(64, 64, memory)},
                                       {"VESA, 4 KB granularity", speed_corpus::vesa_card(4, 64, memory)},
                                       {"VGA, mode 13h", speed_corpus::vga_256k()},
                                       {"the default card", pc::default_vesa_card()}});
  }
}

// --- the two entries in-process -----------------------------------------------------

// The block decoder takes a block only for the mode plotters; any other
// hook is handed back to decom_plot, which calls it once per pixel.
TEST(SpeedDifferential, ABlockGoesToTheModePlottersAndAnyOtherHookGetsEveryPixel) {
  gif_lzw_test::Decoder d;
  d.start(2);
  const Bytes worked = {0x8C, 0x55};  // the worked example: pixels 1 1 1 2
  EXPECT_FALSE(decom_block(worked.data(), 2));
  EXPECT_TRUE(gif_lzw_test::recorded_pixels.empty());
  d.feed(worked);
  EXPECT_EQ(gif_lzw_test::recorded_pixels, (std::vector<uint8_t>{1, 1, 1, 2}));
}

// The state after every sub-block, in-process: the decoder's (the part
// shared with the next block and image) and the placement's.
struct StateAfterBlock {
  uint32_t accumulator, codemask;
  uint8_t bitcount, ccsize, decompression, last_data, first_code;
  uint16_t code_limit, next_code, input_code, last_code;
  const uint8_t* stack_pointer;
  uint32_t plot_x, plot_y, physical_x, physical_y;
  int32_t px;
  uint8_t plot_pass;
  uint16_t offset, bytes_til_eow;
  bool operator==(const StateAfterBlock&) const = default;
};

StateAfterBlock state_now() {
  return {accumulator, codemask,   bitcount,   ccsize,    decompression,           last_data,    first_code,
          code_limit,  next_code,  input_code, last_code, stack_pointer,           plot_x,       plot_y,
          physical_x,  physical_y, px,         plot_pass, frame_buffer_ptr.offset, bytes_til_eow};
}

// Decodes `data` (code size `min`) as display_image would, in blocks of the
// given sizes, into a VESA mode at 4 KB granularity (640x480, or 4000x3000
// for a wider screen); the state after each block. Each run has a machine
// of its own, laid out alike, so the stack lies at the same address.
std::vector<StateAfterBlock> states(uint16_t min, const Bytes& data, const std::vector<uint16_t>& blocks, bool fast,
                                    uint16_t screen_width) {
  harness::TestHost host;
  pc::MachineConfig config;
  config.card = speed_corpus::vesa_card(4);
  config.virtual_clock = true;
  pc::Machine machine(config, host);
  reset_program_state();
  lzw_fast_path = fast;
  query_video();
  stack_area = check_malloc(kStackAreaBytes);
  scr_des_width = screen_width;
  scr_des_height = 480;
  scr_des_pixel = 8;
  init_video();
  img_des_left = 3;
  img_des_top = 1;
  img_des_width = 601;
  img_des_height = 470;
  img_des_interlaced = 0x40;
  begin_image_placement();
  code_size = min;
  start_decoder();
  std::vector<StateAfterBlock> out;
  size_t at = 0;
  for (size_t i = 0; at < data.size(); ++i) {
    const size_t n = std::min<size_t>(blocks[i % blocks.size()], data.size() - at);
    if (!decom_block(data.data() + at, static_cast<uint16_t>(n))) {
      EXPECT_FALSE(fast) << "the block decoder refused a block for the mode plotters";
      for (size_t k = 0; k < n; ++k) decom_plot(data[at + k]);
    }
    at += n;
    out.push_back(state_now());
  }
  reset_program_state();
  return out;
}

TEST(SpeedDifferential, TheStateAfterEverySubBlockIsTheSameOnBothPaths) {
  struct Stream {
    const char* name;
    uint16_t min;
    Bytes data;
  };
  gifenc::Random r(5);
  Bytes noise(2000);
  for (auto& byte : noise) byte = static_cast<uint8_t>(r.next());
  gifenc::LzwOptions full;
  full.clear_when_full = false;
  const Stream streams[] = {
      {"photo-like, code size 8", 8, gifenc::lzw_encode(gifenc::photo_like(601, 200, 3), 8)},
      {"two colours, full table", 2, gifenc::lzw_encode(gifenc::two_colour(601, 300, 3), 2, full)},
      {"literal codes", 4, gifenc::lzw_encode_uncompressed(gifenc::mixed_content(601, 20, 4, 3), 4)},
      {"random codes, code size 5", 5, noise},
      {"a chain that overflows the stack", 2, overflowing_chain()},
  };
  for (const Stream& s : streams) {
    for (const std::vector<uint16_t>& blocks : {std::vector<uint16_t>{255}, {1}, {3, 250, 17}}) {
      for (uint16_t width : {uint16_t{640}, uint16_t{5000}}) {  // one to one, and thinned to 4000
        const auto fast = states(s.min, s.data, blocks, true, width);
        const auto plain = states(s.min, s.data, blocks, false, width);
        ASSERT_EQ(fast.size(), plain.size()) << s.name;
        for (size_t i = 0; i < plain.size(); ++i)
          ASSERT_TRUE(fast[i] == plain[i]) << s.name << ", blocks of " << blocks[0] << ", screen width " << width
                                           << ": the state differs after block " << i;
      }
    }
  }
}

}  // namespace
