#include "frontend/terminfo_colour.h"

// term.h defines short macros (lines, columns, ...): kept to this file.
#include <curses.h>
#include <term.h>

namespace frontend {

bool terminfo_truecolor(const std::string& term) {
  if (term.empty()) return false;
  int error = 0;
  TERMINAL* before = cur_term;
  // -1: no descriptor, so that nothing is asked of a terminal.
  if (setupterm(term.c_str(), -1, &error) != OK) return false;
  TERMINAL* loaded = cur_term;
  // RGB is a flag in some entries and a number (bits per colour) in others.
  char rgb[] = "RGB", tc[] = "Tc";
  const bool truecolor = tigetflag(rgb) > 0 || tigetnum(rgb) > 0 || tigetflag(tc) > 0;
  set_curterm(before);
  del_curterm(loaded);
  return truecolor;
}

}  // namespace frontend
