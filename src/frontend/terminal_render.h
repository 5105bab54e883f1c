// Pictures as terminal output: Unicode half blocks (truecolor or the 256
// colours of xterm), sixel with the screen's own palette, and the kitty and
// iTerm2 image protocols. All placed to fit the terminal with the mode's
// shape on a 4:3 monitor and the shape of the terminal's cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/screen_frame.h"

namespace frontend {

struct CellGrid {
  int cols = 80, rows = 24;
  int cell_w = 8, cell_h = 16;  // pixels of one cell (a guess when unknown)
};

// Where an image goes, in cells, and its size in pixels.
struct ImagePlacement {
  int col = 0, row = 0, cols = 0, rows = 0;  // 0-based top-left cell and the cells it covers
  int px_w = 0, px_h = 0;
};
// The largest image of the frame's shape that fits the cells and, where
// `max_w` / `max_h` are not 0, that many pixels; centred. The last row stays
// free and the image never covers more cells than it is given, so that no
// image scrolls the screen.
ImagePlacement place_image(const Frame& frame, bool square, const CellGrid& grid, int max_w = 0, int max_h = 0);

// The xterm 256-colour index nearest to a colour (the 6x6x6 cube or the 24 greys).
uint8_t xterm256(uint8_t r, uint8_t g, uint8_t b);
// The same with an ordered (4x4 Bayer) dither at sample (x, y): over an
// area, the indices' colours average out close to the colour asked for,
// where the nearest index alone would band.
uint8_t xterm256_dithered(uint8_t r, uint8_t g, uint8_t b, int x, int y);
// The colour of a 256-colour index (xterm's default palette for 16..255).
uint32_t xterm256_rgb(uint8_t index);

std::string base64(const std::vector<uint8_t>& bytes);

// Half blocks: each cell shows two picture samples, the upper as foreground
// of U+2580, the lower as background; the picture is centred to half a row.
// A sample is the frame resampled to the samples' grid (area_resample.h):
// where the picture is shrunk, the average in linear light of the area it
// covers, so that thin lines and stripes stay as their share of light;
// otherwise the nearest pixel in its exact colour. With 256 colours,
// dithered. Remembers what is on screen, so that a repaint sends
// only the cells that changed.
class BlockPainter {
 public:
  explicit BlockPainter(bool truecolor) : truecolor_(truecolor) {}
  // Output that brings the screen to `frame`; everything when `full`.
  std::string paint(const Frame& frame, bool square, const CellGrid& grid, bool full);
  void forget() { shown_.clear(); }

 private:
  bool truecolor_;
  int cols_ = 0, rows_ = 0;
  std::vector<uint64_t> shown_;  // per cell: upper << 32 | lower colour, or ~0 unknown
};

// The frame at the placement's pixel size as a sixel image. At the frame's
// size or larger, the nearest pixel with the DAC colours as registers, so
// that every colour is exact; shrunk, the frame averaged in linear light
// (area_resample.h) in at most 256 registers of its own (colour_quantise.h).
std::string sixel_image(const Frame& frame, int px_w, int px_h);

// A kitty graphics transmission of `png` placed at the cursor over
// `cols` x `rows` cells, replacing image `id`; the cursor does not move.
std::string kitty_image(const std::vector<uint8_t>& png, int cols, int rows, uint32_t id);
std::string kitty_delete(uint32_t id);

// An iTerm2 inline image of `png` stretched over `cols` x `rows` cells.
std::string iterm_image(const std::vector<uint8_t>& png, int cols, int rows);

// Moves the cursor to the 0-based cell.
std::string cursor_to(int col, int row);

}  // namespace frontend
