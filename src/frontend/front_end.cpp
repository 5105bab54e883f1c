#include "frontend/front_end.h"

#include <fcntl.h>
#include <unistd.h>

#include "frontend/none_host.h"
#include "frontend/terminal_host.h"
#if VISTARO_HAVE_WINDOW
#include "frontend/window_host.h"
#endif

namespace frontend {

namespace {
// Keys come from standard input when it is the terminal; when it is
// redirected, from the terminal itself, where the answers to the queries
// arrive too.
std::unique_ptr<pc::Host> terminal_host(const Options& options) {
  int input = 0;
  if (!isatty(0)) {
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty >= 0) input = tty;
  }
  return std::make_unique<TerminalHost>(options, input, 1);
}

// A standard descriptor that is closed would be taken by the next open of
// the process (our signal pipe, a picture file, a snapshot), and keys or the
// program's output would go there. /dev/null holds the place: a closed
// standard input reads as the end of input.
void hold_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    const int null_fd = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null_fd >= 0 && null_fd != fd) {
      dup2(null_fd, fd);
      close(null_fd);
    }
  }
}
}  // namespace

HostChoice make_host(const Options& options, bool snapshot_requested) {
  hold_standard_descriptors();
  const auto chose = [](std::unique_ptr<pc::Host> host, Display display) {
    return HostChoice{std::move(host), display, {}};
  };
  const auto refused = [](std::string why) { return HostChoice{nullptr, Display::none, std::move(why)}; };
  switch (options.display) {
    case Display::none: return chose(std::make_unique<NoneHost>(), Display::none);
    case Display::window: {
#if VISTARO_HAVE_WINDOW
      std::string why;
      if (window_available(&why)) return chose(std::make_unique<WindowHost>(options), Display::window);
      return refused("vistaro: cannot open a window: " + why);
#else
      return refused("vistaro: this build has no window front end (it was built with VISTARO_WINDOW=OFF)");
#endif
    }
    case Display::terminal:
      if (isatty(1)) return chose(terminal_host(options), Display::terminal);
      return refused("vistaro: standard output is not a terminal, so the pictures cannot be shown there");
    case Display::automatic: {
      std::string why = "this build has none";
#if VISTARO_HAVE_WINDOW
      if (window_available(&why)) return chose(std::make_unique<WindowHost>(options), Display::window);
#endif
      if (isatty(1)) return chose(terminal_host(options), Display::terminal);
      if (snapshot_requested) return chose(std::make_unique<NoneHost>(), Display::none);
      return refused("vistaro: no window (" + why +
                     ") and no terminal to show the pictures on; use --snapshot=DIR to save them instead");
    }
  }
  return refused("vistaro: no such front end");
}

void show_last_screen(Display shown_on, const std::string& text) {
#if VISTARO_HAVE_WINDOW
  if (shown_on == Display::window) show_last_screen(text);
#else
  (void)shown_on;
  (void)text;
#endif
}

}  // namespace frontend
