#include "frontend/terminal_caps.h"

#include <algorithm>
#include <cstdlib>

#include "frontend/terminfo_colour.h"

namespace frontend {

namespace {
std::string env_string(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string() : std::string(v);
}
bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Parameters "a;b;c" as numbers; empty fields count as 0, and a number of
// more than six digits is held at 999999.
std::vector<int> numbers(std::string_view text) {
  std::vector<int> out;
  int value = 0;
  bool any = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = value < 100000 ? value * 10 + (c - '0') : 999999;
      any = true;
    } else if (c == ';') {
      out.push_back(value);
      value = 0;
      any = false;
    } else {
      return {};
    }
  }
  if (any || !out.empty()) out.push_back(value);
  return out;
}

// The colour that the probe sets (odd numbers, so that no palette colour
// that a terminal falls back to reads back as them).
constexpr int kProbe[3] = {1, 2, 3};

// A DECRQSS answer for SGR ("1$r" then attributes then "m") holds the probe's
// background as 24 bits: "48;2;1;2;3" or "48:2::1:2:3" (the colon form may
// carry an empty or zero colour space first).
bool reads_back_probe(std::string_view body) {
  if (body.rfind("1$r", 0) != 0 || body.size() < 4 || body.back() != 'm') return false;
  body = body.substr(3, body.size() - 4);
  std::vector<std::string_view> fields;
  for (size_t at = 0;;) {
    const size_t end = body.find_first_of(";:", at);
    fields.push_back(body.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  auto is = [&](size_t i, int value) { return i < fields.size() && fields[i] == std::to_string(value); };
  for (size_t i = 0; i + 4 < fields.size(); ++i) {
    if (!is(i, 48) || !is(i + 1, 2)) continue;
    size_t first = i + 2;
    if (!is(first, kProbe[0]) && (fields[first].empty() || fields[first] == "0")) ++first;
    if (is(first, kProbe[0]) && is(first + 1, kProbe[1]) && is(first + 2, kProbe[2])) return true;
  }
  return false;
}
}  // namespace

const char* graphics_name(Graphics graphics) {
  switch (graphics) {
    case Graphics::kitty: return "kitty";
    case Graphics::iterm: return "iterm";
    case Graphics::sixel: return "sixel";
    case Graphics::blocks_truecolor: return "blocks-truecolor";
    case Graphics::blocks_256: return "blocks-256";
  }
  return "?";
}

TerminalEnvironment environment_from_process() {
  TerminalEnvironment env;
  env.term = env_string("TERM");
  env.term_program = env_string("TERM_PROGRAM");
  env.lc_terminal = env_string("LC_TERMINAL");
  env.colorterm = env_string("COLORTERM");
  env.kitty_window = !env_string("KITTY_WINDOW_ID").empty();
  env.tmux = !env_string("TMUX").empty() || env.term.rfind("tmux", 0) == 0 || env.term.rfind("screen", 0) == 0;
  env.terminfo_truecolor = terminfo_truecolor(env.term);
  return env;
}

bool TerminalAnswers::has_sixel() const {
  // The first parameter is the terminal class (62, 63, 64, 65...); 4 among the rest.
  return device_attributes && attributes.size() > 1 &&
         std::find(attributes.begin() + 1, attributes.end(), 4) != attributes.end();
}

std::string capability_queries(const TerminalEnvironment& env) {
  std::string q;
  // The Linux console and dumb terminals know no APC strings; inside tmux the
  // kitty query would only reach tmux, which does not show kitty images.
  const bool plain = env.term == "linux" || env.term == "dumb" || env.term.empty();
  if (!plain && !env.tmux) q += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
  q += "\x1b[16t";  // cell size in pixels
  q += "\x1b[14t";  // text area in pixels
  if (!plain) {
    // The Linux console knows no intermediate bytes and would print the "p".
    q += "\x1b[>q";     // terminal name and version
    q += "\x1b[?25$p";  // is the cursor visible?
    q += "\x1b[?7$p";   // is autowrap on?
    // Truecolor: set a 24-bit background and ask what it became (DECRQSS).
    // A terminal of 256 colours answers with the index it chose instead.
    q += "\x1b[48;2;" + std::to_string(kProbe[0]) + ";" + std::to_string(kProbe[1]) + ";" + std::to_string(kProbe[2]) +
         "m\x1bP$qm\x1b\\\x1b[0m";
  }
  q += "\x1b[c";  // primary device attributes: answered by all, so last
  return q;
}

std::string sixel_queries() { return "\x1b[?2;4;0S\x1b[c"; }

bool answers_complete(std::string_view bytes) {
  // ESC [ ? ... c
  for (size_t i = 0; i + 2 < bytes.size(); ++i) {
    if (bytes[i] != '\x1b' || bytes[i + 1] != '[' || bytes[i + 2] != '?') continue;
    size_t j = i + 3;
    while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';')) ++j;
    if (j < bytes.size() && bytes[j] == 'c') return true;
  }
  return false;
}

TerminalAnswers parse_answers(std::string_view bytes) {
  TerminalAnswers a;
  size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] != '\x1b' || i + 1 >= bytes.size()) {
      ++i;
      continue;
    }
    const char kind = bytes[i + 1];
    if (kind == '[') {
      // CSI [private] params [intermediate] final
      size_t j = i + 2;
      char marker = 0;
      if (j < bytes.size() && (bytes[j] == '?' || bytes[j] == '>')) marker = bytes[j++];
      const size_t start = j;
      while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';')) ++j;
      const std::string_view params = bytes.substr(start, j - start);
      std::string_view intermediate;
      if (j < bytes.size() && bytes[j] == '$') intermediate = bytes.substr(j++, 1);
      if (j >= bytes.size()) break;
      const char final = bytes[j];
      const std::vector<int> n = numbers(params);
      if (marker == '?' && final == 'c' && intermediate.empty()) {
        a.device_attributes = true;
        a.attributes = n;
      } else if (marker == '?' && final == 'y' && intermediate == "$" && n.size() == 2) {
        // 1 set, 2 reset, 3 permanently set, 4 permanently reset, 0 unknown.
        std::optional<bool> state;
        if (n[1] == 1 || n[1] == 3) state = true;
        if (n[1] == 2 || n[1] == 4) state = false;
        if (n[0] == 25) a.cursor_visible = state;
        if (n[0] == 7) a.autowrap = state;
      } else if (marker == '?' && final == 'S' && intermediate.empty() && n.size() == 4 && n[0] == 2 && n[1] == 0) {
        // XTSMGRAPHICS: item 2 (sixel geometry), status 0 (success), width, height.
        if (n[2] > 0 && n[3] > 0) {
          a.sixel_w = n[2];
          a.sixel_h = n[3];
        }
      } else if (marker == 0 && final == 't' && n.size() == 3) {
        if (n[0] == 6 && n[1] > 0 && n[2] > 0) {
          a.cell_h = n[1];
          a.cell_w = n[2];
        } else if (n[0] == 4 && n[1] > 0 && n[2] > 0) {
          a.text_area_h = n[1];
          a.text_area_w = n[2];
        }
      }
      i = j + 1;
      continue;
    }
    if (kind == '_' || kind == 'P') {
      // APC (kitty) or DCS (XTVERSION): up to the string terminator.
      const size_t end = bytes.find("\x1b\\", i + 2);
      if (end == std::string_view::npos) break;
      const std::string_view body = bytes.substr(i + 2, end - (i + 2));
      if (kind == '_' && body.rfind("G", 0) == 0 && body.find("i=31") != std::string_view::npos &&
          body.find(";OK") != std::string_view::npos)
        a.kitty_graphics = true;
      if (kind == 'P' && body.rfind(">|", 0) == 0) a.version = std::string(body.substr(2));
      if (kind == 'P' && reads_back_probe(body)) a.truecolor = true;
      i = end + 2;
      continue;
    }
    i += 2;
  }
  return a;
}

Graphics choose_graphics(const TerminalEnvironment& env, const TerminalAnswers& answers) {
  if (!env.tmux) {
    if (answers.kitty_graphics) return Graphics::kitty;
    const bool iterm =
        env.term_program == "iTerm.app" || env.lc_terminal == "iTerm2" || answers.version.rfind("iTerm2", 0) == 0;
    if (iterm) return Graphics::iterm;
  }
  // Inside tmux the answer comes from tmux itself: it shows sixel only when
  // it says so.
  if (answers.has_sixel()) return Graphics::sixel;
  const bool truecolor = answers.truecolor || env.terminfo_truecolor || env.colorterm == "truecolor" ||
                         env.colorterm == "24bit" || contains(env.term, "direct") || env.kitty_window ||
                         env.term == "xterm-kitty" || env.term_program == "iTerm.app" ||
                         env.term_program == "WezTerm" || env.term_program == "vscode" ||
                         env.term_program == "ghostty" || contains(env.term, "ghostty");
  return truecolor ? Graphics::blocks_truecolor : Graphics::blocks_256;
}

PixelSize sixel_limit(const TerminalAnswers& answers) {
  if (answers.sixel_w > 0 && answers.sixel_h > 0) return {answers.sixel_w, answers.sixel_h};
  return {1000, 1000};
}

namespace {
// The smallest cell that `pixels` over `cells` allows: the window may hold a
// border of up to 4 pixels and less than one cell left over.
int smallest_cell(int pixels, int cells) {
  constexpr int kBorder = 4;
  if (pixels <= kBorder + cells) return pixels / cells;
  return std::max(1, (pixels - kBorder) / (cells + 1) + 1);
}
}  // namespace

CellGrid cell_grid(const WindowSize& window, const TerminalAnswers& answers) {
  CellGrid grid;
  if (window.cols > 0 && window.rows > 0) {
    grid.cols = window.cols;
    grid.rows = window.rows;
  }
  if (answers.cell_w > 0 && answers.cell_h > 0) {
    grid.cell_w = answers.cell_w;
    grid.cell_h = answers.cell_h;
  } else if (answers.text_area_w >= grid.cols && answers.text_area_h >= grid.rows) {
    grid.cell_w = answers.text_area_w / grid.cols;
    grid.cell_h = answers.text_area_h / grid.rows;
  } else if (window.xpixel >= grid.cols && window.ypixel >= grid.rows) {
    grid.cell_w = smallest_cell(window.xpixel, grid.cols);
    grid.cell_h = smallest_cell(window.ypixel, grid.rows);
  }
  return grid;
}

}  // namespace frontend
