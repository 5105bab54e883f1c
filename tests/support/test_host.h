// The hosts for tests and benchmarks that run the program or the machine in
// their own process.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pc/host.h"

namespace harness {

// Scripted keys (then the end of input), captured standard output and tones,
// and counts of what the machine asked of it.
struct TestHost : pc::Host {
  std::deque<uint8_t> keys;
  std::string output;
  std::vector<std::pair<uint16_t, uint16_t>> tones;
  uint64_t slept_ms = 0;
  int pauses = 0, refreshes = 0, key_waits = 0, mode_changes = 0;

  void mode_changed(const pc::Screen&) override { ++mode_changes; }
  void refresh(const pc::Screen&) override { ++refreshes; }
  void pause(const pc::Screen&) override { ++pauses; }
  std::optional<uint8_t> poll_key() override {
    if (keys.empty()) return std::nullopt;
    const uint8_t k = keys.front();
    keys.pop_front();
    return k;
  }
  std::optional<uint8_t> wait_key() override {
    ++key_waits;
    return poll_key();
  }
  void tone(uint16_t hz, uint16_t ms) override { tones.emplace_back(hz, ms); }
  void write_stdout(const char* bytes, size_t count) override { output.append(bytes, count); }
  void sleep_ms(uint32_t ms) override { slept_ms += ms; }
};

// A host that asks nothing and keeps nothing: no keys (every key read is the
// end of input), output dropped, no time spent sleeping. For benchmarks,
// where a recording host would grow with every run.
struct QuietHost : pc::Host {
  std::optional<uint8_t> poll_key() override { return std::nullopt; }
  std::optional<uint8_t> wait_key() override { return std::nullopt; }
  void write_stdout(const char*, size_t) override {}
  void sleep_ms(uint32_t) override {}
};

}  // namespace harness
