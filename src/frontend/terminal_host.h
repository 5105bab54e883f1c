// --display=terminal: the picture in the terminal's alternate screen, in the
// best graphics the terminal shows (kitty, iTerm2, sixel, else half blocks),
// keys read in raw mode, the terminal put back on every way out.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "frontend/front_end.h"
#include "frontend/screen_frame.h"
#include "frontend/stop_signals.h"
#include "frontend/terminal_caps.h"
#include "frontend/terminal_render.h"
#include "frontend/terminal_session.h"
#include "pc/host.h"

namespace frontend {

class TerminalHost : public pc::Host {
 public:
  // `input_fd`: where keys come from (a terminal, or anything readable);
  // `output_fd`: the terminal.
  TerminalHost(const Options& options, int input_fd, int output_fd);
  ~TerminalHost() override;

  Graphics graphics() const { return graphics_; }

  void mode_changed(const pc::Screen& adapter) override;
  void refresh(const pc::Screen& adapter) override;
  void pause(const pc::Screen& adapter) override;
  std::optional<uint8_t> poll_key() override;
  std::optional<uint8_t> wait_key() override;
  void tone(uint16_t hz, uint16_t ms) override;
  void write_stdout(const char* bytes, size_t count) override;
  void sleep_ms(uint32_t ms) override;

 private:
  // Sends what changed (everything when `force`); a blank screen only when
  // `even_blank` (at a pause: a picture may be all one colour).
  void draw(const pc::Screen& adapter, bool force, bool even_blank);
  // Reads what input is there (waiting up to `timeout_ms`) into the key queue.
  void read_input(int timeout_ms);
  void look_around(const pc::Screen* adapter);

  Options options_;
  int input_fd_;
  bool input_ended_ = false;
  StopSignals signals_{false};
  std::unique_ptr<TerminalSession> session_;
  TerminalEnvironment env_;
  TerminalAnswers answers_;
  Graphics graphics_ = Graphics::blocks_256;
  std::unique_ptr<BlockPainter> blocks_;
  Frame frame_;
  CellGrid grid_;
  uint64_t last_draw_ms_ = 0, last_input_ms_ = 0;
  std::optional<uint8_t> suspend_key_;
  bool need_full_ = true;
  const pc::Screen* adapter_ = nullptr;  // the machine's, for redraws on resize
  std::deque<uint8_t> keys_;
};

}  // namespace frontend
