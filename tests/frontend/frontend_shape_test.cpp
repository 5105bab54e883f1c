// A round circle stays round in every front end. A 1600x1200 picture is
// thinned into 1280x1024, whose pixels a 4:3 monitor shows 16:15 wide; the
// window, the terminals (sixel and half blocks, on the screen of a real
// xterm and mlterm) and the PNG snapshot with its pHYs applied all show the
// circle as wide as it is tall, and as wide as half the picture.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "support/needs.h"
#include "support/terminal_on_x.h"
#include "support/x_session.h"

namespace {

using namespace frontend_test;
namespace fs = std::filesystem;

constexpr int kPictureW = 1600, kPictureH = 1200, kDiameter = 800;
// The circle's colour as the DAC shows it (kFileColours[0]) on black.
const Rgb kCircle = kShown[0];

// A black picture with a filled circle of kDiameter in its middle.
void write_circle(const std::string& path) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  ASSERT_NE(gif, nullptr) << GifErrorString(error);
  GifColorType colours[2] = {{0, 0, 0}, {kFileColours[0][0], kFileColours[0][1], kFileColours[0][2]}};
  ColorMapObject* map = GifMakeMapObject(2, colours);
  ASSERT_EQ(EGifPutScreenDesc(gif, kPictureW, kPictureH, 1, 0, map), GIF_OK);
  ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, kPictureW, kPictureH, false, nullptr), GIF_OK);
  std::vector<GifPixelType> row(kPictureW);
  const double r = kDiameter / 2.0, cx = kPictureW / 2.0, cy = kPictureH / 2.0;
  for (int y = 0; y < kPictureH; ++y) {
    for (int x = 0; x < kPictureW; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      row[size_t(x)] = dx * dx + dy * dy <= r * r ? 1 : 0;
    }
    ASSERT_EQ(EGifPutLine(gif, row.data(), kPictureW), GIF_OK);
  }
  GifFreeMapObject(map);
  ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
}

// Pixels nearer the circle's colour than the picture's black (a smoothed
// edge counts where it is more than half covered) and than the white of a
// terminal's background.
bool in_circle(const Rgb& c) {
  auto d2 = [&](const Rgb& k) {
    return (c.r - k.r) * (c.r - k.r) + (c.g - k.g) * (c.g - k.g) + (c.b - k.b) * (c.b - k.b);
  };
  return d2(kCircle) < d2(Rgb{0, 0, 0}) && d2(kCircle) < d2(Rgb{255, 255, 255});
}

struct Extent {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  long count = 0;
  int w() const { return x1 < 0 ? 0 : x1 - x0 + 1; }
  int h() const { return y1 < 0 ? 0 : y1 - y0 + 1; }
  bool operator==(const Extent&) const = default;
};
template <typename At>
Extent measure(int width, int height, At at) {
  Extent e;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (in_circle(at(x, y))) {
        e.x0 = std::min(e.x0, x);
        e.y0 = std::min(e.y0, y);
        e.x1 = std::max(e.x1, x);
        e.y1 = std::max(e.y1, y);
        ++e.count;
      }
  return e;
}
Extent measure(const Dump& d) {
  return measure(d.width, d.height, [&](int x, int y) { return d.at(x, y); });
}

// Grabs until the circle has been measured the same twice running (it is
// drawn top down, so a part of it is never twice the same with a later grab
// in between), a minute at most.
template <typename Grab>
std::optional<Extent> settled_circle(Grab grab) {
  std::optional<Extent> last;
  std::optional<Extent> result;
  eventually(
      [&] {
        const std::optional<Dump> d = grab();
        if (!d) return false;
        const Extent e = measure(*d);
        if (e.w() < 50 || e.h() < 50) {
          last.reset();
          return false;
        }
        if (last && *last == e) {
          result = e;
          return true;
        }
        last = e;
        return false;
      },
      60);
  return result;
}

// A snapshot as RGB rows with its pHYs.
struct Snapshot {
  int width = 0, height = 0;
  png_uint_32 phys_x = 0, phys_y = 0;
  std::vector<std::vector<uint8_t>> rows;  // RGB
};
std::optional<Snapshot> read_snapshot(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Snapshot s;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return std::nullopt;
  }
  png_init_io(png, file);
  png_read_png(png, info, PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_STRIP_ALPHA, nullptr);
  int unit = 0;
  png_get_pHYs(png, info, &s.phys_x, &s.phys_y, &unit);
  s.width = int(png_get_image_width(png, info));
  s.height = int(png_get_image_height(png, info));
  png_bytepp rows = png_get_rows(png, info);
  for (int y = 0; y < s.height; ++y) s.rows.emplace_back(rows[y], rows[y] + size_t(s.width) * 3);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return s;
}

// The snapshot of the 1280x1024 mode: the circle in the mode's pixels is
// 640 wide (thinned from 1600) and 683 tall (from 1200); with pHYs applied,
// round and half the picture's width.
void expect_round_snapshot(const std::string& path) {
  const auto s = read_snapshot(path);
  ASSERT_TRUE(s.has_value()) << path;
  ASSERT_EQ(s->width, 1280);
  ASSERT_EQ(s->height, 1024);
  ASSERT_GT(s->phys_x, 0u);
  ASSERT_GT(s->phys_y, 0u);
  const Extent e = measure(s->width, s->height, [&](int x, int y) {
    const uint8_t* p = s->rows[size_t(y)].data() + size_t(x) * 3;
    return Rgb{p[0], p[1], p[2]};
  });
  // A length of n pixels across is n / phys_x units, down n / phys_y.
  const double w = double(e.w()) / s->phys_x, h = double(e.h()) / s->phys_y;
  const double picture_w = double(s->width) / s->phys_x, picture_h = double(s->height) / s->phys_y;
  EXPECT_NEAR(w / h, 1.0, 0.01) << e.w() << "x" << e.h() << " pixels, pHYs " << s->phys_x << ":" << s->phys_y;
  EXPECT_NEAR(picture_w / picture_h, 4.0 / 3.0, 0.01) << "the picture on the monitor's glass";
  EXPECT_NEAR(w / picture_w, 0.5, 0.01);
}

// The window under openbox on Xvfb, and the snapshot of the same run.
TEST_F(WindowFrontEnd, ACircleIsRoundInTheWindowAndInTheSnapshot) {
  write_circle((dir_ / "circle.gif").string());
  auto child = start({"--snapshot=shots", "circle.gif"});
  const std::string window = window_of(child->pid());
  ASSERT_FALSE(window.empty()) << err();
  ASSERT_TRUE(eventually([&] { return fs::exists(dir_ / "shots" / "0001.png"); }, 60)) << err();
  const auto circle = settled_circle([&] { return grab(window); });
  ASSERT_TRUE(circle.has_value()) << "no circle in the window";
  const auto dump = grab(window);
  ASSERT_TRUE(dump.has_value());
  // The window is the picture: 4:3, and the circle half its width.
  EXPECT_NEAR(double(dump->width) / dump->height, 4.0 / 3.0, 0.01) << dump->width << "x" << dump->height;
  EXPECT_NEAR(double(circle->w()) / circle->h(), 1.0, 0.01) << circle->w() << "x" << circle->h();
  EXPECT_NEAR(double(circle->w()) / dump->width, 0.5, 0.01);
  expect_round_snapshot((dir_ / "shots" / "0001.png").string());
  type_last_key(window, "Return");
  int status = -1;
  ASSERT_TRUE(child->wait(&status, 60));
  EXPECT_EQ(status, 0);
}

enum class Terminal { xterm_sixel, xterm_blocks, mlterm_sixel };
struct TerminalCase {
  const char* name;
  Terminal terminal;
  int cols, rows;
  // How far from round it may look: a half block is cell_h / 2 tall and
  // cell_w wide, so its circle is off by up to one of them.
  double tolerance;
};
void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.name; }

class ShapeInTerminal : public TerminalOnX<::testing::TestWithParam<TerminalCase>> {
 protected:
  void SetUp() override {
    const char* binary = GetParam().terminal == Terminal::mlterm_sixel ? "/usr/bin/mlterm" : "/usr/bin/xterm";
    VISTARO_NEEDS(harness::installed(binary), binary);
    TerminalOnX::SetUp();
    if (ready()) write_circle((dir_ / "circle.gif").string());
  }
};

TEST_P(ShapeInTerminal, ACircleIsRoundOnTheTerminalsScreen) {
  const TerminalCase& c = GetParam();
  const std::string out = dir_.string();
  const std::string size = std::to_string(c.cols) + "x" + std::to_string(c.rows);
  std::vector<std::string> argv;
  switch (c.terminal) {
    case Terminal::xterm_sixel: argv = {"/usr/bin/xterm", "-ti", "vt340", "-geometry", size}; break;
    case Terminal::xterm_blocks: argv = {"/usr/bin/xterm", "-geometry", size}; break;
    case Terminal::mlterm_sixel: argv = {"/usr/bin/mlterm", "--sb=false", "-g", size}; break;
  }
  argv.insert(argv.end(), {"-e", "sh", scripts_dir() + "/run_in_xterm.sh", out, vistaro_binary(), "--display=terminal",
                           "--snapshot=shots", "circle.gif"});
  terminal_ = std::make_unique<Child>(argv, std::vector<std::string>{"DISPLAY=" + x_->display(), "LC_ALL=C.UTF-8"}, out,
                                      out + "/terminal.out", out + "/terminal.err");
  ASSERT_TRUE(eventually([&] { return fs::exists(dir_ / "shots" / "0001.png"); }, 60))
      << read_file(out + "/terminal.err");
  const auto circle = settled_circle([&] { return x_->screenshot(); });
  ASSERT_TRUE(circle.has_value()) << "no circle on the screen";
  EXPECT_NEAR(double(circle->w()) / circle->h(), 1.0, c.tolerance) << circle->w() << "x" << circle->h();
  expect_round_snapshot((dir_ / "shots" / "0001.png").string());
  shell("DISPLAY=" + x_->display() + " xdotool search --class " +
        (c.terminal == Terminal::mlterm_sixel ? "mlterm" : "xterm") + " windowfocus --sync key Return");
  ASSERT_TRUE(eventually([&] { return fs::exists(out + "/status"); }, 60)) << "the program did not end";
  EXPECT_EQ(read_file(out + "/status"), "0\n");
}

// xterm's cells are 6x13 (a half block 6x6.5): the circle, about 500 px
// across, is round within 2.5%.
INSTANTIATE_TEST_SUITE_P(Terminals, ShapeInTerminal,
                         ::testing::Values(TerminalCase{"XtermSixel", Terminal::xterm_sixel, 200, 85, 0.01},
                                           TerminalCase{"XtermBlocks", Terminal::xterm_blocks, 200, 85, 0.025},
                                           TerminalCase{"MltermSixel", Terminal::mlterm_sixel, 120, 60, 0.01}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
