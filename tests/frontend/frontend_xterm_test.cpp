// The terminal front end in a real terminal: xterm under a private X server,
// as a VT340 (sixel) and as it comes (half blocks, truecolor found by
// asking, since xterm drops COLORTERM), in a small window and in one wider
// than xterm's largest sixel image (1000 px). A screenshot of the display
// shows the picture in its colours, at 4:3 and centred; after Enter the
// terminal shows its normal screen with the program's text and the run
// ends with status 0.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "support/needs.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/terminal_on_x.h"
#include "support/x_session.h"

namespace {

using frontend_test::Child;
using frontend_test::Dump;
using frontend_test::eventually;
using frontend_test::kShown;
using frontend_test::read_file;
using frontend_test::Rgb;
using frontend_test::shell;
using frontend_test::write_quadrants;
using frontend_test::XServer;
namespace fs = std::filesystem;

// Sixel gives colours in whole percent: up to 255 / 200 off, and the
// terminal's own rounding back to 8 bits.
constexpr int kTolerance = 3;

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive
  long count = 0;
  void add(int x, int y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
    ++count;
  }
  int w() const { return x1 - x0 + 1; }
  int h() const { return y1 - y0 + 1; }
  double cx() const { return (x0 + x1 + 1) / 2.0; }
  double cy() const { return (y0 + y1 + 1) / 2.0; }
};

bool near(const Rgb& a, const Rgb& b) {
  return std::abs(a.r - b.r) <= kTolerance && std::abs(a.g - b.g) <= kTolerance && std::abs(a.b - b.b) <= kTolerance;
}

// Where each of the picture's colours is on the screen, and the terminal's
// window (everything that is not the black root window).
struct Seen {
  Box quadrant[4], picture, window;
};
Seen look(const Dump& s) {
  Seen seen;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      const Rgb c = s.at(x, y);
      if (!(c == Rgb{0, 0, 0})) seen.window.add(x, y);
      for (int i = 0; i < 4; ++i)
        if (near(c, kShown[i])) {
          seen.quadrant[i].add(x, y);
          seen.picture.add(x, y);
        }
    }
  return seen;
}

// All four quadrants drawn (the last one as large as the first).
bool whole_picture(const Seen& s) {
  const long first = s.quadrant[0].count;
  if (first < 1000) return false;
  for (const Box& q : s.quadrant)
    if (q.count < first * 9 / 10 || q.count > first * 11 / 10) return false;
  return true;
}

enum class Terminal { xterm, xterm_vt340, mlterm };
struct Case {
  const char* name;
  Terminal terminal;
  int cols, rows;
  int resize_w = 0, resize_h = 0;  // then resized to this many pixels
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RealTerminal : public frontend_test::TerminalOnX<::testing::TestWithParam<Case>> {
 protected:
  void SetUp() override {
    const char* binary = GetParam().terminal == Terminal::mlterm ? "/usr/bin/mlterm" : "/usr/bin/xterm";
    VISTARO_NEEDS(harness::installed(binary), binary);
    TerminalOnX::SetUp();
    if (ready()) write_quadrants((dir_ / "quadrants.gif").string());
  }
  Seen look_now() {
    const auto shot = x_->screenshot();
    return shot ? look(*shot) : Seen{};
  }
  std::string xdotool(const std::string& args) { return shell("DISPLAY=" + x_->display() + " xdotool " + args); }
};

TEST_P(RealTerminal, ShowsThePictureAndPutsTheScreenBack) {
  const Case& c = GetParam();
  const std::string out = dir_.string();
  const std::string size = std::to_string(c.cols) + "x" + std::to_string(c.rows);
  std::vector<std::string> argv;
  switch (c.terminal) {
    case Terminal::xterm: argv = {"/usr/bin/xterm", "-geometry", size}; break;
    case Terminal::xterm_vt340: argv = {"/usr/bin/xterm", "-ti", "vt340", "-geometry", size}; break;
    case Terminal::mlterm: argv = {"/usr/bin/mlterm", "--sb=false", "-g", size}; break;
  }
  const bool sixel = c.terminal != Terminal::xterm;
  argv.insert(argv.end(), {"-e", "sh", frontend_test::scripts_dir() + "/run_in_xterm.sh", out,
                           frontend_test::vistaro_binary(), "--display=terminal", "quadrants.gif"});
  terminal_ = std::make_unique<Child>(argv, std::vector<std::string>{"DISPLAY=" + x_->display(), "LC_ALL=C.UTF-8"}, out,
                                      out + "/terminal.out", out + "/terminal.err");

  Seen seen;
  ASSERT_TRUE(eventually([&] { return whole_picture(seen = look_now()); }))
      << "no whole picture on the screen; colours seen: " << seen.quadrant[0].count << " " << seen.quadrant[1].count
      << " " << seen.quadrant[2].count << " " << seen.quadrant[3].count << "\n"
      << read_file(out + "/terminal.err");

  // The cell from the window's size as it was asked for (both terminals add
  // 2 px of border each side).
  const int cell_w = (seen.window.w() - 4) / c.cols, cell_h = (seen.window.h() - 4) / c.rows;
  ASSERT_GT(cell_w, 0);
  ASSERT_GT(cell_h, 0);
  int cols = c.cols, rows = c.rows;
  if (c.resize_w > 0) {
    // As a window manager would: a size that is no whole number of cells.
    const std::string window =
        xdotool("search --class " + std::string(c.terminal == Terminal::mlterm ? "mlterm" : "xterm"));
    ASSERT_FALSE(window.empty());
    xdotool("windowsize " + window.substr(0, window.find('\n')) + " " + std::to_string(c.resize_w) + " " +
            std::to_string(c.resize_h));
    ASSERT_TRUE(eventually([&] {
      seen = look_now();
      return seen.window.w() == c.resize_w && seen.window.h() == c.resize_h && whole_picture(seen);
    })) << "no whole picture after the resize to "
        << c.resize_w << "x" << c.resize_h << "; window " << seen.window.w() << "x" << seen.window.h()
        << ", colours seen: " << seen.quadrant[0].count << " " << seen.quadrant[1].count << " "
        << seen.quadrant[2].count << " " << seen.quadrant[3].count;
    cols = (c.resize_w - 4) / cell_w;
    rows = (c.resize_h - 4) / cell_h;
  }

  const Box& p = seen.picture;
  // The largest 4:3 in the text area, and for sixel above the last row and
  // within 1000 x 1000.
  int want_w = std::min(cols * cell_w, (sixel ? rows - 1 : rows) * cell_h * 4 / 3);
  if (sixel) want_w = std::min(want_w, 1000);
  EXPECT_NEAR(p.w(), want_w, cell_w) << "window " << seen.window.w() << "x" << seen.window.h();
  EXPECT_NEAR(double(p.w()) / p.h(), 4.0 / 3.0, 0.03) << p.w() << "x" << p.h();
  // Centred in whole cells (of the text area, where sixel keeps the last row free).
  EXPECT_NEAR(p.cx(), seen.window.x0 + 2 + cols * cell_w / 2.0, cell_w) << "centred across";
  EXPECT_NEAR(p.cy(), seen.window.y0 + 2 + (sixel ? rows - 1 : rows) * cell_h / 2.0, cell_h) << "centred down";
  EXPECT_GE(p.y0, seen.window.y0) << "the top is on the screen";

  // Each colour fills its own quadrant, and nothing else is in the picture.
  const Box* q = seen.quadrant;
  EXPECT_LT(q[0].cx(), q[1].cx());
  EXPECT_LT(q[2].cx(), q[3].cx());
  EXPECT_LT(q[0].cy(), q[2].cy());
  EXPECT_LT(q[1].cy(), q[3].cy());
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(q[i].w(), p.w() / 2.0, cell_w) << "colour " << kShown[i];
    EXPECT_NEAR(q[i].h(), p.h() / 2.0, cell_h) << "colour " << kShown[i];
    EXPECT_GE(q[i].count, long(q[i].w()) * q[i].h() * 99 / 100) << "colour " << kShown[i] << " has holes";
  }
  // Only the picture's colours, but where it is shrunk: the samples that
  // the middle edges cross show the average of both sides there (a pixel
  // of sixel; a cell of blocks).
  const int samples_w = sixel ? p.w() : (p.w() + cell_w / 2) / cell_w;
  const int samples_h = sixel ? p.h() : (2 * p.h() + cell_h / 2) / cell_h;
  const double edge_w = samples_w < 320 ? (sixel ? 1 : cell_w) : 0;
  const double edge_h = samples_h < 200 ? (sixel ? 1 : cell_h) : 0;
  const auto picture_shot = x_->screenshot();
  ASSERT_TRUE(picture_shot.has_value());
  long other = 0;
  for (int y = p.y0; y <= p.y1; ++y)
    for (int x = p.x0; x <= p.x1; ++x) {
      if (std::abs(x + 0.5 - p.cx()) <= edge_w || std::abs(y + 0.5 - p.cy()) <= edge_h) continue;
      const Rgb px = picture_shot->at(x, y);
      if (std::none_of(std::begin(kShown), std::end(kShown), [&](const Rgb& k) { return near(px, k); })) ++other;
    }
  EXPECT_LE(other, long(p.w()) * p.h() / 500) << "other colours in the picture away from its middle edges";

  // Enter: through the X server's keyboard to the window under the pointer.
  xdotool("mousemove --sync " + std::to_string(int(seen.window.cx())) + " " + std::to_string(int(seen.window.cy())) +
          " key Return");
  ASSERT_TRUE(eventually([&] { return fs::exists(out + "/status"); })) << "the program did not end";
  EXPECT_EQ(read_file(out + "/status"), "0\n");
  ASSERT_TRUE(eventually([&] { return look_now().picture.count == 0; })) << "the picture stays on the screen";

  // The normal screen: the program's lines of text at the top of the window.
  const auto shot = x_->screenshot();
  ASSERT_TRUE(shot.has_value());
  const Box& w = seen.window;
  long text = 0, below = 0;
  for (int y = w.y0; y <= w.y1; ++y)
    for (int x = w.x0; x <= w.x1; ++x) {
      const Rgb px = shot->at(x, y);
      if (px.r + px.g + px.b >= 3 * 128) continue;  // the white background
      (y < w.y0 + 2 + 3 * cell_h ? text : below)++;
    }
  EXPECT_GT(text, 100) << "no text in the first rows";
  EXPECT_GT(text, below) << "the text is at the top";
}

// Large: wider than 1000 px (xterm's 6x13 cells, mlterm's 10x19). Resized:
// a window of 200x120 px holds 32x8 cells of xterm's with 12 px to spare
// below the last row.
INSTANTIATE_TEST_SUITE_P(Windows, RealTerminal,
                         ::testing::Values(Case{"XtermSixelSmall", Terminal::xterm_vt340, 100, 40},
                                           Case{"XtermSixelLarge", Terminal::xterm_vt340, 200, 85},
                                           Case{"XtermSixelResized", Terminal::xterm_vt340, 60, 20, 200, 120},
                                           Case{"XtermBlocksSmall", Terminal::xterm, 100, 40},
                                           Case{"XtermBlocksLarge", Terminal::xterm, 200, 85},
                                           Case{"MltermSmall", Terminal::mlterm, 80, 30},
                                           Case{"MltermLarge", Terminal::mlterm, 120, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
