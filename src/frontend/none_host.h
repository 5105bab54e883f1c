// --display=none: nothing is shown. Keys come from standard input byte by
// byte (a line feed counts as Enter), standard output is passed through as
// the program writes it (control characters but its own escaped: see
// program_output.h), and the speaker is silent.
#pragma once

#include <cstdint>
#include <optional>

#include "frontend/stop_signals.h"
#include "pc/host.h"

namespace frontend {

class NoneHost : public pc::Host {
 public:
  // `input_fd` and `output_fd`: standard input and output unless a test says.
  explicit NoneHost(int input_fd = 0, int output_fd = 1);

  void refresh(const pc::Screen& adapter) override;
  void pause(const pc::Screen& adapter) override;
  std::optional<uint8_t> poll_key() override;
  std::optional<uint8_t> wait_key() override;
  void write_stdout(const char* bytes, size_t count) override;
  void sleep_ms(uint32_t ms) override;

 private:
  // One byte from the input, waiting up to `timeout_ms` (-1: no limit).
  std::optional<uint8_t> read_key(int timeout_ms);

  int input_fd_;
  int output_fd_;
  bool input_ended_ = false;
  StopSignals signals_{true};
};

}  // namespace frontend
