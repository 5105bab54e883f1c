// The card profiles that ship as card files: each one's table of usable
// modes as the program builds it (worked out from the records the file
// describes), and an 800x600 picture as that card shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/card_choice.h"
#include "gifenc/gifenc.h"
#include "support/harness.h"
#include "support/video_test_machine.h"
#include "viewer/video/video.h"

namespace {

struct Entry {
  uint16_t mode, width, height, window, segment, size_kb, granularity_kb;
};

struct ProfileCase {
  const char* name;
  std::vector<Entry> table;  // after entry 0 (mode 13h)
  uint16_t mode_for_800x600;
};

const std::vector<ProfileCase>& profile_cases() {
  static const std::vector<ProfileCase> cases = {
      {"banks-64k",
       {{0x100, 640, 400, 0, 0xA000, 64, 64},
        {0x101, 640, 480, 0, 0xA000, 64, 64},
        {0x103, 800, 600, 0, 0xA000, 64, 64},
        {0x105, 1024, 768, 0, 0xA000, 64, 64}},
       0x103},
      {"banks-4k",
       {{0x100, 640, 400, 0, 0xA000, 64, 4},
        {0x101, 640, 480, 0, 0xA000, 64, 4},
        {0x103, 800, 600, 0, 0xA000, 64, 4},
        {0x105, 1024, 768, 0, 0xA000, 64, 4}},
       0x103},
      // Window A (03h) is not writable: window B (05h) and its segment.
      {"split-windows",
       {{0x100, 640, 400, 1, 0xA000, 64, 64},
        {0x101, 640, 480, 1, 0xA000, 64, 64},
        {0x103, 800, 600, 1, 0xA000, 64, 64},
        {0x105, 1024, 768, 1, 0xA000, 64, 64}},
       0x103},
      // Both windows writable: A wins. 512 KB: 105h (786,432 bytes) is not supported.
      {"two-32k-windows",
       {{0x100, 640, 400, 0, 0xA000, 32, 32},
        {0x101, 640, 480, 0, 0xA000, 32, 32},
        {0x103, 800, 600, 0, 0xA000, 32, 32}},
       0x103},
      // Attributes 19h lack bit 1: no VESA mode passes (and 101h does not fit in 256 KB).
      {"vbe-1.0", {}, 0x13},
      {"list-in-ram",
       {{0x100, 640, 400, 0, 0xA000, 64, 64},
        {0x101, 640, 480, 0, 0xA000, 64, 64},
        {0x103, 800, 600, 0, 0xA000, 64, 64}},
       0x103},
  };
  return cases;
}

pc::Card profile(const std::string& name) {
  vistaro::CardChoice choice;
  choice.adapter = name;
  vistaro::BuiltCard built = vistaro::build_card(choice);
  EXPECT_TRUE(built.card.has_value()) << name << ": " << built.error;
  return built.card.value_or(pc::Card{});
}

TEST(CardProfiles, EveryProfileIsListedWithOneLineAndReadsWithoutFault) {
  const std::vector<vistaro::CardProfile> profiles = vistaro::card_profiles();
  std::set<std::string> names;
  for (const auto& p : profiles) {
    names.insert(p.name);
    EXPECT_FALSE(p.description.empty()) << p.name;
    EXPECT_EQ(p.description.find('\n'), std::string::npos) << p.name;
    EXPECT_EQ(p.description.find("refused"), std::string::npos) << p.name << ": " << p.description;
  }
  EXPECT_EQ(names.size(), profiles.size());  // each name once
  for (const char* name : {"vesa", "vga"}) EXPECT_TRUE(names.count(name)) << name;
  for (const auto& c : profile_cases()) EXPECT_TRUE(names.count(c.name)) << c.name;
}

TEST(CardProfiles, EachProfileGivesTheModeTableItsRecordsDescribe) {
  for (const ProfileCase& c : profile_cases()) {
    video_test::TestMachine pc(profile(c.name));
    query_video();
    EXPECT_EQ(pc.output(), "VESA BIOS detected.\n") << c.name;
    ASSERT_EQ(ModeCount, c.table.size() + 1) << c.name;
    for (size_t i = 0; i < c.table.size(); ++i) {
      const VideoModeEntry& e = ModeList[i + 1];
      const Entry& want = c.table[i];
      EXPECT_EQ(e.video_mode, want.mode) << c.name << " entry " << i + 1;
      EXPECT_EQ(e.physical_width, want.width) << c.name;
      EXPECT_EQ(e.logical_width, want.width) << c.name;
      EXPECT_EQ(e.physical_height, want.height) << c.name;
      EXPECT_EQ(e.window_number, want.window) << c.name;
      EXPECT_EQ(e.video_segment, want.segment) << c.name;
      EXPECT_EQ(e.window_size, want.size_kb) << c.name;
      EXPECT_EQ(e.window_granularity, want.granularity_kb) << c.name;
    }
  }
}

// The rows of an interlaced image in the order its data deliver them: rows
// 0, 8, 16, ...; 4, 12, ...; 2, 6, ...; 1, 3, ....
std::vector<uint32_t> interlaced_order(uint32_t height) {
  std::vector<uint32_t> rows;
  const uint32_t first[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (uint32_t y = first[pass]; y < height; y += step[pass]) rows.push_back(y);
  return rows;
}

// The screen after the interlaced `image` (the whole logical screen) is
// drawn into a mode of `width` x `height`: one to one, or thinned by the
// closed form of the decimation (pixel i to column (2 i pw + W) / 2W, row y
// to y ph / H), the last write to a byte staying. Memory is linear: where
// the mode is at most half as wide, a row's last pixel lands one past the
// row's end, on the next row's first byte.
std::vector<uint8_t> expected_screen(const gifenc::Image& image, uint32_t width, uint32_t height) {
  const uint32_t w = image.width, h = image.height;
  std::vector<uint8_t> screen(size_t{width} * height + 1, 0);
  for (const uint32_t y : interlaced_order(h)) {
    const uint32_t sy = height < h ? y * height / h : y;
    for (uint32_t i = 0; i < w; ++i) {
      const uint32_t column = width < w ? (2 * i * width + w) / (2 * w) : i;
      screen[size_t{sy} * width + column] = image.pixels[size_t{y} * w + i];
    }
  }
  screen.pop_back();
  return screen;
}

TEST(CardProfiles, EachProfileShowsAPictureOf800x600AsItsCardWould) {
  const gifenc::Picture picture = gifenc::photo_picture(800, 600, 11, true);
  const gifenc::Image& image = picture.images[0];
  harness::TempDir dir;
  dir.write("PIC.GIF", gifenc::encode_gif(picture));
  for (const ProfileCase& c : profile_cases()) {
    harness::Scenario s = harness::in_folder(dir.path(), {"PIC.GIF"});
    s.config.card = profile(c.name);
    const harness::Outcome o = harness::run(s);
    ASSERT_TRUE(o.exited) << o.crash;
    ASSERT_EQ(o.frames.size(), 1u) << c.name;
    EXPECT_EQ(o.frames[0].mode, c.mode_for_800x600) << c.name;
    const uint16_t width = c.mode_for_800x600 == 0x13 ? 320 : 800, height = c.mode_for_800x600 == 0x13 ? 200 : 600;
    ASSERT_EQ(o.frames[0].width, width) << c.name;
    EXPECT_TRUE(o.frames[0].pixels == expected_screen(image, width, height)) << c.name;
    // The window moves go to the window the table names, in its granularity.
    // The last one puts the window on the row after the last: interlace pass 3
    // steps from row 599 to 601, which starts at 601 x 800 = 480,800 bytes.
    const auto moves = o.calls_of(0x10, 0x4F05);
    if (c.table.empty()) {
      EXPECT_TRUE(moves.empty()) << c.name;
      continue;
    }
    const Entry& entry = *std::find_if(c.table.begin(), c.table.end(), [](const Entry& e) { return e.mode == 0x103; });
    ASSERT_FALSE(moves.empty()) << c.name;
    for (const auto& move : moves) ASSERT_EQ(move.bx, entry.window) << c.name;
    uint16_t highest = 0;
    for (const auto& move : moves) highest = std::max(highest, move.dx);
    EXPECT_EQ(highest, 480800 / (entry.granularity_kb * 1024)) << c.name;
    EXPECT_EQ(moves.back().dx, highest) << c.name;
  }
}

}  // namespace
