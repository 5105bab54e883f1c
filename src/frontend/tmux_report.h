// What tmux says of the pane a program runs in: tmux answers few of a
// terminal's queries itself (not the cursor's state, not a read-back of a
// 24-bit colour), but tells its own user both: the pane's cursor flag, and
// the features of the terminal that the client runs in (RGB when it shows
// 24-bit colour, which tmux then passes on).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace frontend {

struct TmuxReport {
  std::optional<bool> cursor_visible;
  bool rgb = false;
};

// The format asked of `tmux display-message -p`, and what its one line says.
extern const char kTmuxReportFormat[];
TmuxReport parse_tmux_report(std::string_view line);

// Asks the tmux of $TMUX about the pane $TMUX_PANE, waiting at most
// `timeout_ms` for the answer; nothing when tmux is not there or says nothing.
std::optional<TmuxReport> ask_tmux(int timeout_ms);

}  // namespace frontend
