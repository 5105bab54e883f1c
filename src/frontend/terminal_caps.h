// What the terminal can show, from the environment and from its answers to a
// few queries. Every query is one that terminals ignore when they do not know
// it (a device-attributes request, which every terminal answers, comes last
// and ends the wait), so a terminal that answers nothing is not garbled.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frontend {

enum class Graphics { kitty, iterm, sixel, blocks_truecolor, blocks_256 };
const char* graphics_name(Graphics graphics);

struct TerminalEnvironment {
  std::string term, term_program, lc_terminal, colorterm;
  bool kitty_window = false;  // KITTY_WINDOW_ID is set
  bool tmux = false;          // TMUX is set (or TERM says tmux/screen)
};
TerminalEnvironment environment_from_process();

struct TerminalAnswers {
  bool device_attributes = false;        // the primary device attributes came back
  std::vector<int> attributes;           // their parameters (4: sixel)
  bool kitty_graphics = false;           // the kitty graphics query was answered OK
  int cell_w = 0, cell_h = 0;            // CSI 16 t: cell size in pixels
  int text_area_w = 0, text_area_h = 0;  // CSI 14 t: text area in pixels
  std::string version;                   // XTVERSION, e.g. "iTerm2 3.5.0"
  // DECRQM answers for cursor visibility (25) and autowrap (7): set/reset.
  std::optional<bool> cursor_visible, autowrap;
  bool has_sixel() const;
};

// The queries to send, for this environment.
std::string capability_queries(const TerminalEnvironment& env);
// Picks the answers out of whatever came back (garbage and keys are skipped).
TerminalAnswers parse_answers(std::string_view bytes);
// True once `bytes` holds the device-attributes answer: nothing more comes.
bool answers_complete(std::string_view bytes);

// The best graphics that this terminal shows.
Graphics choose_graphics(const TerminalEnvironment& env, const TerminalAnswers& answers);

}  // namespace frontend
