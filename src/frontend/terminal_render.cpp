/*
 * Turns a frame into the bytes that make a terminal show it; the functions return strings and
 * leave the sending to the caller. Half blocks go through BlockPainter::paint, which fits and
 * resamples the frame, dithers it where truecolor is off, and sends just the cells that differ
 * from those it remembers, the state that lasts between calls. Images start with place_image,
 * which settles cells and pixels; sixel_image then encodes the frame itself, while kitty_image and
 * iterm_image wrap a finished PNG. Image strings hold no position, so the output of cursor_to has
 * to go before them.
 */
#include "frontend/terminal_render.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "frontend/area_resample.h"
#include "frontend/colour_quantise.h"
#include "frontend/geometry.h"

namespace frontend {

namespace {
Size frame_shape(const Frame& frame, bool square) {
  return display_shape(frame.width, frame.height, frame.aspect_x, frame.aspect_y, square);
}

void append_number(std::string& out, int value) { out += std::to_string(value); }

// Lies above all 24-bit colours and palette indices, so it can mark a half cell outside the
// picture in either colour mode.
constexpr uint32_t kNoColour = 0xFFFFFFFFu;

constexpr int kCube[6] = {0, 95, 135, 175, 215, 255};
// The greys of the 256 colours, in order: the cube's and the ramp 8, 18 ... 238.
constexpr int kGreyCount = 30;
// Merges two rising lists: before each ramp value go the cube greys below it, so 95 lands between
// 88 and 98. No value is in both lists, which gives 6 + 24 = 30 rungs, strictly rising, and
// dither_rung never sees a step of height zero.
constexpr std::array<int, kGreyCount> grey_ladder() {
  std::array<int, kGreyCount> out{};
  int n = 0, cube = 0;
  for (int ramp = 0; ramp < 24; ++ramp) {
    const int v = 8 + 10 * ramp;
    while (cube < 6 && kCube[cube] < v) out[size_t(n++)] = kCube[cube++];
    out[size_t(n++)] = v;
  }
  while (cube < 6) out[size_t(n++)] = kCube[cube++];
  return out;
}
constexpr std::array<int, kGreyCount> kGreys = grey_ladder();
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// The rung of `ladder` that `v` takes: the one below it, or the one above it
// when its way up from the lower exceeds the threshold (0..15, of 16).
int dither_rung(int v, const int* ladder, int count, int threshold) {
  // Stops at count - 2 at the latest, so that a rung above exists even for the top value.
  int k = 0;
  while (k + 2 < count && ladder[k + 1] <= v) ++k;
  const int lo = ladder[k], hi = ladder[k + 1];
  // Compares in 32nds of the step, at the odd marks 1, 3 ... 31. On the cube, 115 lies halfway
  // from 95 to 135: 20 * 32 = 640 exceeds (2t + 1) * 40 for t = 0..7, so half of the thresholds go
  // up. A value equal to its lower rung never goes up, and 255 always does.
  return (v - lo) * 32 > (2 * threshold + 1) * (hi - lo) ? k + 1 : k;
}
}  // namespace

ImagePlacement place_image(const Frame& frame, bool square, const CellGrid& grid, int max_w, int max_h) {
  // Stays all zero when the grid is unusable or nothing fits; callers can tell by cols or rows
  // being 0.
  ImagePlacement p;
  if (grid.cols <= 0 || grid.rows <= 0 || grid.cell_w <= 0 || grid.cell_h <= 0) return p;
  const int rows = std::max(1, grid.rows - 1);
  Size area{grid.cols * grid.cell_w, rows * grid.cell_h};
  if (max_w > 0) area.w = std::min(area.w, max_w);
  if (max_h > 0) area.h = std::min(area.h, max_h);
  const Rect r = fit(frame_shape(frame, square), area);
  if (r.w <= 0 || r.h <= 0) return p;
  // Rounds up, since a partly covered cell is still taken: 633 pixels in cells of 8 need 80
  // columns. The cap keeps the result inside the grid.
  p.cols = std::min((r.w + grid.cell_w - 1) / grid.cell_w, grid.cols);
  p.rows = std::min((r.h + grid.cell_h - 1) / grid.cell_h, rows);
  p.col = (grid.cols - p.cols) / 2;
  p.row = (rows - p.rows) / 2;
  p.px_w = r.w;
  p.px_h = r.h;
  return p;
}

uint8_t xterm256(uint8_t r, uint8_t g, uint8_t b) {
  static constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
  // Picks the nearest cube level by the midpoints between levels: 47.5, 115, 155, 195, 235. From
  // 115 on the levels are 40 apart, so a division does it: 155 gives 120 / 40 = 3, which is 175.
  auto level = [](int c) { return c < 48 ? 0 : c < 115 ? 1 : (c - 35) / 40; };
  const int lr = level(r), lg = level(g), lb = level(b);
  auto d2 = [&](int cr, int cg, int cb) { return (cr - r) * (cr - r) + (cg - g) * (cg - g) + (cb - b) * (cb - b); };
  const int cube = d2(levels[lr], levels[lg], levels[lb]);
  const int mean = (r + g + b) / 3;
  // Rounds the mean to the nearest ramp grey; the clamp holds the ends at 8 and 238.
  const int grey_step = std::clamp((mean - 3) / 10, 0, 23);
  const int grey_level = 8 + 10 * grey_step;
  const int grey = d2(grey_level, grey_level, grey_level);
  // A tie goes to the cube. For 128, 128, 128 the cube offers 135 at distance 147 and the ramp 128
  // at distance 0, so the result is 232 + 12 = 244.
  return grey < cube ? uint8_t(232 + grey_step) : uint8_t(16 + 36 * lr + 6 * lg + lb);
}

uint8_t xterm256_dithered(uint8_t r, uint8_t g, uint8_t b, int x, int y) {
  // The mask repeats the 4x4 pattern over the screen. The result depends on position and colour
  // alone, so an unchanged sample gets the same index at each repaint and its cell is not sent
  // again.
  const int threshold = kBayer[y & 3][x & 3];
  const int high = std::max({r, g, b}), low = std::min({r, g, b});
  if (high - low <= 8) {
    // Near grey: the finer ladder of all 30 greys.
    const int v = kGreys[size_t(dither_rung((r + g + b) / 3, kGreys.data(), kGreyCount, threshold))];
    // Cube greys have equal red, green and blue levels, so their indices are 36 + 6 + 1 = 43
    // apart: 95 is index 59. What is not found here comes from the ramp.
    for (int level = 0; level < 6; ++level)
      if (kCube[level] == v) return uint8_t(16 + 43 * level);
    return uint8_t(232 + (v - 8) / 10);
  }
  const int lr = dither_rung(r, kCube, 6, threshold), lg = dither_rung(g, kCube, 6, threshold),
            lb = dither_rung(b, kCube, 6, threshold);
  return uint8_t(16 + 36 * lr + 6 * lg + lb);
}

uint32_t xterm256_rgb(uint8_t index) {
  static constexpr uint32_t kBasic[16] = {0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD,
                                          0x00CDCD, 0xE5E5E5, 0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00,
                                          0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  if (index < 16) return kBasic[index];
  if (index >= 232) {
    const uint32_t v = 8u + 10u * (index - 232u);
    return v << 16 | v << 8 | v;
  }
  // Undoes 16 + 36 * red + 6 * green + blue: index 59 leaves 43, so the levels are 1, 1, 1 and the
  // colour is 0x5F5F5F.
  const int i = index - 16;
  return uint32_t(kCube[i / 36]) << 16 | uint32_t(kCube[(i / 6) % 6]) << 8 | uint32_t(kCube[i % 6]);
}

std::string base64(const std::vector<uint8_t>& bytes) {
  static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
    out += digits[v >> 18];
    out += digits[(v >> 12) & 63];
    out += digits[(v >> 6) & 63];
    out += digits[v & 63];
  }
  if (i < bytes.size()) {
    // One or two bytes are left over, filled up with zero bits: one byte gives two digits and
    // "==", two bytes give three digits and "=".
    uint32_t v = uint32_t(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= uint32_t(bytes[i + 1]) << 8;
    out += digits[v >> 18];
    out += digits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string cursor_to(int col, int row) {
  std::string s = "\x1b[";
  append_number(s, row + 1);
  s += ';';
  append_number(s, col + 1);
  s += 'H';
  return s;
}

std::string BlockPainter::paint(const Frame& frame, bool square, const CellGrid& grid, bool full) {
  std::string out;
  if (frame.empty() || grid.cols <= 0 || grid.rows <= 0 || grid.cell_w <= 0 || grid.cell_h <= 0) return out;
  // After forget() the size no longer matches, which forces a full repaint too. Just the grid's
  // size in cells is compared here: a picture that moves or shrinks within the same grid needs
  // `full`, because the loop below visits no cell outside the current picture.
  if (full || cols_ != grid.cols || rows_ != grid.rows || shown_.size() != size_t(grid.cols) * size_t(grid.rows)) {
    cols_ = grid.cols;
    rows_ = grid.rows;
    // A visited cell has at least one half inside the picture, so its key can't equal this value
    // and it is sure to be drawn.
    shown_.assign(size_t(cols_) * size_t(rows_), ~uint64_t(0));
    out += "\x1b[0m\x1b[2J";
  }
  // The picture in samples: one per cell across, two per cell down; each
  // sample is cell_w x cell_h/2 pixels of the terminal. Down, the picture
  // starts `top` half rows from the top, so that it is centred to half a row.
  const Rect r = fit(frame_shape(frame, square), {grid.cols * grid.cell_w, grid.rows * grid.cell_h});
  if (r.w <= 0 || r.h <= 0) return out;
  const int across = std::clamp((r.w + grid.cell_w / 2) / grid.cell_w, 1, grid.cols);
  // Counts half rows, rounded to nearest: 360 pixels in cells 16 high give 728 / 16 = 45. In 24
  // rows, `top` is then (48 - 45) / 2 = 1, so the first cell shows picture in its lower half only.
  const int down = std::clamp((r.h * 2 + grid.cell_h / 2) / grid.cell_h, 1, grid.rows * 2);
  const int col0 = (grid.cols - across) / 2;
  const int top = (grid.rows * 2 - down) / 2;

  const RgbImage samples = resample(frame, across, down);
  auto sample = [&](int sx, int half_row) -> uint32_t {
    const int sy = half_row - top;
    if (sy < 0 || sy >= down) return kNoColour;
    const uint32_t c = samples.at(sx, sy);
    if (truecolor_) return c;
    return xterm256_dithered(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), sx, half_row);
  };

  // Equals neither a real colour nor kNoColour, so the first cell drawn sets both colours.
  uint32_t fg = kNoColour - 1, bg = kNoColour - 1;  // unknown
  int cursor_col = -1, cursor_row = -1;
  auto colour = [&](bool foreground, uint32_t c) {
    if (c == kNoColour) {
      out += foreground ? "\x1b[39m" : "\x1b[49m";
      return;
    }
    out += foreground ? "\x1b[38;" : "\x1b[48;";
    if (truecolor_) {
      out += "2;";
      append_number(out, int(c >> 16));
      out += ';';
      append_number(out, int((c >> 8) & 0xFF));
      out += ';';
      append_number(out, int(c & 0xFF));
    } else {
      out += "5;";
      append_number(out, int(c));
    }
    out += 'm';
  };
  for (int row = top / 2; row <= (top + down - 1) / 2; ++row) {
    for (int cx = 0; cx < across; ++cx) {
      const int col = col0 + cx;
      const uint32_t upper = sample(cx, row * 2);
      const uint32_t lower = sample(cx, row * 2 + 1);
      // Built from the colours after dithering, so a change in the frame that ends in the same
      // palette indices sends nothing.
      const uint64_t key = uint64_t(upper) << 32 | lower;
      uint64_t& shown = shown_[size_t(row) * size_t(cols_) + size_t(col)];
      if (shown == key) continue;
      shown = key;
      // Printing a block moves the cursor one cell right, so a run of changed cells needs a single
      // move at its start.
      if (cursor_row != row || cursor_col != col) out += cursor_to(col, row);
      // A cell half outside the picture shows the terminal's background
      // there: the block is drawn in the picture's half only.
      const bool lower_only = upper == kNoColour;
      const uint32_t ink = lower_only ? lower : upper, paper = lower_only ? kNoColour : lower;
      if (ink != fg) colour(true, fg = ink);
      if (paper != bg) colour(false, bg = paper);
      out += lower_only ? "\xe2\x96\x84" : "\xe2\x96\x80";  // U+2584 lower, U+2580 upper half block
      cursor_col = col + 1;
      cursor_row = row;
    }
  }
  // Resets the colours so that later output does not inherit them; an empty string still means
  // that nothing changed.
  if (!out.empty()) out += "\x1b[0m";
  return out;
}

namespace {
// A sixel image of `pixels` (px_w x px_h register numbers) with the colours
// of `registers`. One band of six rows at a time: in one pass over its
// pixels, each register's sixels and the columns they span; then each
// register's line from its first column to its last (a line may end early).
struct Register {
  int number;
  std::array<uint8_t, 3> rgb;
};
// `pixels` must hold px_w * px_h entries, and each value in it needs an entry in `registers`, or
// it is drawn in a colour never set here.
std::string encode_sixel(const std::vector<uint8_t>& pixels, int px_w, int px_h,
                         const std::vector<Register>& registers) {
  std::string out = "\x1bP0;0;0q\"1;1;";
  append_number(out, px_w);
  out += ';';
  append_number(out, px_h);
  for (const Register& r : registers) {
    out += '#';
    append_number(out, r.number);
    out += ";2";
    for (size_t c = 0; c < 3; ++c) {
      out += ';';
      // Sixel colour parts are percentages, rounded here: 170 becomes 17127 / 255 = 67, and 255
      // becomes 100.
      append_number(out, (r.rgb[c] * 100 + 127) / 255);
    }
  }
  // One line of px_w bytes per register, a byte holding the six rows of one column. Between bands
  // all bytes are 0 and the spans are back at px_w and -1; -1 marks a register the band does not
  // use.
  std::vector<uint8_t> bits(size_t(256) * size_t(px_w));
  std::vector<int> first_x(256, px_w), last_x(256, -1);
  for (int band = 0; band < px_h; band += 6) {
    const int rows = std::min(6, px_h - band);
    for (int k = 0; k < rows; ++k) {
      const uint8_t* src = pixels.data() + size_t(band + k) * size_t(px_w);
      // The lowest bit is the top row. In a last band of fewer than six rows the upper bits stay
      // 0.
      const uint8_t bit = uint8_t(1 << k);
      for (int x = 0; x < px_w; ++x) {
        const uint8_t c = src[x];
        bits[size_t(c) * size_t(px_w) + size_t(x)] |= bit;
        first_x[c] = std::min(first_x[c], x);
        last_x[c] = std::max(last_x[c], x);
      }
    }
    bool first = true;
    for (int c = 0; c < 256; ++c) {
      if (last_x[size_t(c)] < 0) continue;
      uint8_t* line = bits.data() + size_t(c) * size_t(px_w);
      const int from = first_x[size_t(c)], to = last_x[size_t(c)] + 1;
      // Goes back to the band's left edge, so that the registers' lines lie over each other; each
      // pixel is set in exactly one of them.
      if (!first) out += '$';
      first = false;
      out += '#';
      append_number(out, c);
      auto put_run = [&](int run, char ch) {
        if (run > 3) {
          out += '!';
          append_number(out, run);
          out += ch;
        } else {
          out.append(size_t(run), ch);
        }
      };
      if (from > 0) put_run(from, '?');
      for (int x = from; x < to;) {
        // Eight at a time first: most of a line is the same sixel (most
        // often none) for long runs.
        const uint64_t same = line[x] * 0x0101010101010101u;
        // `same` holds the byte eight times over, and memcpy reads eight columns at any alignment.
        // At most seven equal columns are left for the byte loop, and neither loop reads past
        // `to`.
        int run = 1;
        for (uint64_t eight; x + run + 8 <= to; run += 8) {
          std::memcpy(&eight, line + x + run, 8);
          if (eight != same) break;
        }
        while (x + run < to && line[x + run] == line[x]) ++run;
        // Maps 0..63 to '?'..'~': the top two rows set make 3, sent as 'B'.
        put_run(run, char(63 + line[x]));
        x += run;
      }
      // The next band ORs into the same bytes, so old bits would show up there. Clearing the used
      // span is enough and cheaper than clearing all 256 lines.
      std::fill(line + from, line + to, uint8_t(0));
      first_x[size_t(c)] = px_w;
      last_x[size_t(c)] = -1;
    }
    out += '-';
  }
  out += "\x1b\\";
  return out;
}
}  // namespace

std::string sixel_image(const Frame& frame, int px_w, int px_h) {
  if (frame.empty() || px_w <= 0 || px_h <= 0) return {};
  std::vector<Register> registers;
  if (shrinks(frame, px_w, px_h)) {
    IndexedImage image = quantise(resample(frame, px_w, px_h), 256);
    for (size_t i = 0; i < image.palette.size(); ++i) registers.push_back({int(i), image.palette[i]});
    return encode_sixel(image.pixels, px_w, px_h, registers);
  }
  // The nearest source pixel for each target column and row, in the DAC's
  // registers: every colour the frame uses.
  std::vector<int> src_x(static_cast<size_t>(px_w));
  // Multiplies in 64 bits so that large sizes can't overflow. The result stays below frame.width:
  // from 320 to 640 columns, x = 639 takes column 319.
  for (int x = 0; x < px_w; ++x) src_x[size_t(x)] = int(int64_t(x) * frame.width / px_w);
  std::vector<uint8_t> pixels(size_t(px_w) * size_t(px_h));
  for (int y = 0; y < px_h; ++y) {
    const uint8_t* src = frame.pixels.data() + size_t(int64_t(y) * frame.height / px_h) * size_t(frame.width);
    uint8_t* out = pixels.data() + size_t(y) * size_t(px_w);
    for (int x = 0; x < px_w; ++x) out[x] = src[src_x[size_t(x)]];
  }
  bool used[256] = {};
  // Taken from the whole source, so each value copied into `pixels` has its register. Registers
  // keep the frame's own numbers, which may leave gaps.
  for (const uint8_t p : frame.pixels) used[p] = true;
  for (int i = 0; i < 256; ++i)
    if (used[i]) registers.push_back({i, frame.rgb[size_t(i)]});
  return encode_sixel(pixels, px_w, px_h, registers);
}

std::string kitty_image(const std::vector<uint8_t>& png, int cols, int rows, uint32_t id) {
  const std::string data = base64(png);
  std::string out;
  constexpr size_t kChunk = 4096;
  // The chunk size is a multiple of 4, so no base64 group is split: a PNG of 5000 bytes makes 6668
  // digits, sent as 4096 and 2572. Empty data still passes once, giving one command with m=0.
  // Image id and placement go in the first chunk only.
  for (size_t at = 0; at < data.size() || at == 0; at += kChunk) {
    const bool last = at + kChunk >= data.size();
    out += "\x1b_G";
    if (at == 0) {
      out += "a=T,f=100,q=2,C=1,p=1,i=";
      append_number(out, int(id));
      out += ",c=";
      append_number(out, cols);
      out += ",r=";
      append_number(out, rows);
      out += ',';
    }
    out += last ? "m=0;" : "m=1;";
    out.append(data, at, kChunk);
    out += "\x1b\\";
    if (data.empty()) break;
  }
  return out;
}

std::string kitty_delete(uint32_t id) { return "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(id) + "\x1b\\"; }

std::string iterm_image(const std::vector<uint8_t>& png, int cols, int rows) {
  // `size` counts the PNG's bytes before base64. Bare numbers for width and height mean cells, and
  // with the aspect ratio not preserved the image fills them exactly.
  std::string out = "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) + ";width=" + std::to_string(cols) +
                    ";height=" + std::to_string(rows) + ";preserveAspectRatio=0:";
  out += base64(png);
  out += '\a';
  return out;
}

}  // namespace frontend
