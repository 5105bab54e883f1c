// The terminal while the picture is shown: keys in raw mode (no echo, no
// line editing, Ctrl-C as byte 3), the alternate screen with the cursor
// hidden and autowrap off (where the terminal tells how it was), and
// everything put back on every way out: the
// normal end, a stop, SIGHUP, a crash signal (restore, then the signal goes
// on to its old handler), and Ctrl-Z / SIGTSTP (restore, stop, and on
// continuing take the terminal again). An image sequence cut off by any of
// these is cancelled first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frontend/terminal_caps.h"

namespace frontend {

// What taking the terminal for the picture sends: the alternate screen,
// cleared, with the cursor hidden (always: a terminal that tells nothing of
// it would otherwise show it over the picture) and autowrap off where asked.
std::string enter_sequence(bool autowrap_off);
// What leaving sends: the normal screen, then the cursor as the terminal said
// it was, or shown when it did not say (as a terminal starts and as shells
// expect it), and autowrap as it was; autowrap not known is not touched
// (`extra` goes first, e.g. deleting a kitty image).
std::string leave_sequence(std::optional<bool> cursor_visible, std::optional<bool> autowrap, const std::string& extra);

class TerminalSession {
 public:
  // `input_fd` is the terminal that keys and answers come from (raw mode is
  // set on it when it is a terminal); `output_fd` is where drawing goes.
  TerminalSession(int input_fd, int output_fd);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool raw() const;  // the input is a terminal in raw mode

  // Sends `queries` and collects the answers until `done` or `timeout_ms`.
  std::string query(const std::string& queries, int timeout_ms, bool (*done)(std::string_view));

  // The modes as the terminal said they are. The picture hides the cursor
  // and turns autowrap off, and leaving puts back what was said (the cursor
  // shown where nothing was said); autowrap that the terminal did not tell
  // of is left as it is, neither changed nor "restored".
  void remember_modes(std::optional<bool> cursor_visible, std::optional<bool> autowrap);
  // Extra output for leaving the picture (e.g. deleting a kitty image).
  void set_leave_extra(const std::string& bytes);

  void enter_picture();
  void leave_picture();
  bool in_picture() const;

  // Plain output (the program's, or block graphics).
  void write(std::string_view bytes);
  // An image sequence: cancelled if a signal cuts it off. False when it was
  // cut off (the picture needs drawing again).
  bool write_image(std::string_view bytes);

  // The terminal's size in cells and, where it says, in pixels.
  WindowSize size() const;
  // The byte that suspends a program in this terminal (usually Ctrl-Z), or
  // nothing where the terminal's settings had no such key.
  std::optional<uint8_t> suspend_key() const;
  // Stops the program as that key would (the SIGTSTP path puts the terminal
  // back, and takes it again on continuing), where a shell's job control can
  // continue it; elsewhere the key does nothing. True when it stopped.
  bool suspend();
  // True once after SIGWINCH, or after the terminal was taken back from a stop.
  bool take_redraw();

 private:
  int input_fd_, output_fd_;
};

}  // namespace frontend
