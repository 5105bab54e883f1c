// The front ends: where the emulated card's screen is shown, where keys come
// from and where the speaker sounds. The host entry picks one with make_host.
#pragma once

#include <memory>
#include <string>

#include "pc/host.h"

namespace frontend {

enum class Display { automatic, window, terminal, none };

// The front ends' names, as --display takes them and as --help, the manual
// page and the shell completions give them: their one home.
struct DisplayName {
  Display display;
  const char* name;
};
inline constexpr DisplayName kDisplayNames[] = {
    {Display::automatic, "auto"},
    {Display::window, "window"},
    {Display::terminal, "terminal"},
    {Display::none, "none"},
};

struct Options {
  Display display = Display::automatic;
  bool full_screen = false;
  bool square_pixels = false;  // show each pixel square instead of the monitor's 4:3
  int scale = 0;               // whole-number scale of the window; 0: fit
};
inline constexpr int kMaxScale = 16;  // --scale takes 1 to this

// The front end chosen for a run: its host and the display it shows on (for
// automatic, the one it found), or no host and the message why (the process
// then ends with status 2).
struct HostChoice {
  std::unique_ptr<pc::Host> host;
  Display shown_on = Display::none;
  std::string error;
};
// `snapshot_requested` lets automatic fall back to none.
HostChoice make_host(const Options& options, bool snapshot_requested);

// Where the run was shown on a window (`shown_on`), a last screen with
// `text` that stays until it is dismissed; elsewhere nothing.
void show_last_screen(Display shown_on, const std::string& text);

}  // namespace frontend
