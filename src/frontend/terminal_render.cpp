#include "frontend/terminal_render.h"

#include <algorithm>
#include <cstdio>

#include "frontend/geometry.h"

namespace frontend {

namespace {
Size frame_shape(const Frame& frame, bool square) {
  return display_shape(frame.width, frame.height, frame.aspect_x, frame.aspect_y, square);
}

void append_number(std::string& out, int value) { out += std::to_string(value); }

constexpr uint32_t kNoColour = 0xFFFFFFFFu;

// The average colour of the frame's pixels in [x0, x1) x [y0, y1).
uint32_t average(const Frame& f, int x0, int x1, int y0, int y1) {
  uint32_t r = 0, g = 0, b = 0, n = 0;
  for (int y = y0; y < y1; ++y) {
    const uint8_t* row = f.pixels.data() + size_t(y) * size_t(f.width);
    for (int x = x0; x < x1; ++x) {
      const auto& c = f.rgb[row[x]];
      r += c[0];
      g += c[1];
      b += c[2];
      ++n;
    }
  }
  if (n == 0) return 0;
  return ((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 | ((b + n / 2) / n);
}
}  // namespace

ImagePlacement place_image(const Frame& frame, bool square, const CellGrid& grid) {
  ImagePlacement p;
  const int rows = std::max(1, grid.rows - 1);
  const Rect r = fit(frame_shape(frame, square), {grid.cols * grid.cell_w, rows * grid.cell_h});
  if (r.w <= 0 || r.h <= 0) return p;
  p.cols = std::clamp((r.w + grid.cell_w / 2) / grid.cell_w, 1, grid.cols);
  p.rows = std::clamp((r.h + grid.cell_h / 2) / grid.cell_h, 1, rows);
  p.col = (grid.cols - p.cols) / 2;
  p.row = (rows - p.rows) / 2;
  p.px_w = r.w;
  p.px_h = r.h;
  return p;
}

uint8_t xterm256(uint8_t r, uint8_t g, uint8_t b) {
  static constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
  auto level = [](int c) { return c < 48 ? 0 : c < 115 ? 1 : (c - 35) / 40; };
  const int lr = level(r), lg = level(g), lb = level(b);
  auto d2 = [&](int cr, int cg, int cb) { return (cr - r) * (cr - r) + (cg - g) * (cg - g) + (cb - b) * (cb - b); };
  const int cube = d2(levels[lr], levels[lg], levels[lb]);
  const int mean = (r + g + b) / 3;
  const int grey_step = std::clamp((mean - 3) / 10, 0, 23);
  const int grey_level = 8 + 10 * grey_step;
  const int grey = d2(grey_level, grey_level, grey_level);
  return grey < cube ? uint8_t(232 + grey_step) : uint8_t(16 + 36 * lr + 6 * lg + lb);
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
  if (frame.empty() || grid.cols <= 0 || grid.rows <= 0) return out;
  if (full || cols_ != grid.cols || rows_ != grid.rows || shown_.size() != size_t(grid.cols) * size_t(grid.rows)) {
    cols_ = grid.cols;
    rows_ = grid.rows;
    shown_.assign(size_t(cols_) * size_t(rows_), ~uint64_t(0));
    out += "\x1b[0m\x1b[2J";
  }
  // The picture in samples: one per cell across, two per cell down; each
  // sample is cell_w x cell_h/2 pixels of the terminal.
  const Rect r = fit(frame_shape(frame, square), {grid.cols * grid.cell_w, grid.rows * grid.cell_h});
  if (r.w <= 0 || r.h <= 0) return out;
  const int across = std::clamp((r.w + grid.cell_w / 2) / grid.cell_w, 1, grid.cols);
  const int down = std::clamp((r.h * 2 + grid.cell_h / 2) / grid.cell_h, 1, grid.rows * 2);
  const int col0 = (grid.cols - across) / 2;
  const int cell_rows = (down + 1) / 2;
  const int row0 = (grid.rows - cell_rows) / 2;

  auto sample = [&](int sx, int sy) -> uint32_t {
    if (sy >= down) return kNoColour;
    const int x0 = int(int64_t(sx) * frame.width / across);
    const int x1 = std::max(x0 + 1, int(int64_t(sx + 1) * frame.width / across));
    const int y0 = int(int64_t(sy) * frame.height / down);
    const int y1 = std::max(y0 + 1, int(int64_t(sy + 1) * frame.height / down));
    const uint32_t c = average(frame, x0, std::min(x1, frame.width), y0, std::min(y1, frame.height));
    if (truecolor_) return c;
    return xterm256(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
  };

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
  for (int cy = 0; cy < cell_rows; ++cy) {
    const int row = row0 + cy;
    for (int cx = 0; cx < across; ++cx) {
      const int col = col0 + cx;
      const uint32_t upper = sample(cx, cy * 2);
      const uint32_t lower = sample(cx, cy * 2 + 1);
      const uint64_t key = uint64_t(upper) << 32 | lower;
      uint64_t& shown = shown_[size_t(row) * size_t(cols_) + size_t(col)];
      if (shown == key) continue;
      shown = key;
      if (cursor_row != row || cursor_col != col) out += cursor_to(col, row);
      if (upper != fg) colour(true, fg = upper);
      if (lower != bg) colour(false, bg = lower);
      out += "\xe2\x96\x80";  // U+2580 upper half block
      cursor_col = col + 1;
      cursor_row = row;
    }
  }
  if (!out.empty()) out += "\x1b[0m";
  return out;
}

std::string sixel_image(const Frame& frame, int px_w, int px_h) {
  std::string out;
  if (frame.empty() || px_w <= 0 || px_h <= 0) return out;
  // Nearest source pixel for each target column and row.
  std::vector<int> src_x(static_cast<size_t>(px_w)), src_y(static_cast<size_t>(px_h));
  for (int x = 0; x < px_w; ++x) src_x[size_t(x)] = int(int64_t(x) * frame.width / px_w);
  for (int y = 0; y < px_h; ++y) src_y[size_t(y)] = int(int64_t(y) * frame.height / px_h);
  auto at = [&](int x, int y) {
    return frame.pixels[size_t(src_y[size_t(y)]) * size_t(frame.width) + size_t(src_x[size_t(x)])];
  };
  bool used[256] = {};
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) used[frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)]] = true;

  out += "\x1bP0;0;0q\"1;1;";
  append_number(out, px_w);
  out += ';';
  append_number(out, px_h);
  for (int i = 0; i < 256; ++i) {
    if (!used[i]) continue;
    out += '#';
    append_number(out, i);
    out += ";2";
    for (int c = 0; c < 3; ++c) {
      out += ';';
      append_number(out, (frame.rgb[size_t(i)][size_t(c)] * 100 + 127) / 255);
    }
  }
  std::vector<uint8_t> bits(static_cast<size_t>(px_w));
  for (int band = 0; band < px_h; band += 6) {
    const int rows = std::min(6, px_h - band);
    bool present[256] = {};
    for (int k = 0; k < rows; ++k)
      for (int x = 0; x < px_w; ++x) present[at(x, band + k)] = true;
    bool first = true;
    for (int c = 0; c < 256; ++c) {
      if (!present[c]) continue;
      for (int x = 0; x < px_w; ++x) {
        uint8_t b = 0;
        for (int k = 0; k < rows; ++k)
          if (at(x, band + k) == c) b |= uint8_t(1 << k);
        bits[size_t(x)] = b;
      }
      if (!first) out += '$';
      first = false;
      out += '#';
      append_number(out, c);
      for (int x = 0; x < px_w;) {
        int run = 1;
        while (x + run < px_w && bits[size_t(x + run)] == bits[size_t(x)]) ++run;
        const char ch = char(63 + bits[size_t(x)]);
        if (run > 3) {
          out += '!';
          append_number(out, run);
          out += ch;
        } else {
          out.append(size_t(run), ch);
        }
        x += run;
      }
    }
    out += '-';
  }
  out += "\x1b\\";
  return out;
}

std::string kitty_image(const std::vector<uint8_t>& png, int cols, int rows, uint32_t id) {
  const std::string data = base64(png);
  std::string out;
  constexpr size_t kChunk = 4096;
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
  std::string out = "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) + ";width=" + std::to_string(cols) +
                    ";height=" + std::to_string(rows) + ";preserveAspectRatio=0:";
  out += base64(png);
  out += '\a';
  return out;
}

}  // namespace frontend
