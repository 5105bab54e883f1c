// What the terminal can show, from the environment and from its answers to a
// few queries. Every query is one that terminals ignore when they do not know
// it (a device-attributes request, which every terminal answers, comes last
// and ends the wait), so a terminal that answers nothing is not garbled.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/terminal_render.h"

namespace frontend {

enum class Graphics { kitty, iterm, sixel, blocks_truecolor, blocks_256 };
const char* graphics_name(Graphics graphics);

struct TerminalEnvironment {
  std::string term, term_program, lc_terminal, colorterm;
  bool kitty_window = false;        // KITTY_WINDOW_ID is set
  bool tmux = false;                // TMUX is set (or TERM says tmux/screen)
  bool terminfo_truecolor = false;  // TERM's terminfo entry has RGB or Tc
};
TerminalEnvironment environment_from_process();

struct TerminalAnswers {
  bool device_attributes = false;        // the primary device attributes came back
  std::vector<int> attributes;           // their parameters (4: sixel)
  bool kitty_graphics = false;           // the kitty graphics query was answered OK
  int cell_w = 0, cell_h = 0;            // CSI 16 t: cell size in pixels
  int text_area_w = 0, text_area_h = 0;  // CSI 14 t: text area in pixels
  int sixel_w = 0, sixel_h = 0;          // XTSMGRAPHICS: the largest sixel image it shows
  bool truecolor = false;                // a 24-bit background read back unchanged (DECRQSS), or tmux's RGB
  std::string version;                   // XTVERSION, e.g. "iTerm2 3.5.0"
  // DECRQM answers for cursor visibility (25) and autowrap (7): set/reset.
  std::optional<bool> cursor_visible, autowrap;
  bool has_sixel() const;
};

// The queries to send, for this environment.
std::string capability_queries(const TerminalEnvironment& env);
// The second round, for a terminal that said it shows sixel: the largest
// image it shows at all, whatever the window's size (asked only then, as XTSMGRAPHICS is a private sequence
// that a careless parser could take for a scroll).
std::string sixel_queries();
// Picks the answers out of whatever came back (garbage and keys are skipped).
TerminalAnswers parse_answers(std::string_view bytes);
// True once `bytes` holds the device-attributes answer: nothing more comes.
bool answers_complete(std::string_view bytes);

// The best graphics that this terminal shows.
Graphics choose_graphics(const TerminalEnvironment& env, const TerminalAnswers& answers);

// Width x height in pixels.
struct PixelSize {
  int w = 0, h = 0;
};
// The largest sixel image to send: what the terminal said, else xterm's
// default of 1000 x 1000 (a larger image shows nothing there at all).
PixelSize sixel_limit(const TerminalAnswers& answers);

// The terminal's size as the kernel has it (TIOCGWINSZ); pixels 0 when unknown.
struct WindowSize {
  int cols = 0, rows = 0, xpixel = 0, ypixel = 0;
};
// Cells and their size in pixels: the terminal's own answer (CSI 16 t), else
// its text area over the cells (CSI 14 t), else the window's pixels. These
// may include a border and the pixels left over below the last row (xterm:
// 2 px each side), so from them the smallest cell size that the window
// allows is taken; an image sized with it is never taller than its rows.
// With nothing known, 8 x 16.
CellGrid cell_grid(const WindowSize& window, const TerminalAnswers& answers);

}  // namespace frontend
