// The LZW decoder fed byte by byte, with a recording plot_pixel hook. Code
// streams are spelled out code by code at their widths; the expected pixels
// and widths are worked out by hand from the GIF LZW rules.
#include <gtest/gtest.h>

#include "support/gif_lzw_test_support.h"

namespace {

using gif_lzw_test::Decoder;
using gifenc::Bytes;
using gifenc::CodeWriter;
using Pixels = std::vector<uint8_t>;

TEST(LzwDecoder, WorkedExampleGivesOneOneOneTwoAndGrowsBeforeTheLastCode) {
  Decoder d;
  // Minimum code size 2: clear 4 (3 bits), 1, 6 (= next_code), 2, then the
  // end code 5 read 4 bits wide. At 3 bits the end code would leave a bit.
  EXPECT_EQ(d.decode(2, {0x8C, 0x55}), (Pixels{1, 1, 1, 2}));
  EXPECT_EQ(ccsize, 4);
  EXPECT_EQ(bitcount, 0);
  EXPECT_EQ(decompression, 0);
  EXPECT_EQ(next_code, 8);
}

TEST(LzwDecoder, WidthIsStillThreeAfterTheFirstByteOfTheWorkedExample) {
  Decoder d;
  d.start(2);
  d.feed({0x8C});  // clear and 1; two bits of the code 6 wait
  EXPECT_EQ(gif_lzw_test::recorded_pixels, (Pixels{1}));
  EXPECT_EQ(ccsize, 3);
  EXPECT_EQ(bitcount, 2);
}

struct CodeCase {
  const char* name;
  uint16_t min_code_size;
  std::vector<gifenc::Code> codes;
  Pixels want;
};

void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

class LzwCodeStreams : public testing::TestWithParam<CodeCase> {};

TEST_P(LzwCodeStreams, GiveTheirPixels) {
  Decoder d;
  const CodeCase& c = GetParam();
  EXPECT_EQ(d.decode(c.min_code_size, gifenc::pack_codes(c.codes)), c.want) << c.name;
  EXPECT_TRUE(d.guard_intact());
}

// Code size 2: clear 4, end 5, first free entry 6, width 3 until entry 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, LzwCodeStreams,
    testing::Values(
        CodeCase{"two clears in a row reset twice; the next code is a first code",
                 2,
                 {{4, 3}, {4, 3}, {3, 3}, {0, 3}, {5, 3}},
                 {3, 0}},
        CodeCase{
            "data without a leading clear starts with a first code", 2, {{2, 3}, {2, 3}, {6, 3}, {5, 4}}, {2, 2, 2, 2}},
        CodeCase{"a code equal to next_code is the last string and its first byte",
                 // 6 = 3 3 (entry 6 = (3, 3)); 7 is next_code again, still 3 bits wide
                 2,
                 {{4, 3}, {3, 3}, {6, 3}, {7, 3}, {5, 4}},
                 {3, 3, 3, 3, 3, 3}},
        CodeCase{"a string of strings: entry 7 = (6, 2) with 6 = (1, 1) gives 1 1 2",
                 2,
                 {{4, 3}, {1, 3}, {6, 3}, {2, 3}, {7, 4}, {5, 4}},
                 {1, 1, 1, 2, 1, 1, 2}},
        CodeCase{"bits after the end code produce nothing, even a whole code",
                 2,
                 {{4, 3}, {1, 3}, {5, 3}, {2, 3}, {2, 3}},
                 {1}},
        CodeCase{"a clear in the middle: the next code is read at the reset width",
                 2,
                 {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 4}, {0, 3}, {0, 3}, {5, 3}},
                 {1, 2, 3, 0, 0}},
        CodeCase{"a code above next_code decodes like next_code", 2, {{4, 3}, {1, 3}, {7, 3}, {5, 4}}, {1, 1, 1}},
        CodeCase{"code size 8: 9-bit codes, strings of two",
                 8,
                 {{256, 9}, {65, 9}, {66, 9}, {258, 9}, {257, 9}},
                 {65, 66, 65, 66}}),
    [](const testing::TestParamInfo<CodeCase>& info) { return "Case" + std::to_string(info.index); });

TEST(LzwDecoder, CodesSplitAcrossBytesDecodeAsIfContiguous) {
  // Code size 8 gives 9-bit codes: every code after the first straddles a byte.
  std::vector<gifenc::Code> codes{{256, 9}};
  Pixels want;
  for (int i = 0; i < 40; ++i) {
    codes.push_back({static_cast<uint16_t>((i * 37) & 0xFF), 9});
    want.push_back(static_cast<uint8_t>((i * 37) & 0xFF));
  }
  codes.push_back({257, 9});
  Decoder d;
  EXPECT_EQ(d.decode(8, gifenc::pack_codes(codes)), want);
}

// With minimum code size 8 and every code a root, the code with number j
// (counted from 1 after the clear) adds entry 256 + j from j = 2 on. So entry
// 511 comes with j = 255, 1,023 with j = 767, 2,047 with j = 1,791 and 4,095
// with j = 3,839; the code after each is one bit wider.
uint8_t width_of_code(int j) {
  if (j <= 255) return 9;
  if (j <= 767) return 10;
  if (j <= 1791) return 11;
  return 12;
}
uint8_t root_of_code(int j) { return static_cast<uint8_t>((j * 7 + 3) & 0xFF); }

// The width each pixel's code was read with: the width grows only after the
// pixels of a code are out, so ccsize at the hook is that code's width.
std::vector<uint8_t> widths_seen;
void record_pixel_and_width(uint8_t color) {
  gif_lzw_test::recorded_pixels.push_back(color);
  widths_seen.push_back(ccsize);
}

TEST(LzwDecoder, CodeSizeEightGrowsAfterEntries511And1023And2047AndDecodesWithTheFullTable) {
  Decoder d;
  plot_pixel = record_pixel_and_width;
  widths_seen.clear();

  constexpr int kRoots = 3900;  // past j = 3,839, where entry 4,095 is added
  CodeWriter w;
  w.put(256, 9);
  Pixels want;
  std::vector<uint8_t> want_widths;
  for (int j = 1; j <= kRoots; ++j) {
    w.put(root_of_code(j), width_of_code(j));
    want.push_back(root_of_code(j));
    want_widths.push_back(width_of_code(j));
  }
  // The full table: entry 4,095 = (code 3,838, first byte of code 3,839),
  // entry 300 = (code 43, first byte of code 44); no entry is added now.
  w.put(4095, 12).put(300, 12);
  want.insert(want.end(), {root_of_code(3838), root_of_code(3839), root_of_code(43), root_of_code(44)});
  want_widths.insert(want_widths.end(), {12, 12, 12, 12});
  // A clear brings the width back to 9.
  w.put(256, 12).put(9, 9).put(257, 9);
  want.push_back(9);
  want_widths.push_back(9);

  d.start(8);
  EXPECT_EQ(ccsize, 9);
  d.feed(w.bytes());
  EXPECT_EQ(gif_lzw_test::recorded_pixels, want);
  EXPECT_EQ(widths_seen, want_widths);
  EXPECT_EQ(decompression, 0);
  EXPECT_EQ(next_code, 258);  // reset by the last clear; the first code adds nothing
}

TEST(LzwDecoder, FullTableStaysFullUntilAClear) {
  Decoder d;
  CodeWriter w;
  w.put(256, 9);
  for (int j = 1; j <= 3839; ++j) w.put(root_of_code(j), width_of_code(j));
  for (int k = 0; k < 100; ++k) w.put(static_cast<uint16_t>(k), 12);  // roots at 12 bits
  d.start(8);
  d.feed(w.bytes());
  EXPECT_EQ(next_code, 4096);
  EXPECT_EQ(ccsize, 12);
  EXPECT_EQ(code_limit, 4096);
  EXPECT_EQ(gif_lzw_test::recorded_pixels.size(), 3839u + 100u);
  EXPECT_EQ(gif_lzw_test::recorded_pixels.back(), 99);
}

}  // namespace

#ifndef NDEBUG
// The end-of-block check of the decoder's ranges holds after real data and
// fails on a state outside them (builds with assertions: Debug, fuzz).
TEST(LzwDecoderDeathTest, TheRangeCheckFailsOnAStateOutsideTheDocumentedRanges) {
  struct Case {
    const char* name;
    void (*spoil)();
  };
  const Case cases[] = {
      {"bitcount 20", [] { bitcount = 20; }},
      {"ccsize 13", [] { ccsize = 13; }},
      {"next_code 4,097", [] { next_code = 4097; }},
      {"next_code at end_of_data", [] { next_code = end_of_data; }},
      {"code_limit not 2^ccsize", [] { code_limit = 12; }},
      {"a byte left on the output stack", [] { stack_pointer = stack_area + 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoder d;
    d.start(2);
    d.feed({0x8C});
    assert_decoder_ranges();  // the worked example's state after its first byte
    c.spoil();
    EXPECT_DEATH(assert_decoder_ranges(), "Assertion");
  }
}
#endif
