// The terminal front end's answers and fitting: the sixel size limit and
// the truecolor read-back as terminals answer them (and as garbage), the
// cell size from each source, images that never outgrow their rows, the
// dither of 256 colours, and half blocks that are centred and never blend.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "frontend/terminal_caps.h"
#include "frontend/terminal_render.h"
#include "frontend/terminal_session.h"

namespace frontend {
namespace {

struct AnswerCase {
  const char* name;
  std::string bytes;
  int sixel_w, sixel_h;
  bool truecolor;
};

TEST(TerminalAnswersTable, SixelLimitAndTruecolor) {
  const AnswerCase cases[] = {
      // As xterm 379 answers (-ti vt340, and the default without sixel).
      {"xterm sixel", "\x1b[?2;0;1000;1000S\x1b[?63;1;2;4;6;9;15;16;22;28c", 1000, 1000, false},
      {"xterm small limit", "\x1b[?2;0;600;520S\x1b[?63;4c", 600, 520, false},
      {"xterm without sixel", "\x1b[?2;3S\x1b[?64;1;2c", 0, 0, false},
      {"xterm truecolor", "\x1bP1$r0;48:2::1:2:3m\x1b\\\x1b[?64;1c", 0, 0, true},
      // As mlterm 3.9 answers: the colour became an index, item 1 for item 2.
      {"mlterm", "\x1b[?1;3;0S\x1b[?1;0;1024S\x1bP1$r0;48;5;16m\x1b\\\x1b[?63;4c", 0, 0, false},
      {"semicolons", "\x1bP1$r48;2;1;2;3m\x1b\\", 0, 0, true},
      {"colour space 0", "\x1bP1$r0;48:2:0:1:2:3m\x1b\\", 0, 0, true},
      {"other colour read back", "\x1bP1$r0;48:2::1:2:4m\x1b\\", 0, 0, false},
      {"foreground, not background", "\x1bP1$r0;38:2::1:2:3m\x1b\\", 0, 0, false},
      {"request refused", "\x1bP0$r\x1b\\", 0, 0, false},
      {"answer cut off", "\x1bP1$r0;48:2::1:2:3m", 0, 0, false},
      {"no final m", "\x1bP1$r0;48:2::1:2:3\x1b\\", 0, 0, false},
      {"failure status", "\x1b[?2;1;1000;1000S", 0, 0, false},
      {"zero size", "\x1b[?2;0;0;1000S", 0, 0, false},
      {"too few numbers", "\x1b[?2;0;1000S", 0, 0, false},
      {"too many numbers", "\x1b[?2;0;1000;1000;5S", 0, 0, false},
      {"not private", "\x1b[2;0;800;600S", 0, 0, false},
      {"letters inside", "\x1b[?2;0;8x0;600S", 0, 0, false},
      {"keys around", "ab\x1b[A\x1b[?2;0;800;600Scd\r", 800, 600, false},
      {"huge numbers held", "\x1b[?2;0;99999999999;600S", 999999, 600, false},
      {"binary", std::string("\x00\xff\x1b\x1b[?\x1bP\x1b\\", 10), 0, 0, false},
  };
  for (const AnswerCase& c : cases) {
    const TerminalAnswers a = parse_answers(c.bytes);
    EXPECT_EQ(a.sixel_w, c.sixel_w) << c.name;
    EXPECT_EQ(a.sixel_h, c.sixel_h) << c.name;
    EXPECT_EQ(a.truecolor, c.truecolor) << c.name;
  }
}

TEST(TerminalAnswersTable, SixelLimitDefaultsToXtermsWhereNotAnswered) {
  TerminalAnswers none;
  EXPECT_EQ(sixel_limit(none).w, 1000);
  EXPECT_EQ(sixel_limit(none).h, 1000);
  TerminalAnswers told = parse_answers("\x1b[?2;0;2048;1536S");
  EXPECT_EQ(sixel_limit(told).w, 2048);
  EXPECT_EQ(sixel_limit(told).h, 1536);
}

TEST(TerminalAnswersTable, ReadBackTruecolorChoosesTruecolorBlocks) {
  const TerminalEnvironment xterm{"xterm", "", "", "", false, false};  // xterm drops COLORTERM
  EXPECT_EQ(choose_graphics(xterm, parse_answers("\x1bP1$r0;48:2::1:2:3m\x1b\\\x1b[?64;1c")),
            Graphics::blocks_truecolor);
  EXPECT_EQ(choose_graphics(xterm, parse_answers("\x1bP1$r0;48;5;16m\x1b\\\x1b[?64;1c")), Graphics::blocks_256);
}

TEST(TerminalAnswersTable, QueriesAskForTruecolorAndPutTheColourBack) {
  const TerminalEnvironment xterm{"xterm", "", "", "", false, false};
  const std::string q = capability_queries(xterm);
  const size_t set = q.find("\x1b[48;2;1;2;3m");
  const size_t ask = q.find("\x1bP$qm\x1b\\");
  const size_t reset = q.find("\x1b[0m", set);
  ASSERT_NE(set, std::string::npos);
  ASSERT_NE(ask, std::string::npos);
  EXPECT_LT(set, ask);
  EXPECT_LT(ask, reset) << "the attributes are put back after the question";
  EXPECT_EQ(q.find("S"), std::string::npos) << "XTSMGRAPHICS only once sixel is known";
  const TerminalEnvironment linux_console{"linux", "", "", "", false, false};
  EXPECT_EQ(capability_queries(linux_console).find("\x1bP"), std::string::npos) << "the console prints DCS";
  EXPECT_EQ(sixel_queries(), "\x1b[?2;4;0S\x1b[c");
}

struct CellCase {
  const char* name;
  WindowSize window;
  std::string answers;
  int cols, rows, cell_w, cell_h;
};

TEST(TerminalCells, FromTheBestSourceThereIs) {
  const CellCase cases[] = {
      // xterm's 6x13 font: 2 px of border each side, exact without a window manager.
      {"xterm 100x40", {100, 40, 604, 524}, "", 100, 40, 6, 13},
      {"xterm 200x80", {200, 80, 1204, 1044}, "", 200, 80, 6, 13},
      // A 200x120 window holds 32x8 cells; 12 pixels are left below the last row.
      {"xterm 200x120 px", {32, 8, 200, 120}, "", 32, 8, 6, 13},
      // A window that reports just its cells (no border): 9x18 cells.
      {"exact pixels", {80, 24, 720, 432}, "", 80, 24, 9, 18},
      // mlterm answers CSI 16 t and CSI 14 t (10x19 cells).
      {"cell answer first", {80, 24, 810, 470}, "\x1b[6;19;10t\x1b[4;456;800t", 80, 24, 10, 19},
      {"text area next", {80, 24, 810, 470}, "\x1b[4;456;800t", 80, 24, 10, 19},
      {"no pixels", {80, 24, 0, 0}, "", 80, 24, 8, 16},
      {"nothing known", {0, 0, 0, 0}, "", 80, 24, 8, 16},
      {"garbage cell answer", {100, 40, 604, 524}, "\x1b[6;0;10t\x1b[6;-1;4t", 100, 40, 6, 13},
      {"pixels fewer than cells", {100, 40, 50, 20}, "", 100, 40, 8, 16},
  };
  for (const CellCase& c : cases) {
    const CellGrid g = cell_grid(c.window, parse_answers(c.answers));
    EXPECT_EQ(g.cols, c.cols) << c.name;
    EXPECT_EQ(g.rows, c.rows) << c.name;
    EXPECT_EQ(g.cell_w, c.cell_w) << c.name;
    EXPECT_EQ(g.cell_h, c.cell_h) << c.name;
  }
}

// Worst cases of the window's pixels: for every real cell height, window
// height of up to one cell left over plus xterm's 4 px of border, the cell
// taken is never taller than the real one, and is the real one once there
// are at least as many rows as pixels in a cell: (rows * real + spare) /
// (rows + 1) then lies in [real - 1, real).
TEST(TerminalCells, NeverTallerThanTheRealCells) {
  for (int real = 8; real <= 40; ++real)
    for (int rows = 1; rows <= 120; rows += 7)
      for (int spare = 0; spare < real; ++spare) {
        const int pixels = rows * real + spare + 4;
        const CellGrid g = cell_grid({80, rows, 80 * 8 + 4, pixels}, {});
        ASSERT_LE(g.cell_h, real) << rows << " rows of " << real << " with " << spare << " spare";
        if (rows >= real) {
          ASSERT_EQ(g.cell_h, real) << rows << " rows of " << real << " with " << spare << " spare";
        }
      }
}

Frame quadrants(int width, int height) {
  Frame f;
  f.mode = 0x13;
  f.width = width;
  f.height = height;
  f.aspect_x = 5;
  f.aspect_y = 6;  // 320x200 on a 4:3 monitor
  f.pixels.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      f.pixels[size_t(y) * size_t(width) + size_t(x)] = uint8_t((y < height / 2 ? 1 : 3) + (x < width / 2 ? 0 : 1));
  f.rgb[1] = {255, 0, 0};
  f.rgb[2] = {0, 255, 0};
  f.rgb[3] = {0, 0, 255};
  f.rgb[4] = {255, 255, 255};
  return f;
}

struct PlaceCase {
  const char* name;
  CellGrid grid;
  int max_w, max_h;
  int px_w, px_h, cols, rows, col, row;
};

TEST(TerminalPlacement, FitsTheLimitAndItsRows) {
  const PlaceCase cases[] = {
      // 170x60 cells of 6x13: 1020x767 would fit the cells, 1000x750 the limit.
      // 750 / 13 = 57.7: 58 rows of the 59 above the last; centred in them.
      {"large xterm", {170, 60, 6, 13}, 1000, 1000, 1000, 750, 167, 58, 1, 0},
      // Without a limit (kitty) it takes the cells: 1020 wide, 765 high in 59 rows.
      {"no limit", {170, 60, 6, 13}, 0, 0, 1020, 765, 170, 59, 0, 0},
      // 100x40 cells of 6x13: 39 rows are 507 px, 4:3 of it is 676 wide > 600,
      // so 600x450: 100 cells, 35 rows (34.6), centred in 39 rows at row 2.
      {"small xterm", {100, 40, 6, 13}, 1000, 1000, 600, 450, 100, 35, 0, 2},
      // A limit smaller than the window: 400x300 in 67 cells by 24 rows.
      {"small limit", {100, 40, 6, 13}, 400, 400, 400, 300, 67, 24, 16, 7},
      {"one row", {80, 1, 8, 16}, 0, 0, 21, 16, 3, 1, 38, 0},
  };
  const Frame f = quadrants(320, 200);
  for (const PlaceCase& c : cases) {
    const ImagePlacement p = place_image(f, false, c.grid, c.max_w, c.max_h);
    EXPECT_EQ(p.px_w, c.px_w) << c.name;
    EXPECT_EQ(p.cols, c.cols) << c.name;
    EXPECT_EQ(p.col, c.col) << c.name;
    EXPECT_EQ(p.px_h, c.px_h) << c.name;
    EXPECT_EQ(p.rows, c.rows) << c.name;
    EXPECT_EQ(p.row, c.row) << c.name;
    if (c.max_w > 0) {
      EXPECT_LE(p.px_w, c.max_w) << c.name;
      EXPECT_LE(p.px_h, c.max_h) << c.name;
    }
    EXPECT_LE(p.px_h, p.rows * c.grid.cell_h) << c.name << ": taller than its rows";
    EXPECT_LE(p.row + p.rows, std::max(1, c.grid.rows - 1)) << c.name << ": into the last row";
  }
}

// Over a 4x4 tile the ordered dither's colours average to the colour asked
// for, to 1/16 of the step between the two levels around it. Worked by hand
// for (120, 60, 140): red between cube levels 95 and 135 (25/40 of the way:
// the thresholds 0..9 of 16 go up, 10 of 16: 95 + 40 * 10/16 = 120); green
// between 0 and 95 (60/95: 10 of 16: 59.375); blue between 135 and 175
// (5/40: 2 of 16: 140). The nearest index alone is (135, 95, 135).
TEST(TerminalDither, AveragesOutToTheColour) {
  struct {
    uint8_t r, g, b;
    double want_r, want_g, want_b;
  } cases[] = {
      {120, 60, 140, 120.0, 59.375, 140.0},
      {255, 0, 95, 255.0, 0.0, 95.0},  // levels of the cube: no dither at all
      // Grey 100 between ramp greys 98 and 108: 2/10 of the way, 3 of 16 up
      // (thresholds 0..2): 98 + 10 * 3/16 = 99.875.
      {100, 100, 100, 99.875, 99.875, 99.875},
      {0, 0, 0, 0.0, 0.0, 0.0},
      {255, 255, 255, 255.0, 255.0, 255.0},
  };
  for (const auto& c : cases) {
    double sum[3] = {};
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        const uint32_t rgb = xterm256_rgb(xterm256_dithered(c.r, c.g, c.b, x + 8, y + 4));
        sum[0] += rgb >> 16;
        sum[1] += (rgb >> 8) & 0xFF;
        sum[2] += rgb & 0xFF;
      }
    EXPECT_DOUBLE_EQ(sum[0] / 16, c.want_r) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_DOUBLE_EQ(sum[1] / 16, c.want_g) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_DOUBLE_EQ(sum[2] / 16, c.want_b) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
  EXPECT_EQ(xterm256_rgb(16), 0x000000u);
  EXPECT_EQ(xterm256_rgb(67), 0x5F87AFu);  // levels 1, 2, 3
  EXPECT_EQ(xterm256_rgb(231), 0xFFFFFFu);
  EXPECT_EQ(xterm256_rgb(244), 0x808080u);  // 8 + 10 * 12
}

// The colours of each cell's two halves in a block painting, by cell.
std::map<std::pair<int, int>, std::pair<std::string, std::string>> cells_of(const std::string& out) {
  std::map<std::pair<int, int>, std::pair<std::string, std::string>> cells;
  std::string fg = "default", bg = "default";
  int row = 0, col = 0;
  for (size_t i = 0; i < out.size();) {
    if (out.compare(i, 2, "\x1b[") == 0) {
      const size_t end = out.find_first_of("HmJ", i + 2);
      const std::string body = out.substr(i + 2, end - i - 2);
      if (out[end] == 'H') {
        row = std::stoi(body) - 1;
        col = std::stoi(body.substr(body.find(';') + 1)) - 1;
      } else if (out[end] == 'm') {
        if (body == "0") fg = bg = "default";
        if (body == "39") fg = "default";
        if (body == "49") bg = "default";
        if (body.rfind("38;", 0) == 0) fg = body.substr(3);
        if (body.rfind("48;", 0) == 0) bg = body.substr(3);
      }
      i = end + 1;
    } else if (out.compare(i, 3, "\xe2\x96\x80") == 0) {  // upper half in the foreground
      cells[{row, col++}] = {fg, bg};
      i += 3;
    } else if (out.compare(i, 3, "\xe2\x96\x84") == 0) {  // lower half in the foreground
      cells[{row, col++}] = {bg, fg};
      i += 3;
    } else {
      ADD_FAILURE() << "unexpected byte " << int(out[i]);
      ++i;
    }
  }
  return cells;
}

TEST(TerminalBlocks, UnscaledEdgesTakeASideAndNeverBlend) {
  // 28x20 pixels in 28 cells of 8x16 by 10 rows: one pixel a sample (28
  // across, 20 half rows down), every cell in the picture's own colours.
  BlockPainter painter(true);
  const Frame f = quadrants(28, 20);
  const auto cells = cells_of(painter.paint(f, true, {28, 10, 8, 16}, true));
  using Halves = std::pair<std::string, std::string>;
  ASSERT_EQ(cells.size(), 280u);
  for (const auto& [where, halves] : cells) {
    const auto [row, col] = where;
    const std::string top = col < 14 ? "2;255;0;0" : "2;0;255;0", bottom = col < 14 ? "2;0;0;255" : "2;255;255;255";
    EXPECT_EQ(halves, row < 5 ? Halves(top, top) : Halves(bottom, bottom)) << row << "," << col;
  }
}

TEST(TerminalBlocks, ShrunkEdgesShowTheAverageOfTheirArea) {
  // 320x200 in 7 cells of 8x16 by 3 rows: 56x35 px, 7 samples across (45.7
  // pixels each) and 4 down (50 rows each, the middle edge between two).
  // Cell 3 covers 137.1 to 182.9, the edge at 160 in its middle: half of
  // each side's light, 188 where one side is 255 and the other 0.
  BlockPainter painter(true);
  const Frame f = quadrants(320, 200);
  const auto cells = cells_of(painter.paint(f, true, {7, 3, 8, 16}, true));
  using Halves = std::pair<std::string, std::string>;
  const std::string red = "2;255;0;0", green = "2;0;255;0", blue = "2;0;0;255", white = "2;255;255;255";
  // The picture is 4 half rows of the 6, from the second: rows 0 and 1 show
  // the top half, row 1 and 2 the bottom.
  EXPECT_EQ(cells.at({0, 2}), Halves("default", red));
  EXPECT_EQ(cells.at({0, 3}), Halves("default", "2;188;188;0"));
  EXPECT_EQ(cells.at({0, 4}), Halves("default", green));
  EXPECT_EQ(cells.at({1, 2}), Halves(red, blue));
  EXPECT_EQ(cells.at({1, 3}), Halves("2;188;188;0", "2;188;188;255"));
  EXPECT_EQ(cells.at({1, 4}), Halves(green, white));
  EXPECT_EQ(cells.at({2, 3}), Halves("2;188;188;255", "default"));
}

TEST(TerminalBlocks, CentredToHalfARow) {
  // 4:3 in 22x10 cells of 8x16: 176x132 is 22 cells by 17 half rows of the
  // 20 (132 * 2 / 16 = 16.5 rounds to 17): 1 half row above, 2 below. Row 0
  // shows the picture in its lower half only, row 8 in both, row 9 is free.
  BlockPainter painter(true);
  const Frame f = quadrants(320, 200);
  const auto cells = cells_of(painter.paint(f, false, {22, 10, 8, 16}, true));
  using Halves = std::pair<std::string, std::string>;
  ASSERT_EQ(cells.count({0, 5}), 1u);
  EXPECT_EQ(cells.at({0, 5}), Halves("default", "2;255;0;0")) << "the upper half is outside the picture";
  ASSERT_EQ(cells.count({1, 5}), 1u);
  EXPECT_EQ(cells.at({1, 5}), Halves("2;255;0;0", "2;255;0;0"));
  ASSERT_EQ(cells.count({8, 5}), 1u);
  EXPECT_EQ(cells.at({8, 5}), Halves("2;0;0;255", "2;0;0;255"));
  EXPECT_EQ(cells.count({9, 5}), 0u);
  EXPECT_EQ(cells.count({5, 0}), 1u);
  EXPECT_EQ(cells.count({5, 21}), 1u);
}

// The cursor (DECTCEM, 25) is hidden over every picture and put back as the
// terminal said, or shown where it said nothing; autowrap (7) not known is
// not touched.
TEST(TerminalModes, TheCursorIsAlwaysHiddenAndPutBackAutowrapOnlyWhenKnown) {
  EXPECT_EQ(enter_sequence(true), "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J");
  EXPECT_EQ(enter_sequence(false), "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J");
  EXPECT_EQ(leave_sequence(true, true, ""), "\x1b[0m\x1b[?1049l\x1b[?25h\x1b[?7h");
  EXPECT_EQ(leave_sequence(false, std::nullopt, "X"), "\x1b[0mX\x1b[?1049l\x1b[?25l");
  EXPECT_EQ(leave_sequence(std::nullopt, std::nullopt, ""), "\x1b[0m\x1b[?1049l\x1b[?25h");
}

}  // namespace
}  // namespace frontend

namespace frontend {
namespace {

// Reads a sixel image back into colour registers per pixel: '#' selects a
// register (its definition ";2;r;g;b", in percent, kept in `registers`),
// '!' repeats, '$' goes back to the band's start, '-' to the next band;
// unpainted pixels stay -1.
std::vector<int> decode_sixel(const std::string& s, int* width, int* height,
                              std::map<int, std::array<int, 3>>* registers = nullptr) {
  const size_t raster = s.find('"');
  if (raster == std::string::npos) return {};
  int pan = 0, pad = 0;
  if (std::sscanf(s.c_str() + raster, "\"%d;%d;%d;%d", &pan, &pad, width, height) != 4) return {};
  std::vector<int> pixels(size_t(*width) * size_t(*height), -1);
  size_t i = raster + 1;
  while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == ';')) ++i;
  int colour = 0, x = 0, band = 0;
  auto number = [&] {
    int v = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) v = v * 10 + (s[i++] - '0');
    return v;
  };
  while (i < s.size() && s[i] != '\x1b') {
    const char c = s[i++];
    if (c == '#') {
      colour = number();
      if (i < s.size() && s[i] == ';') {  // a definition: ;2;r;g;b
        int v[4];
        for (int& k : v) {
          ++i;
          k = number();
        }
        EXPECT_EQ(v[0], 2) << "RGB";
        if (registers != nullptr) (*registers)[colour] = {v[1], v[2], v[3]};
      }
    } else if (c == '$') {
      x = 0;
    } else if (c == '-') {
      x = 0;
      band += 6;
    } else if (c == '!' || (c >= '?' && c <= '~')) {
      int run = 1;
      char ch = c;
      if (c == '!') {
        run = number();
        ch = s[i++];
      }
      for (int r = 0; r < run; ++r, ++x)
        for (int k = 0; k < 6; ++k)
          if (((ch - 63) >> k) & 1) {
            EXPECT_LT(x, *width);
            EXPECT_LT(band + k, *height);
            if (x >= *width || band + k >= *height) continue;
            int& pixel = pixels[size_t(band + k) * size_t(*width) + size_t(x)];
            EXPECT_EQ(pixel, -1) << "painted twice at " << x << "," << band + k;
            pixel = colour;
          }
    } else {
      ADD_FAILURE() << "unexpected '" << c << "' in the sixel data";
    }
  }
  return pixels;
}

// At the frame's size or larger: the nearest pixel, in the DAC's register.
TEST(TerminalSixel, UnscaledEveryPixelOnceInItsColour) {
  struct {
    int w, h, px_w, px_h;
  } cases[] = {{37, 23, 50, 31}, {64, 48, 64, 48}, {5, 5, 1000, 5}, {1, 1, 7, 3}};
  for (const auto& c : cases) {
    Frame f;
    f.width = c.w;
    f.height = c.h;
    f.pixels.resize(size_t(c.w) * size_t(c.h));
    uint32_t seed = uint32_t(c.w * 31 + c.h);
    for (auto& p : f.pixels) {
      seed = seed * 1103515245u + 12345u;
      p = uint8_t((seed >> 16) % 7 == 0 ? 0 : seed >> 24);  // runs of colour 0 at the edges of lines, too
    }
    int w = 0, h = 0;
    const std::vector<int> shown = decode_sixel(sixel_image(f, c.px_w, c.px_h), &w, &h);
    ASSERT_EQ(w, c.px_w);
    ASSERT_EQ(h, c.px_h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The nearest pixel: column x of px_w covers source column x * w / px_w.
        const int want = f.pixels[size_t(y * c.h / c.px_h) * size_t(c.w) + size_t(x * c.w / c.px_w)];
        ASSERT_EQ(shown[size_t(y) * size_t(w) + size_t(x)], want) << c.w << "x" << c.h << " at " << x << "," << y;
      }
  }
}

// Shrunk: every pixel painted once, in a register of its own whose colour
// is its area's average in linear light (as percent, rounded).
TEST(TerminalSixel, ShrunkEveryPixelOnceInTheAverageOfItsArea) {
  struct {
    const char* name;
    int w, h, px_w, px_h;
    int stripe;   // white every `stripe` columns, black between; 0: white-and-red rows
    int want[3];  // percent
  } cases[] = {
      // Half the light: 188 is 74 %.
      {"2:1 stripes", 64, 48, 32, 24, 2, {74, 74, 74}},
      // One column in four: a quarter, 137 (54 %).
      {"4:1 stripes", 64, 48, 16, 12, 4, {54, 54, 54}},
      // Only down: white rows over red rows, 2:1; red channel 255, the others 188.
      {"2:1 rows", 64, 48, 64, 24, 0, {100, 74, 74}},
  };
  for (const auto& c : cases) {
    Frame f;
    f.width = c.w;
    f.height = c.h;
    f.rgb[1] = {255, 255, 255};
    f.rgb[2] = {255, 0, 0};
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        f.pixels.push_back(c.stripe == 0 ? uint8_t(y % 2 == 0 ? 1 : 2) : uint8_t(x % c.stripe == 0 ? 1 : 0));
    int w = 0, h = 0;
    std::map<int, std::array<int, 3>> registers;
    const std::vector<int> shown = decode_sixel(sixel_image(f, c.px_w, c.px_h), &w, &h, &registers);
    ASSERT_EQ(w, c.px_w) << c.name;
    ASSERT_EQ(h, c.px_h) << c.name;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int r = shown[size_t(y) * size_t(w) + size_t(x)];
        ASSERT_EQ(registers.count(r), 1u) << c.name << " at " << x << "," << y << ": register " << r;
        const std::array<int, 3> want{c.want[0], c.want[1], c.want[2]};
        ASSERT_EQ(registers[r], want) << c.name << " at " << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace frontend
