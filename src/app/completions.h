// The bash, zsh and fish completions of vistaro, written from the option
// table (app/option_table.h); the build writes them for the install. Card
// profiles are asked of `vistaro --adapter=list` when completing, so that
// the completions offer the profiles the installed viewer finds.
#pragma once

#include <string>

namespace vistaro {

enum class Shell { bash, zsh, fish };

std::string completion_script(Shell shell);

}  // namespace vistaro
