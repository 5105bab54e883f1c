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
  int col = 0, row = 0, cols = 0, rows = 0;  // 0-based top-left cell and size in cells
  int px_w = 0, px_h = 0;
};
// The last row stays free, so that no image scrolls the screen.
ImagePlacement place_image(const Frame& frame, bool square, const CellGrid& grid);

// The xterm 256-colour index nearest to a colour (the 6x6x6 cube or the 24 greys).
uint8_t xterm256(uint8_t r, uint8_t g, uint8_t b);

std::string base64(const std::vector<uint8_t>& bytes);

// Half blocks: each cell shows two picture samples, the upper as foreground
// of U+2580, the lower as background. Remembers what is on screen, so that a
// repaint sends only the cells that changed.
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

// The frame scaled (nearest pixel, so the palette stays exact) to the
// placement's pixel size, as a sixel image with the DAC colours as registers.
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
