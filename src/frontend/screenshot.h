// Ctrl+F5 in the window: the screen as a PNG beside the picture shown.
#pragma once

#include <string>

namespace pc {
class Screen;
}

namespace frontend {

struct Screenshot {
  std::string path;   // where it was saved; empty when it was not
  std::string error;  // why not, folder by folder
};

// Saves the adapter's screen as vistaro-NNNN.png (the first number not yet
// taken; an existing file is never replaced) in the folder of `picture`,
// the host file shown, or in the current folder where that one cannot be
// written (or no picture is known).
Screenshot save_screenshot(const pc::Screen& adapter, const std::string& picture);

}  // namespace frontend
