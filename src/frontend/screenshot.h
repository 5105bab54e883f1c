// Ctrl+F5 in the window: the screen as a PNG beside the pictures.
#pragma once

#include <string>

#include "frontend/screen_frame.h"

namespace frontend {

// Writes `frame` as DIR/vistaro-NNNN.png, the first number not yet taken
// (DIR empty: the current directory). Returns the path, or empty on failure.
std::string save_screenshot(const Frame& frame, const std::string& dir);

}  // namespace frontend
