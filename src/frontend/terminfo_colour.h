// What the terminfo entry of a terminal type says of 24-bit colour: ncurses'
// RGB capability, or the Tc flag that tmux and others set for it.
#pragma once

#include <string>

namespace frontend {

// False for a type with no entry, and for an empty one.
bool terminfo_truecolor(const std::string& term);

}  // namespace frontend
