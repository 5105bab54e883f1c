// An emulated PC in the test's own process, for the video tests that call the
// program's functions directly: the program's state at its start values, a
// host that keeps standard output, and helpers over the call log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/adapter.h"
#include "pc/card.h"
#include "pc/machine.h"
#include "support/machine_setups.h"
#include "support/test_host.h"
#include "viewer/driver/driver.h"

namespace video_test {

class TestMachine {
 public:
  explicit TestMachine(pc::Card card = pc::default_vesa_card())
      : machine_(test_setups::logging_config(std::move(card)), host_) {
    reset_program_state();
  }
  ~TestMachine() { reset_program_state(); }

  pc::Machine& machine() { return machine_; }
  pc::Adapter& adapter() { return machine_.adapter(); }
  const std::string& output() const { return host_.output; }

  // The video BIOS calls logged so far, all or those with the given AX.
  std::vector<pc::CallRecord> bios_calls() const {
    std::vector<pc::CallRecord> calls;
    for (const auto& call : machine_.call_log())
      if (call.interrupt == 0x10) calls.push_back(call);
    return calls;
  }
  std::vector<pc::CallRecord> bios_calls(uint16_t ax) const {
    std::vector<pc::CallRecord> calls;
    for (const auto& call : bios_calls())
      if (call.ax == ax) calls.push_back(call);
    return calls;
  }
  size_t log_size() const { return machine_.call_log().size(); }

 private:
  harness::TestHost host_;
  pc::Machine machine_;
};

// A 256-colour packed-pixel mode record written out field by field, window A
// read/write at `segment`, for cards a test makes up.
inline pc::VbeRecord packed(uint16_t width, uint16_t height, uint16_t bytes_per_line, uint16_t window_kb,
                            uint16_t granularity_kb, uint16_t segment = 0xA000) {
  pc::VbeRecord r{};
  auto word = [&r](size_t at, uint16_t v) {
    r[at] = static_cast<uint8_t>(v);
    r[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  word(0, 0x1B);
  r[2] = 0x07;
  word(4, granularity_kb);
  word(6, window_kb);
  word(8, segment);
  word(16, bytes_per_line);
  word(18, width);
  word(20, height);
  r[24] = 1;
  r[25] = 8;
  r[26] = 1;
  r[27] = 4;
  return r;
}

}  // namespace video_test
