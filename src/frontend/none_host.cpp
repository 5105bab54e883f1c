/*
 * Runs a program without a display, reading keys a byte at a time and passing output on. poll_key
 * and wait_key share read_key; it and sleep_ms wait on the signal wake descriptor too, so that a
 * signal reaches the stop channel during a wait. Once the input has ended, key requests return
 * nothing at once.
 */
#include "frontend/none_host.h"

#include <unistd.h>

#include <cerrno>

#include "frontend/dos_keys.h"
#include "frontend/fd_io.h"
#include "frontend/program_output.h"

namespace frontend {

NoneHost::NoneHost(int input_fd, int output_fd) : input_fd_(input_fd), output_fd_(output_fd) {}

void NoneHost::refresh(const pc::Screen&) { signals_.forward(stop()); }
void NoneHost::pause(const pc::Screen&) { signals_.forward(stop()); }

std::optional<uint8_t> NoneHost::read_key(int timeout_ms) {
  const uint64_t deadline = timeout_ms < 0 ? 0 : now_ms() + static_cast<uint64_t>(timeout_ms);
  while (!input_ended_) {
    signals_.forward(stop());
    if (stop().requested()) return std::nullopt;
    int wait = -1;
    if (timeout_ms >= 0) {
      const uint64_t now = now_ms();
      // A wake or an interrupted read comes back round the loop, so only the remaining time is
      // waited for: of 50 ms with 20 gone, 30.
      wait = now >= deadline ? 0 : static_cast<int>(deadline - now);
    }
    switch (wait_readable(input_fd_, signals_.wake_fd(), wait)) {
      case Ready::timeout: return std::nullopt;
      case Ready::woken: continue;
      case Ready::closed: input_ended_ = true; return std::nullopt;
      case Ready::data: break;
    }
    uint8_t byte = 0;
    const ssize_t n = read(input_fd_, &byte, 1);
    if (n == 1) return dos_key_of_byte(byte);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    input_ended_ = true;  // end of input, or a descriptor that cannot be read
  }
  return std::nullopt;
}

std::optional<uint8_t> NoneHost::poll_key() { return read_key(0); }
std::optional<uint8_t> NoneHost::wait_key() { return read_key(-1); }

void NoneHost::write_stdout(const char* bytes, size_t count) {
  signals_.forward(stop());
  write_program_output(output_fd_, bytes, count);
}

void NoneHost::sleep_ms(uint32_t ms) {
  // A signal ends the sleep early so that the stop is noticed at once.
  const uint64_t deadline = now_ms() + ms;
  for (uint64_t now = now_ms(); now < deadline; now = now_ms()) {
    if (signals_.forward(stop())) return;
    // No input descriptor is given here, so keys that arrive during the sleep stay unread for the
    // next key call.
    if (wait_readable(-1, signals_.wake_fd(), static_cast<int>(deadline - now)) == Ready::woken) {
      if (signals_.forward(stop())) return;
    }
  }
}

}  // namespace frontend
