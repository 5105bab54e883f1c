// Thin lines and stripes in a shrunk terminal picture keep their share of
// light, on the screen of a real terminal. A grid of 1-pixel white lines on
// blue, 1280x1024 like the test card's, shown as sixel in a 700-pixel-wide
// mlterm: each line, a little over half a pixel wide there, gives the light
// of 700 / 1280 of a white pixel across it (red channel; the blue has none),
// where the nearest pixel showed a line whole or not at all. And stripes of
// red and black a pixel wide, shown as half blocks in xterm at four pixels
// a cell: the linear mean of their light, by hand 188 for one red in two and
// 137 for one in four, where one pixel of each cell showed pure red or black.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include "support/needs.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/terminal_on_x.h"
#include "support/x_session.h"

namespace {

using namespace frontend_test;
namespace fs = std::filesystem;

// A GIF of `width` x `height` with its colours and each pixel's index.
template <typename Pixel>
void write_gif(const std::string& path, int width, int height, const std::vector<GifColorType>& colours, Pixel pixel) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  ASSERT_NE(gif, nullptr) << GifErrorString(error);
  ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
  ASSERT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, map), GIF_OK);
  ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr), GIF_OK);
  std::vector<GifPixelType> row(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) row[size_t(x)] = GifPixelType(pixel(x, y));
    ASSERT_EQ(EGifPutLine(gif, row.data(), width), GIF_OK);
  }
  GifFreeMapObject(map);
  ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
}

// The sRGB transfer function, as light from 0 to 1.
double linear(int v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive
  void add(int x, int y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  int w() const { return x1 - x0 + 1; }
  int h() const { return y1 - y0 + 1; }
  bool operator==(const Box&) const = default;
};

class ShrunkInTerminal : public TerminalOnX<> {
 protected:
  // Runs the viewer on `gif` in the terminal of `argv`, and waits for the
  // pause after the picture (its snapshot written).
  void show(std::vector<std::string> argv, const std::string& gif) {
    const std::string out = dir_.string();
    argv.insert(argv.end(), {"-e", "sh", scripts_dir() + "/run_in_xterm.sh", out, vistaro_binary(),
                             "--display=terminal", "--snapshot=shots", gif});
    terminal_ = std::make_unique<Child>(argv, std::vector<std::string>{"DISPLAY=" + x_->display(), "LC_ALL=C.UTF-8"},
                                        out, out + "/terminal.out", out + "/terminal.err");
    ASSERT_TRUE(eventually([&] { return fs::exists(dir_ / "shots" / "0001.png"); }, 60))
        << read_file(out + "/terminal.err");
  }
  // A screenshot once the box of the pixels `inside` says are the picture's
  // has been the same twice running (a minute at most).
  template <typename Inside>
  std::optional<std::pair<Dump, Box>> settled(Inside inside) {
    std::optional<Box> last;
    std::optional<std::pair<Dump, Box>> result;
    eventually(
        [&] {
          std::optional<Dump> d = x_->screenshot();
          if (!d) return false;
          Box b;
          for (int y = 0; y < d->height; ++y)
            for (int x = 0; x < d->width; ++x)
              if (inside(d->at(x, y))) b.add(x, y);
          if (b.x1 < 0 || b.w() < 100) {
            last.reset();
            return false;
          }
          if (last && *last == b) {
            result.emplace(std::move(*d), b);
            return true;
          }
          last = b;
          return false;
        },
        60);
    return result;
  }
  void end(const char* terminal_class) {
    shell("DISPLAY=" + x_->display() + " xdotool search --class " + terminal_class + " windowfocus --sync key Return");
    ASSERT_TRUE(eventually([&] { return fs::exists(dir_ / "status"); }, 60)) << "the program did not end";
    EXPECT_EQ(read_file((dir_ / "status").string()), "0\n");
  }
};

// 1280x1024 (mode 107h), blue (0, 64, 128: the DAC shows 0, 65, 130) with
// white lines at 40, 120, ... 1240 across and 40 ... 1000 down.
constexpr int kGridW = 1280, kGridH = 1024, kFirstLine = 40, kSpacing = 80;
bool on_line(int v) { return v % kSpacing == kFirstLine; }

TEST_F(ShrunkInTerminal, GridLinesInMltermSixelKeepTheirShareOfLight) {
  VISTARO_NEEDS(harness::installed("/usr/bin/mlterm"), "mlterm");
  write_gif((dir_ / "grid.gif").string(), kGridW, kGridH, {{0, 64, 128}, {255, 255, 255}},
            [](int x, int y) { return on_line(x) || on_line(y) ? 1 : 0; });
  // 70x32 cells of 10x19: 700 px across, 525 down (above the last row).
  show({"/usr/bin/mlterm", "--sb=false", "-g", "70x32"}, "grid.gif");
  const auto shot =
      settled([](const Rgb& c) { return c.r <= 4 && std::abs(c.g - 65) <= 4 && std::abs(c.b - 130) <= 4; });
  ASSERT_TRUE(shot.has_value()) << "no picture on the screen";
  const auto& [d, box] = *shot;
  ASSERT_NEAR(box.w(), 700, 2);
  ASSERT_NEAR(double(box.w()) / box.h(), 4.0 / 3.0, 0.01);
  const double sx = double(box.w()) / kGridW, sy = double(box.h()) / kGridH;

  // Across a vertical line, in rows midway between the horizontal ones, the
  // red channel's light adds up to the line's width on the screen: sx of a
  // white pixel (and likewise down across a horizontal line: sy).
  auto light_across = [&](int line, bool vertical) {
    double total = 0;
    int rows = 0;
    for (int between = kSpacing; between < (vertical ? kGridH : kGridW) - kSpacing / 2; between += kSpacing) {
      const int at = vertical ? box.y0 + int((between + 0.5) * sy) : box.x0 + int((between + 0.5) * sx);
      const int centre = vertical ? box.x0 + int((line + 0.5) * sx) : box.y0 + int((line + 0.5) * sy);
      for (int k = centre - 3; k <= centre + 3; ++k) total += linear(vertical ? d.at(k, at).r : d.at(at, k).r);
      ++rows;
    }
    return total / rows;
  };
  for (int x = kFirstLine; x < kGridW; x += kSpacing)
    EXPECT_NEAR(light_across(x, true), sx, 0.03) << "the line at x = " << x << " of " << box.w() << " px";
  for (int y = kFirstLine; y < kGridH; y += kSpacing)
    EXPECT_NEAR(light_across(y, false), sy, 0.03) << "the line at y = " << y << " of " << box.h() << " px";
  end("mlterm");
}

TEST_F(ShrunkInTerminal, StripesInXtermBlocksShowTheirLinearMean) {
  VISTARO_NEEDS(harness::installed("/usr/bin/xterm"), "xterm");
  // 320x200 (mode 13h, 320x240 on the monitor): rows 8 to 99 a red column
  // in two, rows 100 to 191 a red column in four, black between; 8 rows of
  // green above and below mark where the picture is.
  write_gif((dir_ / "stripes.gif").string(), 320, 200, {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 0}},
            [](int x, int y) { return y < 8 || y >= 192            ? 2
                                      : x % (y < 100 ? 2 : 4) == 0 ? 1
                                                                   : 0; });
  // 80x40 cells of 6x13: the picture 480x360 px in 80 cells across, each
  // 4 of its pixels: two or one of them red.
  show({"/usr/bin/xterm", "-geometry", "80x40"}, "stripes.gif");
  const auto shot = settled([](const Rgb& c) { return c.g > 200 && c.r < 50 && c.b < 50; });
  ASSERT_TRUE(shot.has_value()) << "no picture on the screen";
  const auto& [d, box] = *shot;
  ASSERT_NEAR(box.w(), 480, 6) << "xterm's cells are not 6 pixels wide";
  ASSERT_NEAR(box.h(), 360, 13);
  // Away from the edges between the bands (a cell, 3.6 rows of the
  // picture, and more): 188 above, 137 below; green and blue none.
  const struct {
    int from, to;  // rows of the picture
    int red;
  } bands[] = {{16, 92, 188}, {108, 184, 137}};
  for (const auto& band : bands) {
    long off = 0, all = 0;
    Rgb first_off{};
    for (int y = box.y0 + band.from * box.h() / 200; y < box.y0 + band.to * box.h() / 200; ++y)
      for (int x = box.x0; x <= box.x1; ++x) {
        const Rgb c = d.at(x, y);
        ++all;
        if (std::abs(c.r - band.red) > 3 || c.g > 3 || c.b > 3) {
          if (off++ == 0) first_off = c;
        }
      }
    EXPECT_EQ(off, 0) << off << " of " << all << " pixels are not red " << band.red << ", such as " << first_off;
  }
  end("xterm");
}

}  // namespace
