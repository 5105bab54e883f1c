// The machine's clock: the BIOS time of day in ticks of 1/18.2 s, as DOS
// Get Time reports it. Real: the host's local time of day, and each Get Time
// sleeps to the next tick instead of letting the program spin. Virtual: time
// starts at 12:00:00.00 and moves only when the program reads it (one tick
// per Get Time) or waits (delay).
#pragma once

#include <cstdint>

#include "viewer/seam/dos.h"

namespace pc {

class Host;

class Clock {
 public:
  // The BIOS counts 1,573,040 ticks per day (1,193,180 Hz / 65,536).
  static constexpr uint64_t kTicksPerDay = 0x1800B0;
  static constexpr uint64_t kMicrosPerDay = 86400ull * 1000000;

  Clock(bool virtual_clock, Host& host);

  // Get Time: on to the start of the next tick (sleeping on the real clock),
  // and the time of day at that tick.
  dos::time next_tick();
  // delay(ms): the virtual clock moves on, the real clock sleeps.
  void wait(uint32_t ms);
  // Milliseconds on the machine's clock, for measuring a tone.
  uint64_t now_ms() const { return now_us() / 1000; }
  // Microseconds on the machine's clock (from an arbitrary start), and a
  // wait of `us` on it: the virtual clock moves on, the real one sleeps
  // (in whole milliseconds, rounded up).
  uint64_t now_us() const;
  void wait_us(uint64_t us);

  // The time of day of tick `tick` (0 = midnight) to 1/100 s.
  static dos::time time_of_tick(uint64_t tick);
  // The tick that is running at `micros` after midnight.
  static uint64_t tick_at(uint64_t micros) { return micros * kTicksPerDay / kMicrosPerDay; }
  // Microseconds after midnight at which tick `tick` starts (rounded up).
  static uint64_t start_of_tick(uint64_t tick) { return (tick * kMicrosPerDay + kTicksPerDay - 1) / kTicksPerDay; }

 private:
  uint64_t real_micros_of_day() const;

  bool virtual_;
  Host& host_;
  uint64_t virtual_micros_;          // of the day, below kMicrosPerDay
  uint64_t virtual_elapsed_us_ = 0;  // since the start, for tones
};

}  // namespace pc
