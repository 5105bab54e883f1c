#include "frontend/terminal_caps.h"

#include <algorithm>
#include <cstdlib>

namespace frontend {

namespace {
std::string env_string(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string() : std::string(v);
}
bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Parameters "a;b;c" as numbers; empty fields count as 0.
std::vector<int> numbers(std::string_view text) {
  std::vector<int> out;
  int value = 0;
  bool any = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (value < 100000) value = value * 10 + (c - '0');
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
  }
  q += "\x1b[c";  // primary device attributes: answered by all, so last
  return q;
}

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
  const bool truecolor = env.colorterm == "truecolor" || env.colorterm == "24bit" || contains(env.term, "direct") ||
                         env.kitty_window || env.term == "xterm-kitty" || env.term_program == "iTerm.app" ||
                         env.term_program == "WezTerm" || env.term_program == "vscode" ||
                         env.term_program == "ghostty" || contains(env.term, "ghostty");
  return truecolor ? Graphics::blocks_truecolor : Graphics::blocks_256;
}

}  // namespace frontend
