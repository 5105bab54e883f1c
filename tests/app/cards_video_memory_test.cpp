// Cards with less video memory: what 4F00h and 4F01h report for each size,
// the table of usable modes the program builds from that, and the mode a
// 1024x768 picture is then shown in, thinned out where the mode is smaller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/card_choice.h"
#include "gifenc/gifenc.h"
#include "support/harness.h"
#include "support/pc_video_test_support.h"
#include "support/video_test_machine.h"
#include "viewer/video/video.h"

namespace {

using pc_video_test::Bios;
using pc_video_test::kRecordOffset;
using pc_video_test::kRecordSegment;
using pc_video_test::record_bytes;

constexpr uint32_t K = 1024;

uint16_t word_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// One screen of each mode of the default card, in bytes (bytes per line x
// rows, times the planes of the 16-colour modes): 100h 640x400 256,000;
// 101h 640x480 307,200; 102h 100 x 600 x 4 = 240,000; 103h 800x600 480,000;
// 104h 128 x 768 x 4 = 393,216; 105h 1024x768 786,432; 107h 1280x1024
// 1,310,720; 10Fh 960 x 200 = 192,000.
struct MemoryCase {
  const char* size;
  uint32_t bytes;
  uint16_t total_memory;  // 64 KB blocks
  // Modes whose attribute bit 0 stays set, in list order.
  std::vector<uint16_t> supported;
  // The program's table after query_video: mode numbers after 13h.
  std::vector<uint16_t> table;
  // Where a 1024x768 picture goes.
  uint16_t shown_mode, shown_width, shown_height;
};

const std::vector<MemoryCase>& memory_cases() {
  static const std::vector<MemoryCase> cases = {
      {"256K", 256 * K, 4, {0x100, 0x102, 0x10F}, {0x100}, 0x100, 640, 400},
      {"512K", 512 * K, 8, {0x100, 0x101, 0x102, 0x103, 0x104, 0x10F}, {0x100, 0x101, 0x103}, 0x103, 800, 600},
      {"1M",
       1024 * K,
       16,
       {0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x10F},
       {0x100, 0x101, 0x103, 0x105},
       0x105,
       1024,
       768},
      {"2M",
       2048 * K,
       32,
       {0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x107, 0x10F},
       {0x100, 0x101, 0x103, 0x105, 0x107},
       0x105,
       1024,
       768},
      {"4M",
       4096 * K,
       64,
       {0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x107, 0x10F},
       {0x100, 0x101, 0x103, 0x105, 0x107},
       0x105,
       1024,
       768},
  };
  return cases;
}

pc::Card card_of(const char* size) {
  vistaro::CardChoice choice;
  choice.video_memory_bytes = pc::parse_memory_size(size);
  vistaro::BuiltCard built = vistaro::build_card(choice);
  EXPECT_TRUE(built.card.has_value()) << built.error;
  return built.card.value_or(pc::Card{});
}

TEST(VideoMemory, SizesAreReadAsUsersWriteThem) {
  const std::pair<const char*, uint32_t> good[] = {{"256K", 256 * K}, {"512k", 512 * K}, {"1M", 1024 * K},
                                                   {"2MB", 2048 * K}, {"4m", 4096 * K},  {"768K", 768 * K}};
  for (const auto& [text, bytes] : good) EXPECT_EQ(pc::parse_memory_size(text), bytes) << "'" << text << "'";
  for (const char* bad : {"", "4", "M", "100K", "0K", "32K", "17M", "4G", "-1M", "1.5M", "1M ", " 1M", "99999999999K"})
    EXPECT_FALSE(pc::parse_memory_size(bad).has_value()) << "'" << bad << "'";
}

TEST(VideoMemory, TheBiosReportsTheMemoryAndClearsSupportedOnModesThatDoNotFit) {
  const uint16_t all_modes[] = {0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x107, 0x10F};
  for (const MemoryCase& c : memory_cases()) {
    Bios bios(card_of(c.size));
    bios.call(0x4F00, 0, 0, 0, kRecordSegment, kRecordOffset);
    EXPECT_EQ(word_at(record_bytes() + 18), c.total_memory) << c.size;
    // The list keeps every mode, in its place.
    const uint8_t* list = MK_FP(word_at(record_bytes() + 16), word_at(record_bytes() + 14));
    for (size_t i = 0; i < std::size(all_modes); ++i) EXPECT_EQ(word_at(list + 2 * i), all_modes[i]) << c.size;
    for (uint16_t mode : all_modes) {
      bios.call(0x4F01, 0, mode, 0, kRecordSegment, kRecordOffset);
      const bool fits = std::find(c.supported.begin(), c.supported.end(), mode) != c.supported.end();
      // Supported, extended information, colour, graphics: 1Bh; 1Ah without bit 0.
      EXPECT_EQ(word_at(record_bytes()), fits ? 0x1B : 0x1A) << c.size << " mode " << std::hex << mode;
    }
  }
}

TEST(VideoMemory, ImagePagesCountTheFurtherScreensThatFit) {
  // 103h takes 480,000 bytes: none further in 512K, one in 1M (1,048,576 /
  // 480,000 = 2 screens), three in 2M (4 screens), seven in 4M (8 screens).
  const std::pair<const char*, int> cases[] = {{"512K", 0}, {"1M", 1}, {"2M", 3}, {"4M", 7}};
  for (const auto& [size, pages] : cases) {
    Bios bios(card_of(size));
    bios.call(0x4F01, 0, 0x103, 0, kRecordSegment, kRecordOffset);
    EXPECT_EQ(record_bytes()[29], pages) << size;
  }
}

TEST(VideoMemory, TheProgramsTableLeavesOutTheModesThatDoNotFit) {
  for (const MemoryCase& c : memory_cases()) {
    video_test::TestMachine pc(card_of(c.size));
    query_video();
    ASSERT_EQ(ModeCount, c.table.size() + 1) << c.size;
    for (size_t i = 0; i < c.table.size(); ++i) EXPECT_EQ(ModeList[i + 1].video_mode, c.table[i]) << c.size;
  }
}

// The screen of `width` x `height` after `image` (covering the whole
// 1024x768 logical screen) is drawn, from the closed form of the
// decimation: pixel i of a row to column (2 i pw + W) / 2W, row y to
// y ph / H; the last write to a byte stays.
std::vector<uint8_t> thinned(const gifenc::Image& image, uint32_t width, uint32_t height) {
  const uint32_t w = image.width, h = image.height;
  std::vector<uint8_t> screen(size_t{width} * height, 0);
  for (uint32_t y = 0; y < h; ++y) {
    const uint32_t sy = height < h ? y * height / h : y;
    for (uint32_t i = 0; i < w; ++i) {
      const uint32_t column = width < w ? (2 * i * width + w) / (2 * w) : i;
      screen[size_t{sy} * width + column] = image.pixels[size_t{y} * w + i];
    }
  }
  return screen;
}

TEST(VideoMemory, APictureOf1024x768IsShownInTheLargestModeThatFits) {
  const gifenc::Picture picture = gifenc::photo_picture(1024, 768, 5);
  const gifenc::Image& image = picture.images[0];
  harness::TempDir dir;
  dir.write("BIG.GIF", gifenc::encode_gif(picture));
  for (const MemoryCase& c : memory_cases()) {
    harness::Scenario s = harness::in_folder(dir.path(), {"BIG.GIF"});
    s.config.card = card_of(c.size);
    const harness::Outcome o = harness::run(s);
    ASSERT_TRUE(o.exited) << o.crash;
    ASSERT_EQ(o.frames.size(), 1u) << c.size;
    EXPECT_EQ(o.frames[0].mode, c.shown_mode) << c.size;
    ASSERT_EQ(o.frames[0].width, c.shown_width) << c.size;
    ASSERT_EQ(o.frames[0].height, c.shown_height) << c.size;
    EXPECT_TRUE(o.frames[0].pixels == thinned(image, c.shown_width, c.shown_height)) << c.size;
  }
}

}  // namespace
