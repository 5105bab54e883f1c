// The terminal while the picture is shown: keys in raw mode (no echo, no
// line editing, Ctrl-C as byte 3), the alternate screen with the cursor
// hidden and autowrap off, and everything put back on every way out: the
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

#include "frontend/terminal_render.h"

namespace frontend {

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

  // The modes to put back (what the terminal said, else the usual defaults).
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
  CellGrid size(int cell_w_hint, int cell_h_hint) const;
  // True once after SIGWINCH, or after the terminal was taken back from a stop.
  bool take_redraw();

 private:
  int input_fd_, output_fd_;
};

}  // namespace frontend
