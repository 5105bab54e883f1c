// The decoder's choices for corrupt data (lzw/open_choices.h): a prefix chain
// that would overflow the output stack abandons the rest of the image, and
// no code stream makes it write past the stack, read past its table or loop.
#include <gtest/gtest.h>

#include "support/gif_lzw_test_support.h"

namespace {

using gif_lzw_test::Decoder;
using gifenc::Bytes;
using Pixels = std::vector<uint8_t>;

TEST(LzwOpenChoices, ACycleInThePrefixChainAbandonsTheRestOfTheImage) {
  // Code size 2. Clear, 1 (first), 7 while next_code is 6: decoded like 6,
  // entry 6 = (1, 1), and last_code becomes 7. Then 6: pixels 1 1, and entry
  // 7 = (7, 1): its prefix is itself. Width 4 now. Then 7: the walk would go
  // round entry 7 for ever; the stack fills and the image is abandoned. The
  // root 1 after it yields nothing.
  Decoder d;
  const Bytes data = gifenc::pack_codes({{4, 3}, {1, 3}, {7, 3}, {6, 3}, {7, 4}, {1, 4}, {1, 4}});
  EXPECT_EQ(d.decode(2, data), (Pixels{1, 1, 1, 1, 1}));
  EXPECT_EQ(decompression, 0);
  EXPECT_TRUE(d.guard_intact());
}

TEST(LzwOpenChoices, AbandonedImageDiscardsLaterBytes) {
  Decoder d;
  d.decode(2, gifenc::pack_codes({{4, 3}, {1, 3}, {7, 3}, {6, 3}, {7, 4}}));
  ASSERT_EQ(decompression, 0);
  const size_t before = gif_lzw_test::recorded_pixels.size();
  d.feed({0x11, 0x22, 0x33});
  EXPECT_EQ(gif_lzw_test::recorded_pixels.size(), before);
}

TEST(LzwOpenChoices, TheDeepestLegalChainFitsTheStack) {
  // One colour throughout: the strings grow by one byte per code, so with
  // code size 2 and no clear the last entry, 4,095, is a string of 4,091
  // bytes, whose walk pushes 4,090. The whole image must come out.
  const size_t n = 4091u * 4092u / 2u + 20000u;
  const Bytes pixels(n, 3);
  gifenc::LzwOptions options;
  options.clear_when_full = false;
  Decoder d;
  const Pixels got = d.decode(2, gifenc::lzw_encode(pixels, 2, options));
  EXPECT_EQ(got.size(), n);
  EXPECT_TRUE(std::all_of(got.begin(), got.end(), [](uint8_t p) { return p == 3; }));
  EXPECT_EQ(decompression, 0);  // reached the end code
  EXPECT_TRUE(d.guard_intact());
}

TEST(LzwOpenChoices, RandomCodeStreamsStayWithinTheStackAndEnd) {
  gifenc::Random r(20240601);
  Decoder d;
  for (int round = 0; round < 300; ++round) {
    const auto min = static_cast<uint16_t>(r.below(12));  // 0..11, also below the format's 2
    Bytes data(1 + r.below(3000));
    for (auto& b : data) b = static_cast<uint8_t>(r.next());
    // Make cycles likely: many codes above next_code early on.
    d.decode(min, data);
    ASSERT_TRUE(d.guard_intact()) << "round " << round;
    ASSERT_LE(next_code, kDecomTableEntries);
    ASSERT_LE(ccsize, 12);
  }
}

TEST(LzwOpenChoices, StaleEntriesOfAnEarlierImageCannotOverflowTheStack) {
  // A first image fills the table with long strings; a second, corrupt one
  // reaches above next_code into them.
  Decoder d;
  gifenc::LzwOptions options;
  options.clear_when_full = false;
  d.decode(2, gifenc::lzw_encode(Bytes(4091u * 4092u / 2u, 1), 2, options));
  ASSERT_TRUE(d.guard_intact());
  gifenc::CodeWriter w;
  w.put(4, 3).put(1, 3).put(7, 3).put(6, 3);
  for (int i = 0; i < 200; ++i) w.put(static_cast<uint16_t>(7 + i % 8), 4);
  d.decode(2, w.bytes());
  EXPECT_TRUE(d.guard_intact());
}

}  // namespace
