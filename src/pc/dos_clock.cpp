/*
 * Turns microseconds after midnight into tick numbers and ticks into DOS times, on a virtual or a
 * real clock fixed at construction. In virtual mode reads and waits advance two counters together:
 * one wraps at midnight, the other keeps growing and answers now_us(). In real mode no time is
 * stored; it comes from the host, and waits go to Host.
 */
#include "pc/dos_clock.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

#include "pc/host.h"

namespace pc {

Clock::Clock(bool virtual_clock, Host& host)
    : virtual_(virtual_clock), host_(host), virtual_micros_(12ull * 3600 * 1000000) {}

dos::time Clock::time_of_tick(uint64_t tick) {
  // The modulo turns tick 1,573,040 into midnight again. Tick 18 gives 98 hundredths, so
  // 00:00:00.98.
  const uint64_t hundredths = (tick % kTicksPerDay) * 8640000 / kTicksPerDay;
  dos::time t;
  t.hour = static_cast<uint8_t>(hundredths / 360000);
  t.minute = static_cast<uint8_t>(hundredths / 6000 % 60);
  t.second = static_cast<uint8_t>(hundredths / 100 % 60);
  t.hundredths = static_cast<uint8_t>(hundredths % 100);
  return t;
}

uint64_t Clock::real_micros_of_day() const {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  tm local;
  const time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  // A leap second counts as 59, which keeps the result below one day.
  const uint64_t second_of_day =
      uint64_t(local.tm_hour) * 3600 + uint64_t(local.tm_min) * 60 + uint64_t(local.tm_sec > 59 ? 59 : local.tm_sec);
  return second_of_day * 1000000 + uint64_t(now.tv_nsec / 1000);
}

dos::time Clock::next_tick() {
  if (virtual_) {
    const uint64_t tick = tick_at(virtual_micros_) + 1;
    const uint64_t start = start_of_tick(tick);
    // Taken before the wrap below, so elapsed time keeps growing across midnight.
    virtual_elapsed_us_ += start - virtual_micros_;
    virtual_micros_ = start % kMicrosPerDay;  // the tick after the last of the day is midnight
    return time_of_tick(tick);
  }
  const uint64_t now = real_micros_of_day();
  const uint64_t tick = tick_at(now) + 1;
  const uint64_t wait_us = start_of_tick(tick) - now;
  // Rounded up: 54,001 us sleeps 55 ms, since 54 would end before the tick starts.
  host_.sleep_ms(static_cast<uint32_t>((wait_us + 999) / 1000));
  return time_of_tick(tick);
}

void Clock::wait(uint32_t ms) {
  if (virtual_) {
    virtual_micros_ = (virtual_micros_ + uint64_t{ms} * 1000) % kMicrosPerDay;
    virtual_elapsed_us_ += uint64_t{ms} * 1000;
    return;
  }
  host_.sleep_ms(ms);
}

uint64_t Clock::now_us() const {
  if (virtual_) return virtual_elapsed_us_;
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1000000 + uint64_t(now.tv_nsec / 1000);
}

void Clock::wait_us(uint64_t us) {
  if (virtual_) {
    virtual_micros_ = (virtual_micros_ + us) % kMicrosPerDay;
    virtual_elapsed_us_ += us;
    return;
  }
  // The cap keeps a very long wait from wrapping in the 32-bit cast.
  host_.sleep_ms(static_cast<uint32_t>(std::min<uint64_t>((us + 999) / 1000, UINT32_MAX)));
}

}  // namespace pc
