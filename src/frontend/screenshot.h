// Ctrl+F5 in the window: the screen as a PNG beside the pictures.
#pragma once

#include <string>

namespace pc {
class Adapter;
}

namespace frontend {

// Writes the adapter's screen as DIR/vistaro-NNNN.png, the first number not
// yet taken (DIR empty: the current directory). Returns the path, or empty.
std::string save_screenshot(const pc::Adapter& adapter, const std::string& dir);

}  // namespace frontend
