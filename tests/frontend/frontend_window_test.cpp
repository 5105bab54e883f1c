// The window front end under a real X server (Xvfb and openbox, started and
// stopped here): the picture appears in the window with the DAC's colours, Enter
// moves on, the close button ends the run through the user-break stop, and
// the beep between files reaches the audio device (SDL's disk driver, which
// writes the samples to a file).
#include <gtest/gtest.h>

#include <cstring>

#include "support/x_session.h"

namespace {

using namespace frontend_test;

TEST_F(WindowFrontEnd, ShowsThePictureWithTheDacColoursAndEnterMovesOn) {
  auto child = start({"quads.gif"});
  const std::string window = window_of(child->pid());
  ASSERT_FALSE(window.empty()) << "no window appeared; stderr: " << read_file((dir_ / "err.txt").string());

  // Quadrant centres, and points well inside each quadrant near its edges.
  const struct {
    int px, py, quadrant;
  } points[] = {{80, 50, 0}, {240, 50, 1}, {80, 150, 2},  {240, 150, 3}, {5, 5, 0},
                {314, 5, 1}, {5, 194, 2},  {314, 194, 3}, {150, 90, 0},  {170, 110, 3}};
  // Mapped, then drawn: the window's state and pixels are polled until they
  // are right (a busy machine only makes that slower), never a time waited.
  const auto mapped = wait_for(window, [](const auto& f) { return number(f, "mapped") == 1; });
  ASSERT_EQ(number(mapped, "mapped"), 1) << "the window was never mapped";
  const std::optional<Dump> dump = grab_until(window, [](const Dump& d) {
    for (int q = 0; q < 4; ++q) {
      auto [x, y] = window_point(d, q % 2 == 0 ? 80 : 240, q < 2 ? 50 : 150);
      if (d.at(x, y) != kShown[q]) return false;
    }
    return true;
  });
  ASSERT_TRUE(dump.has_value()) << "the picture was not drawn in the window within a minute";
  EXPECT_EQ(dump->width * 3, dump->height * 4) << "the window has the 4:3 shape of mode 13h on a monitor";
  EXPECT_EQ(dump->width % 320, 0) << "a whole-number multiple of 320: " << dump->width;
  for (const auto& p : points) {
    auto [x, y] = window_point(*dump, p.px, p.py);
    EXPECT_EQ(dump->at(x, y), kShown[p.quadrant])
        << "pixel (" << p.px << "," << p.py << ") at window (" << x << "," << y << ")";
  }

  EXPECT_EQ(info(window)["title"], "quads.gif - Vistaro") << "the title names the file shown";

  type_last_key(window, "Return");
  int status = -1;
  ASSERT_TRUE(child->wait(&status, 60)) << "Enter did not end the run of one file";
  EXPECT_EQ(status, 0);
  const std::string out = read_file((dir_ / "out.txt").string());
  EXPECT_NE(out.find("Vistaro Version 1.01\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("User Break"), std::string::npos) << out;
}

TEST_F(WindowFrontEnd, TheCloseButtonEndsTheRunThroughTheUserBreakStop) {
  auto child = start({"quads.gif"});
  const std::string window = window_of(child->pid());
  ASSERT_FALSE(window.empty()) << "no window appeared; stderr: " << read_file((dir_ / "err.txt").string());
  int status = -1;
  shell("DISPLAY=" + display_ + " /usr/bin/python3 " + scripts_dir() + "/close_window.py " + window);
  ASSERT_TRUE(child->wait(&status, 60)) << "closing the window did not end the run";
  EXPECT_EQ(status, 0);
  const std::string out = read_file((dir_ / "out.txt").string());
  const size_t at = out.find("**** User Break! ****\n");
  EXPECT_NE(at, std::string::npos) << out;
  EXPECT_EQ(at + std::strlen("**** User Break! ****\n"), out.size()) << "the message is the last output: " << out;
}

// The beep before the wait: a square wave of 2,200 Hz for 17 ms in the
// device's samples (48,000 a second, 16-bit, one channel, as opened).
TEST_F(WindowFrontEnd, TheBeepIs2200HzFor17Milliseconds) {
  auto child = start({"quads.gif"});
  const std::string window = window_of(child->pid());
  ASSERT_FALSE(window.empty()) << "no window appeared";
  const std::string audio_path = (dir_ / "audio.raw").string();
  // The disk driver writes in real time: wait until the tone is in the file
  // and some silence after it.
  auto tone_span = [&](const std::string& raw, size_t* first, size_t* last) {
    const auto* s = reinterpret_cast<const int16_t*>(raw.data());
    const size_t n = raw.size() / 2;
    *first = n;
    *last = 0;
    for (size_t i = 0; i < n; ++i)
      if (s[i] != 0) {
        if (*first == n) *first = i;
        *last = i;
      }
    return *first < n && n > *last + 4800;  // 100 ms of silence after it
  };
  std::string raw;
  size_t first = 0, last = 0;
  const bool heard = eventually([&] {
    raw = read_file(audio_path);
    return tone_span(raw, &first, &last);
  });
  type_last_key(window, "Return");
  int status = -1;
  EXPECT_TRUE(child->wait(&status, 60));
  ASSERT_TRUE(heard) << "no tone in " << raw.size() << " bytes of audio";
  const auto* s = reinterpret_cast<const int16_t*>(raw.data());
  // 17 ms at 48,000 samples a second are 816 samples.
  EXPECT_EQ(last - first + 1, 816u);
  // A square wave: every sample in the tone is at full swing one way or the other.
  size_t changes = 0;
  for (size_t i = first + 1; i <= last; ++i) {
    EXPECT_TRUE(s[i] == s[first] || s[i] == -s[first]) << "sample " << i - first << " is " << s[i];
    if ((s[i] > 0) != (s[i - 1] > 0)) ++changes;
  }
  // 2,200 Hz over 17 ms are 37.4 periods: 74 half periods complete, so 74 sign changes.
  EXPECT_EQ(changes, 74u);
}

}  // namespace
