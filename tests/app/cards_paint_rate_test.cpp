// Painting at a set pace: the screens the host is shown while a picture is
// drawn hold exactly the rows decoded by then (in interlace order where the
// image is interlaced), once per 1/60 s of the machine's clock, the palette
// at once; the final screen is the same as without pacing.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/paint_rate.h"
#include "gifenc/gifenc.h"
#include "pc/dos_machine.h"
#include "pc/machine.h"
#include "pc/screen.h"
#include "support/harness.h"
#include "support/test_host.h"
#include "viewer/driver/driver.h"

namespace {

constexpr uint16_t kWidth = 320, kHeight = 200;

// Keeps the screen, the DAC and the machine's clock at every refresh in a
// graphics mode, and the screen at every pause.
struct RecordingHost : harness::TestHost {
  struct Shown {
    std::vector<uint8_t> screen;
    std::array<uint8_t, 3> dac_1{};  // DAC entry 1
    uint64_t clock_ms = 0;
  };
  std::vector<Shown> shown;
  std::vector<std::vector<uint8_t>> paused;
  pc::Machine* machine = nullptr;
  bool really_sleep = false;
  size_t stop_at_shown = 0;  // a stop request (Ctrl-C) at this many screens shown; 0: none

  void refresh(const pc::Screen& adapter) override {
    ++refreshes;
    if (!adapter.graphics()) return;
    shown.push_back({adapter.visible_screen(), adapter.dac()[1], machine->dos().clock().now_ms()});
    if (shown.size() == stop_at_shown) machine->request_stop();
  }
  void pause(const pc::Screen& adapter) override {
    ++pauses;
    if (adapter.graphics()) paused.push_back(adapter.visible_screen());
  }
  void sleep_ms(uint32_t ms) override {
    slept_ms += ms;
    if (really_sleep) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

gifenc::Picture picture(bool interlaced) { return gifenc::photo_picture(kWidth, kHeight, 21, interlaced); }

// The rows of an image of kHeight rows in the order its data deliver them:
// GIF interlacing is rows 0, 8, 16, ...; 4, 12, ...; 2, 6, ...; 1, 3, ....
std::vector<uint16_t> delivery_order(bool interlaced) {
  std::vector<uint16_t> rows;
  if (!interlaced) {
    for (uint16_t y = 0; y < kHeight; ++y) rows.push_back(y);
    return rows;
  }
  const uint16_t first[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (uint16_t y = first[pass]; y < kHeight; y += step[pass]) rows.push_back(y);
  return rows;
}

// The mode 13h screen (cleared by the mode set) with the first `count` rows
// of the delivery order drawn.
std::vector<uint8_t> screen_after_rows(const gifenc::Picture& p, size_t count) {
  std::vector<uint8_t> screen(size_t{kWidth} * kHeight, 0);
  const std::vector<uint16_t> order = delivery_order(p.images[0].interlaced);
  for (size_t k = 0; k < count; ++k) {
    const size_t at = size_t{order[k]} * kWidth;
    std::copy_n(p.images[0].pixels.begin() + static_cast<std::ptrdiff_t>(at), kWidth,
                screen.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return screen;
}

struct PaintedRun {
  int status = -1;
  RecordingHost host;
};

// The program on a VGA card in this process, showing PIC.GIF of `dir`.
void show(const harness::TempDir& dir, uint32_t paint_rate, bool virtual_clock, PaintedRun& run) {
  pc::MachineConfig config = harness::in_folder(dir.path(), {}).config;
  config.card = pc::vga_card();
  config.virtual_clock = virtual_clock;
  config.paint_rate = paint_rate;
  run.host.really_sleep = !virtual_clock;
  reset_program_state();
  {
    pc::Machine machine(config, run.host);
    run.host.machine = &machine;
    run.status = machine.run(vistaro_main, {"VISTARO", "PIC.GIF"});
  }
  reset_program_state();
}

TEST(PaintRate, EachFrameShowsTheRowsDecodedByThen) {
  // Four rows of 320 pixels per 1/60 s: 76,800 pixels per second.
  constexpr uint32_t kRate = 4 * kWidth * 60;
  for (const bool interlaced : {false, true}) {
    const gifenc::Picture p = picture(interlaced);
    harness::TempDir dir;
    dir.write("PIC.GIF", gifenc::encode_gif(p));
    PaintedRun run;
    show(dir, kRate, true, run);
    ASSERT_EQ(run.status, 0);
    const auto& shown = run.host.shown;
    // The palette load, then one frame per four rows (50), then the pause.
    ASSERT_EQ(shown.size(), 1u + kHeight / 4 + 1) << interlaced;
    EXPECT_EQ(shown[0].screen, screen_after_rows(p, 0)) << "the palette load comes before any row";
    EXPECT_EQ(shown[0].dac_1[0], (*p.global_table)[3] >> 2) << "the picture's colours are shown at once";
    EXPECT_EQ(shown[0].dac_1[2], (*p.global_table)[5] >> 2);
    EXPECT_EQ(shown[0].clock_ms, 0u);
    for (size_t k = 1; k <= kHeight / 4; ++k) {
      ASSERT_EQ(shown[k].screen, screen_after_rows(p, 4 * k)) << "interlaced " << interlaced << ", frame " << k;
      // Frame k is due at k/60 s on the machine's clock.
      EXPECT_EQ(shown[k].clock_ms, k * 1000 / 60) << "frame " << k;
    }
    EXPECT_EQ(shown.back().screen, screen_after_rows(p, kHeight));
    ASSERT_EQ(run.host.paused.size(), 1u);
    EXPECT_EQ(run.host.paused[0], screen_after_rows(p, kHeight));
    EXPECT_EQ(run.host.slept_ms, 0u) << "the virtual clock never sleeps";
  }
}

TEST(PaintRate, WithoutPacingTheSameFinalScreenAndNoTimePasses) {
  const gifenc::Picture p = picture(true);
  harness::TempDir dir;
  dir.write("PIC.GIF", gifenc::encode_gif(p));
  PaintedRun paced, fast;
  show(dir, 1000, true, paced);
  show(dir, 0, true, fast);
  ASSERT_EQ(paced.host.paused.size(), 1u);
  ASSERT_EQ(fast.host.paused.size(), 1u);
  EXPECT_EQ(paced.host.paused[0], fast.host.paused[0]);
  EXPECT_EQ(fast.host.paused[0], screen_after_rows(p, kHeight));
  // 64,000 pixels at 1,000 a second: the machine's clock moved 64 s while
  // painting, and none without pacing (the beep before the key wait takes
  // the same time in both).
  ASSERT_FALSE(paced.host.shown.empty());
  ASSERT_FALSE(fast.host.shown.empty());
  EXPECT_EQ(paced.host.shown.back().clock_ms - fast.host.shown.back().clock_ms, 64000u);
}

TEST(PaintRate, ThePausesSeeTheSameScreensOnAVesaCard) {
  // What snapshots are taken from: the screens at the pauses, here of an
  // interlaced 640x480 picture in mode 101h and a second file in 320x200.
  const gifenc::Picture big = gifenc::photo_picture(640, 480, 23, true);
  const gifenc::Image& image = big.images[0];
  harness::TempDir dir;
  dir.write("A.GIF", gifenc::encode_gif(big));
  dir.write("B.GIF", gifenc::encode_gif(picture(false)));
  harness::Scenario fast = harness::in_folder(dir.path(), {"*.GIF"});
  harness::Scenario paced = fast;
  paced.config.paint_rate = 50000;
  const harness::Outcome f = harness::run(fast), p = harness::run(paced);
  ASSERT_TRUE(f.exited && p.exited) << f.crash << p.crash;
  ASSERT_EQ(f.frames.size(), 2u);
  ASSERT_EQ(p.frames.size(), 2u);
  EXPECT_EQ(p.frames[0].mode, 0x101);
  EXPECT_EQ(p.frames[0].pixels, image.pixels);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(p.frames[i].mode, f.frames[i].mode) << i;
    EXPECT_EQ(p.frames[i].pixels, f.frames[i].pixels) << i;
    EXPECT_EQ(p.frames[i].dac, f.frames[i].dac) << i;
  }
  EXPECT_EQ(p.status, f.status);
  EXPECT_EQ(p.output, f.output);
}

TEST(PaintRate, TheRealClockTakesThePaintingTime) {
  // 64,000 pixels at 128,000 a second: half a second at the least.
  const gifenc::Picture p = picture(false);
  harness::TempDir dir;
  dir.write("PIC.GIF", gifenc::encode_gif(p));
  PaintedRun run;
  const auto start = std::chrono::steady_clock::now();
  show(dir, 128000, false, run);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(run.status, 0);
  EXPECT_GE(took, std::chrono::milliseconds(500));
  EXPECT_GT(run.host.slept_ms, 0u);
  // 30 frames of 1/60 s; every frame shows more rows than the one before.
  size_t partial = 0;
  for (size_t k = 1; k < run.host.shown.size(); ++k) {
    if (run.host.shown[k].screen != run.host.shown[k - 1].screen) ++partial;
  }
  EXPECT_GE(partial, 30u);
}

TEST(PaintRate, AStopRequestPaintsTheRestWithoutWaiting) {
  const gifenc::Picture p = picture(false);
  harness::TempDir dir;
  dir.write("PIC.GIF", gifenc::encode_gif(p));
  PaintedRun run;
  run.host.stop_at_shown = 4;  // the palette, then three frames
  show(dir, 1000, true, run);
  // At 1,000 pixels a second each row of 320 ends a frame: the third row is
  // due 960 ms in. After the stop the clock stands still while the other
  // 197 rows are drawn; the break is noticed before the key wait.
  ASSERT_EQ(run.host.shown.size(), 1u + kHeight);
  EXPECT_EQ(run.host.shown[3].clock_ms, 960u);
  for (size_t k = 4; k <= kHeight; ++k) ASSERT_EQ(run.host.shown[k].clock_ms, 960u) << k;
  EXPECT_EQ(run.host.shown[kHeight].screen, screen_after_rows(p, kHeight));
  // The break is noticed at the next DOS call: the program's user-break end.
  EXPECT_TRUE(run.host.paused.empty());
  EXPECT_EQ(run.status, 0);
}

TEST(PaintRate, RatesAreReadAsNumbersOrByName) {
  const std::pair<const char*, uint32_t> good[] = {{"76800", 76800u},          {"xt", 15000u},    {"at", 50000u},
                                                   {"isa", 200000u},           {"vlb", 1000000u}, {"fast", 0u},
                                                   {"1000000000", 1000000000u}};
  for (const auto& [text, rate] : good) EXPECT_EQ(vistaro::parse_paint_rate(text), rate) << "'" << text << "'";
  for (const char* bad : {"", "-5", "1e6", "ISA", "12 ", "1000000001", "99999999999", "4294967295", "0"})
    EXPECT_FALSE(vistaro::parse_paint_rate(bad).has_value()) << "'" << bad << "'";
}

}  // namespace
