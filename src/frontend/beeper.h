// The PC speaker through SDL audio: a square wave of the tone's pitch and
// length. Without an audio device the beep is silently skipped.
#pragma once

#include <cstdint>
#include <vector>

namespace frontend {

// Samples of a square wave, `hz` for `ms` milliseconds at `rate` samples per
// second, signed 16-bit at +/-`amplitude`.
std::vector<int16_t> square_wave(uint32_t hz, uint32_t ms, uint32_t rate, int16_t amplitude);

class Beeper {
 public:
  Beeper();   // opens the default output device, if there is one
  ~Beeper();  // lets a beep that is still playing finish first
  Beeper(const Beeper&) = delete;
  Beeper& operator=(const Beeper&) = delete;

  void beep(uint16_t hz, uint16_t ms);

  static constexpr uint32_t kRate = 48000;

 private:
  uint32_t device_ = 0;
  bool subsystem_ = false;
};

}  // namespace frontend
