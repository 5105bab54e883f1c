#include "frontend/terminal_host.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "frontend/dos_keys.h"
#include "frontend/fd_io.h"
#include "frontend/png_memory.h"
#include "frontend/program_output.h"
#include "frontend/tmux_report.h"
#include "pc/screen.h"

namespace frontend {

namespace {
// How long the terminal may take to answer the queries. Terminals answer in
// a few milliseconds; one that answers nothing costs this once.
constexpr int kQueryTimeoutMs = 300;
// While the program draws, the terminal shows progress this often.
constexpr uint64_t kTerminalProgressIntervalMs = 300;
// Keys are looked for at most this often between pauses (the machine may
// call refresh far more often while the program draws).
constexpr uint64_t kInputIntervalMs = 10;
constexpr uint32_t kKittyImageId = 0x56495354;  // "VIST"
}  // namespace

TerminalHost::TerminalHost(const Options& options, int input_fd, int output_fd)
    : options_(options), input_fd_(input_fd) {
  session_ = std::make_unique<TerminalSession>(input_fd, output_fd);
  env_ = environment_from_process();
  if (session_->raw()) {
    const std::string bytes = session_->query(capability_queries(env_), kQueryTimeoutMs, answers_complete);
    answers_ = parse_answers(bytes);
    if (answers_.has_sixel()) {
      const TerminalAnswers more = parse_answers(session_->query(sixel_queries(), kQueryTimeoutMs, answers_complete));
      answers_.sixel_w = more.sixel_w;
      answers_.sixel_h = more.sixel_h;
    }
  }
  // tmux answers neither the cursor's query nor the colour's read-back, but
  // tells its user both.
  if (env_.tmux) {
    if (const auto report = ask_tmux(kQueryTimeoutMs)) {
      if (!answers_.cursor_visible) answers_.cursor_visible = report->cursor_visible;
      if (report->rgb) answers_.truecolor = true;
    }
  }
  graphics_ = choose_graphics(env_, answers_);
  session_->remember_modes(answers_.cursor_visible, answers_.autowrap);
  if (graphics_ == Graphics::kitty) session_->set_leave_extra(kitty_delete(kKittyImageId));
  if (graphics_ == Graphics::blocks_truecolor || graphics_ == Graphics::blocks_256)
    blocks_ = std::make_unique<BlockPainter>(graphics_ == Graphics::blocks_truecolor);
  grid_ = cell_grid(session_->size(), answers_);
  suspend_key_ = session_->suspend_key();
}

TerminalHost::~TerminalHost() { session_.reset(); }

void TerminalHost::look_around(const pc::Screen* adapter) {
  signals_.forward(stop());
  if (session_->take_redraw()) {
    grid_ = cell_grid(session_->size(), answers_);
    need_full_ = true;
    if (adapter != nullptr) draw(*adapter, true, true);
  }
}

void TerminalHost::mode_changed(const pc::Screen& adapter) {
  adapter_ = &adapter;
  signals_.forward(stop());
  if (!adapter.graphics()) {
    session_->leave_picture();
    frame_ = Frame{};
    if (blocks_) blocks_->forget();
    return;
  }
  // The screen is cleared; the picture follows once something is drawn
  // (a mode set's blank screen is not sent as an image of its own).
  session_->enter_picture();
  need_full_ = true;
}

void TerminalHost::refresh(const pc::Screen& adapter) {
  adapter_ = &adapter;
  look_around(&adapter);
  const uint64_t now = now_ms();
  if (now - last_input_ms_ >= kInputIntervalMs) {
    last_input_ms_ = now;
    read_input(0);
  }
  if (now - last_draw_ms_ >= kTerminalProgressIntervalMs) draw(adapter, false, false);
}

void TerminalHost::pause(const pc::Screen& adapter) {
  adapter_ = &adapter;
  look_around(&adapter);
  draw(adapter, false, true);
}

namespace {
// Nothing drawn yet: every pixel the same.
bool blank(const Frame& frame) {
  const auto& p = frame.pixels;
  return p.empty() || std::all_of(p.begin(), p.end(), [&](uint8_t v) { return v == p[0]; });
}
}  // namespace

void TerminalHost::draw(const pc::Screen& adapter, bool force, bool even_blank) {
  if (!session_->in_picture()) return;
  last_draw_ms_ = now_ms();
  const bool changed = capture(adapter, &frame_);
  if (frame_.empty() || (!changed && !force && !need_full_)) return;
  if (!even_blank && blank(frame_)) {
    need_full_ = need_full_ || changed;  // what is shown is no longer the frame
    return;
  }
  const bool full = need_full_;
  need_full_ = false;
  // Between drawings the cursor waits in the top corner: where it shows
  // (its state unknown) it is out of the way there, and xterm, made smaller
  // while the cursor of the alternate screen is low, scrolls the normal
  // screen's text away with it.
  const std::string park = "\x1b[H";
  if (blocks_) {
    session_->write(blocks_->paint(frame_, options_.square_pixels, grid_, full) + park);
    return;
  }
  const PixelSize limit = graphics_ == Graphics::sixel ? sixel_limit(answers_) : PixelSize{};
  const ImagePlacement place = place_image(frame_, options_.square_pixels, grid_, limit.w, limit.h);
  if (place.cols <= 0 || place.rows <= 0) return;
  std::string out;
  if (full) {
    if (graphics_ == Graphics::kitty) out += kitty_delete(kKittyImageId);
    out += "\x1b[0m\x1b[2J";
  }
  out += cursor_to(place.col, place.row);
  session_->write(out);
  std::string image;
  switch (graphics_) {
    case Graphics::kitty: image = kitty_image(encode_png(frame_), place.cols, place.rows, kKittyImageId); break;
    case Graphics::iterm: image = iterm_image(encode_png(frame_), place.cols, place.rows); break;
    default: image = sixel_image(frame_, place.px_w, place.px_h); break;
  }
  if (!session_->write_image(image)) need_full_ = true;
  session_->write(park);
}

void TerminalHost::read_input(int timeout_ms) {
  if (input_ended_) return;
  switch (wait_readable(input_fd_, signals_.wake_fd(), timeout_ms)) {
    case Ready::timeout:
    case Ready::woken: return;
    case Ready::closed: input_ended_ = true; return;
    case Ready::data: break;
  }
  uint8_t buffer[256];
  const ssize_t n = read(input_fd_, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    input_ended_ = true;
    return;
  }
  for (ssize_t i = 0; i < n; ++i) {
    const uint8_t byte = buffer[i];
    if (byte == 3) {
      stop().request();  // Ctrl-C in raw mode
      continue;
    }
    if (suspend_key_ && byte == *suspend_key_) {
      session_->suspend();  // Ctrl-Z: as in any program of the terminal
      continue;
    }
    keys_.push_back(dos_key_of_byte(byte));
  }
}

std::optional<uint8_t> TerminalHost::poll_key() {
  look_around(adapter_);
  if (keys_.empty()) read_input(0);
  if (keys_.empty()) return std::nullopt;
  const uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

std::optional<uint8_t> TerminalHost::wait_key() {
  for (;;) {
    look_around(adapter_);
    if (stop().requested()) return std::nullopt;
    if (!keys_.empty()) {
      const uint8_t key = keys_.front();
      keys_.pop_front();
      return key;
    }
    if (input_ended_) return std::nullopt;
    read_input(-1);
  }
}

void TerminalHost::tone(uint16_t hz, uint16_t ms) {
  // The terminal's own beep stands in for the speaker.
  if (hz != 0 && ms != 0) session_->write("\a");
}

void TerminalHost::write_stdout(const char* bytes, size_t count) {
  signals_.forward(stop());
  write_program_output(1, bytes, count);
}

void TerminalHost::sleep_ms(uint32_t ms) {
  const uint64_t deadline = now_ms() + ms;
  for (uint64_t now = now_ms(); now < deadline; now = now_ms()) {
    if (signals_.forward(stop())) return;
    look_around(adapter_);
    if (wait_readable(-1, signals_.wake_fd(), int(deadline - now)) == Ready::woken && signals_.forward(stop())) return;
  }
}

}  // namespace frontend
