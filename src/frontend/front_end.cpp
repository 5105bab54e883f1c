#include "frontend/front_end.h"

#include "frontend/none_host.h"

namespace frontend {

std::unique_ptr<pc::Host> make_host(const Options& options, bool snapshot_requested,
                                    std::string* error) {
  switch (options.display) {
    case Display::none:
      return std::make_unique<NoneHost>();
    case Display::window:
      *error = "vistaro: the window front end is not available yet";
      return nullptr;
    case Display::terminal:
      *error = "vistaro: the terminal front end is not available yet";
      return nullptr;
    case Display::automatic:
      if (snapshot_requested) return std::make_unique<NoneHost>();
      *error = "vistaro: no display and no terminal to show the pictures on; use --snapshot=DIR to save them instead";
      return nullptr;
  }
  return nullptr;
}

const char* help_text() {
  return "  --display=auto|window|terminal|none  where the pictures are shown (default: auto)\n"
         "  --full-screen                        start the window in full screen\n"
         "  --square-pixels                      show each pixel square instead of the monitor's 4:3 shape\n"
         "  --scale=N                            window at N times the mode's size (default: fit)\n";
}

}  // namespace frontend
