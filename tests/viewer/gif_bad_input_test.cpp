// Any bytes as a file: the run ends with a stop or shows what the data hold,
// never a crash, a read or write outside its memory, or a hang. Each run is a
// child of its own, so a crash shows as a crash of that run only.
#include <gtest/gtest.h>

#include "support/gif_lzw_test_support.h"
#include "support/harness.h"
#include "support/program_messages.h"

namespace {

using gifenc::Builder;
using gifenc::Bytes;
using harness::Outcome;
using harness::Scenario;
using harness::TempDir;

using harness::kEndOfFile;
using harness::kOutOfMemory;

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A multi-image stream with a bit of everything, a few hundred bytes long.
Bytes multi_image_stream() {
  Builder b;
  b.header("89a").screen(24, 16, 0xF2).color_table(gifenc::palette(3, 7));
  b.graphic_control(10, 0x04, 1).comment("bad input corpus");
  b.image_descriptor(0, 0, 24, 16, 0).image_data(3, gifenc::lzw_encode(gifenc::mixed_content(24, 16, 3, 1), 3), {50});
  b.image_descriptor(4, 2, 9, 7, 0xC1).color_table(gifenc::palette(2, 3));  // local table, interlaced
  b.image_data(2, gifenc::lzw_encode(gifenc::mixed_content(9, 7, 2, 2), 2), {7});
  b.extension(0xFF, {{'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'}, {1, 0, 0}});
  b.image_descriptor(10, 8, 14, 8, 0x00).image_data(3, gifenc::lzw_encode(gifenc::mixed_content(14, 8, 3, 3), 3));
  b.trailer();
  return b.bytes();
}

Outcome run_bytes(const TempDir& dir, const Bytes& file, bool vesa) {
  dir.write("A.GIF", file);
  Scenario s = harness::in_folder(dir.path(), {"A.GIF"});
  if (!vesa) s.config.card = pc::vga_card();
  s.config.log_calls = false;
  return harness::run(s);
}

TEST(BadInput, TruncatingAMultiImageFileAtEveryOffsetEndsWithTheEndOfFileStop) {
  const Bytes file = multi_image_stream();
  TempDir dir;
  for (size_t length = 0; length < file.size(); ++length) {
    const Outcome o = run_bytes(dir, Bytes(file.begin(), file.begin() + static_cast<ptrdiff_t>(length)), length % 2);
    ASSERT_TRUE(o.exited) << "cut at " << length << ": " << o.crash;
    EXPECT_EQ(o.status, 1) << "cut at " << length;
    EXPECT_TRUE(ends_with(o.output, kEndOfFile)) << "cut at " << length;
  }
  const Outcome whole = run_bytes(dir, file, false);
  ASSERT_TRUE(whole.exited) << whole.crash;
  EXPECT_EQ(whole.status, 0);
}

TEST(BadInput, RandomByteFlipsEndWithAStopOrANormalEnd) {
  const Bytes file = multi_image_stream();
  gifenc::Random r(0x5EED2024);
  TempDir dir;
  for (int round = 0; round < 400; ++round) {
    Bytes bad = file;
    const int flips = 1 + static_cast<int>(r.below(8));
    for (int i = 0; i < flips; ++i)
      bad[r.below(static_cast<uint32_t>(bad.size()))] ^= static_cast<uint8_t>(1 + r.below(255));
    const Outcome o = run_bytes(dir, bad, round % 2);
    ASSERT_TRUE(o.exited) << "round " << round << ": " << o.crash;
    if (o.status == 0) {
      EXPECT_FALSE(ends_with(o.output, kEndOfFile)) << "round " << round;
    } else {
      EXPECT_EQ(o.status, 1) << "round " << round;
      EXPECT_TRUE(ends_with(o.output, kEndOfFile) || ends_with(o.output, kOutOfMemory))
          << "round " << round << ": " << o.output;
    }
  }
}

TEST(BadInput, RandomBytesAfterAValidHeaderEndWithAStopOrANormalEnd) {
  // Image separators with random descriptors and data: huge sizes, huge code
  // sizes, corrupt codes, placement far outside the screen.
  gifenc::Random r(77);
  TempDir dir;
  for (int round = 0; round < 150; ++round) {
    Builder b;
    b.header().screen(static_cast<uint16_t>(r.next()), static_cast<uint16_t>(r.next()), static_cast<uint8_t>(r.next()));
    Bytes tail(200 + r.below(3000));
    for (auto& byte : tail) byte = static_cast<uint8_t>(r.next());
    for (size_t i = 0; i < tail.size(); i += 1 + r.below(400)) tail[i] = 0x2C;  // many image separators
    b.raw(tail).trailer();
    const Outcome o = run_bytes(dir, b.bytes(), round % 2);
    ASSERT_TRUE(o.exited) << "round " << round << ": " << o.crash;
    EXPECT_TRUE(o.status == 0 || o.status == 1) << "round " << round;
  }
}

}  // namespace
