// The behaviour that was ours to choose in video output (src/video/open_choices.h),
// and bad input that must end neither in a crash nor in a hang: absurd VBE
// records, mode lists without terminator, logical screens and images of any
// size, more pixels than the descriptor promises.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gifenc/gifenc.h"
#include "support/harness.h"
#include "support/video_test_machine.h"
#include "viewer/gif/gif.h"
#include "viewer/video/video.h"

namespace {

using gifenc::Bytes;
using video_test::TestMachine;

using video_test::packed;

pc::Card card_of(std::vector<uint16_t> list, std::map<uint16_t, pc::VbeRecord> records) {
  pc::Card card;
  card.mode_list = std::move(list);
  card.mode_records = std::move(records);
  return card;
}

// --- granularity 0 -----------------------------------------------------------------

TEST(OpenChoices, AModeWithGranularityZeroIsLeftOutOfTheTable) {
  TestMachine pc(
      card_of({0x101, 0x103, 0xFFFF}, {{0x101, packed(640, 480, 640, 64, 0)}, {0x103, packed(800, 600, 800, 64, 64)}}));
  query_video();
  ASSERT_EQ(ModeCount, 2);
  EXPECT_EQ(ModeList[1].video_mode, 0x103);
}

// --- the walk of the mode list ----------------------------------------------------------

TEST(OpenChoices, AnUnterminatedListOfRejectedModesIsWalkedOnceRoundItsSegment) {
  // No mode has a record, so every word is refused and the record stays
  // empty: nothing is accepted and only the bound ends the walk.
  pc::Card card = card_of({0x100, 0x101}, {});
  TestMachine pc(card);
  query_video();
  EXPECT_EQ(ModeCount, 1);
  EXPECT_EQ(pc.bios_calls(0x4F01).size(), 32768u);
}

TEST(OpenChoices, AnUnterminatedListInsideTheControllerRecordEndsToo) {
  pc::Card card = card_of({0x100, 0x101}, {});
  card.list_place = pc::Card::ListPlace::controller_record;
  TestMachine pc(card);
  query_video();
  EXPECT_EQ(ModeCount, 1);
  EXPECT_LE(pc.bios_calls(0x4F01).size(), 32768u);
}

TEST(OpenChoices, AnUnterminatedListAfterAnAcceptableModeFillsTheTable) {
  // The words after the list are refused and judged by the record the
  // accepted mode left: the table fills up and the walk stops there.
  TestMachine pc(card_of({0x101}, {{0x101, packed(640, 480, 640, 64, 64)}}));
  query_video();
  EXPECT_EQ(ModeCount, 16);
  EXPECT_EQ(ModeList[1].video_mode, 0x101);
}

// --- a logical screen of width 0 ------------------------------------------------------------

TEST(OpenChoices, ALogicalScreenOfWidthZeroIsMappedAsOnePixelWide) {
  TestMachine pc(pc::vga_card());
  query_video();
  scr_des_width = 0;
  scr_des_height = 0;
  scr_des_pixel = 8;
  init_video();
  EXPECT_EQ(video_mode, 0x13);
  img_des_left = 0;
  img_des_top = 0;
  img_des_width = 4;
  img_des_height = 2;
  img_des_interlaced = 0;
  begin_image_placement();
  EXPECT_EQ(px, 0);
  EXPECT_EQ(const2, 0);
  for (int i = 0; i < 8; ++i) plot_pixel(static_cast<uint8_t>(i + 1));
  const auto& vram = pc.adapter().video_memory();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(vram[i], i + 1);
    EXPECT_EQ(vram[320 + i], i + 5);
  }
  // An image to the right of it starts at its left edge times the mode's width.
  img_des_left = 2;
  begin_image_placement();
  EXPECT_EQ(physical_x, 640u);
}

// --- the wide decision term -----------------------------------------------------------------------

TEST(OpenChoices, AModeWiderThan16384PixelsThinsOutByTheClosedForm) {
  // 30,000 logical columns in a mode 20,000 wide: const1 = 40,000 would not
  // fit a 16-bit term. Pixel i goes to column (2 i pw + W) / 2W.
  TestMachine pc(card_of({0x120, 0xFFFF}, {{0x120, packed(20000, 2, 20000, 64, 64)}}));
  query_video();
  ModeList[0] = ModeList[1];
  ModeCount = 1;
  scr_des_width = 30000;
  scr_des_height = 2;
  scr_des_pixel = 8;
  init_video();
  ASSERT_EQ(physical_width, 20000);
  img_des_left = 0;
  img_des_top = 0;
  img_des_width = 30000;
  img_des_height = 1;
  img_des_interlaced = 0;
  begin_image_placement();
  std::vector<int> want(20001, -1);
  for (uint32_t i = 0; i < 30000; ++i) {
    plot_pixel(static_cast<uint8_t>(i % 251 + 1));
    want.at((2ull * i * 20000 + 30000) / 60000) = static_cast<int>(i);
  }
  const auto& vram = pc.adapter().video_memory();
  for (uint32_t column = 0; column < 20000; ++column)
    ASSERT_EQ(vram[column], want[column] < 0 ? 0 : want[column] % 251 + 1) << "column " << column;
}

// --- bad input through the whole program ------------------------------------------------------------

harness::Outcome run_file(const Bytes& file, pc::Card card) {
  harness::TempDir dir;
  dir.write("PIC.GIF", file);
  harness::Scenario s = harness::in_folder(dir.path(), {"PIC.GIF"});
  s.config.card = std::move(card);
  s.capture_video_memory = true;
  return harness::run(s);
}

Bytes picture(uint16_t screen_w, uint16_t screen_h, uint16_t left, uint16_t top, uint16_t w, uint16_t h,
              bool interlaced = false) {
  gifenc::Picture p;
  p.width = screen_w;
  p.height = screen_h;
  p.global_table = gifenc::grey_palette(8);
  gifenc::Image image;
  image.left = left;
  image.top = top;
  image.width = w;
  image.height = h;
  image.interlaced = interlaced;
  image.pixels = gifenc::mixed_content(w, h, 8, 7);
  p.images.push_back(image);
  return gifenc::encode_gif(p);
}

// An image whose descriptor promises `w` x `h` but whose data hold `pixels`.
Bytes overfull(uint16_t w, uint16_t h, const Bytes& pixels, bool interlaced = false) {
  gifenc::Builder b;
  b.header().screen(320, 200, 0xF7).color_table(gifenc::grey_palette(8));
  b.image_descriptor(0, 0, w, h, interlaced ? 0x40 : 0).image_data(8, gifenc::lzw_encode(pixels, 8));
  return b.trailer().bytes();
}

TEST(BadInput, AbsurdModeRecordsNeverCrashTheProgram) {
  struct Case {
    const char* what;
    pc::VbeRecord record;
    uint16_t screen_w, screen_h;  // chosen to pick the mode
    // A window in conventional RAM takes the pixels where the BIOS says:
    // over the program's own data and heap, so the run may end otherwise.
    bool window_in_ram = false;
  };
  const Case cases[] = {
      {"window size 0", packed(1024, 768, 1024, 0, 64), 1024, 768},
      {"window size 65535 KB", packed(1024, 768, 1024, 65535, 64), 1024, 768},
      {"granularity 65535 KB", packed(1024, 768, 1024, 64, 65535), 1024, 768},
      {"granularity 1 KB, window 1 KB", packed(1024, 768, 1024, 1, 1), 1024, 768},
      {"granularity larger than the window", packed(1024, 768, 1024, 4, 64), 1024, 768},
      {"segment 0000h", packed(640, 480, 640, 64, 64, 0x0000), 640, 480, true},
      {"segment of the program's data", packed(640, 480, 640, 64, 64, 0x0800), 640, 480, true},
      {"segment 9000h", packed(640, 480, 640, 64, 64, 0x9000), 640, 480, true},
      {"segment B800h", packed(640, 480, 640, 64, 64, 0xB800), 640, 480},
      {"segment in the ROM", packed(640, 480, 640, 64, 64, 0xC000), 640, 480},
      {"segment FFFFh", packed(640, 480, 640, 64, 64, 0xFFFF), 640, 480},
      {"0 bytes per line", packed(640, 480, 0, 64, 64), 640, 480},
      {"65535 bytes per line", packed(640, 480, 65535, 64, 4), 640, 480},
      {"0 x 0 pixels", packed(0, 0, 640, 64, 64), 0, 0},
      {"65535 x 65535 pixels", packed(65535, 65535, 65535, 64, 64), 65535, 65535},
  };
  for (const auto& c : cases) {
    const Bytes file = picture(c.screen_w, c.screen_h, 0, 0, 300, 220);
    const auto o = run_file(file, card_of({0x120, 0xFFFF}, {{0x120, c.record}}));
    EXPECT_TRUE(o.exited) << c.what << ": " << o.crash;
    if (!c.window_in_ram) {
      EXPECT_EQ(o.status, 0) << c.what << ": " << o.output;
    }
    EXPECT_FALSE(o.calls_of(0x10, 0x4F02).empty()) << c.what << ": the mode was not chosen";
  }
}

TEST(BadInput, ScreensAndImagesOfAnySizeNeverCrashTheProgram) {
  struct Case {
    const char* what;
    Bytes file;
  };
  const Case cases[] = {
      {"logical 0 x 0, image 10 x 10", picture(0, 0, 0, 0, 10, 10)},
      {"logical 1 x 1, image 100 x 100", picture(1, 1, 0, 0, 100, 100)},
      {"logical 65535 x 65535, small image far down", picture(65535, 65535, 65000, 65000, 30, 30)},
      {"logical 65535 x 1", picture(65535, 1, 0, 0, 2000, 1)},
      {"logical 1 x 65535", picture(1, 65535, 0, 0, 1, 3000, true)},
      {"image far outside the logical screen", picture(320, 200, 60000, 60000, 40, 40)},
      {"image reaching past column 65535", picture(320, 200, 65530, 10, 20, 5)},
      {"image reaching past row 65535", picture(320, 200, 10, 65530, 5, 20, true)},
      {"image 1 x 1", picture(320, 200, 5, 5, 1, 1)},
      {"image 0 wide with pixels", overfull(0, 0, Bytes(50, 9))},
      {"100,000 pixels for a 1 x 1 image", overfull(1, 1, gifenc::mixed_content(400, 250, 8, 3))},
      {"100,000 pixels interlaced", overfull(1, 1, gifenc::mixed_content(400, 250, 8, 3), true)},
  };
  for (const auto& c : cases) {
    for (const pc::Card& card : {pc::vga_card(), pc::default_vesa_card()}) {
      const auto o = run_file(c.file, card);
      EXPECT_TRUE(o.exited) << c.what << ": " << o.crash;
      EXPECT_EQ(o.status, 0) << c.what << ": " << o.output;
    }
  }
}

TEST(BadInput, RowsBeyondThePromisedHeightGoOnBelowTheImage) {
  // 10 x 2 promised, 10 x 5 delivered: plain rows go on at rows 2, 3, 4;
  // interlaced, the extra rows are pass 3's: rows 3, 5, 7 (after 0, 1).
  Bytes pixels(50);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i / 10 + 1);
  struct Case {
    bool interlaced;
    std::vector<int> rows;  // the screen row of each delivered row
  };
  for (const Case& c : {Case{false, {0, 1, 2, 3, 4}}, Case{true, {0, 1, 3, 5, 7}}}) {
    const auto o = run_file(overfull(10, 2, pixels, c.interlaced), pc::vga_card());
    ASSERT_EQ(o.frames.size(), 1u);
    for (int k = 0; k < 5; ++k)
      for (int x = 0; x < 10; ++x)
        ASSERT_EQ(o.frames[0].pixels[c.rows[k] * 320 + x], k + 1)
            << (c.interlaced ? "interlaced" : "plain") << " row " << k;
  }
}

}  // namespace
