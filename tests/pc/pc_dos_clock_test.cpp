// Get Time on the machine's clock (18.2 ticks per second, 1,573,040 a day),
// the delay, and the speaker's tones measured on that clock.
#include <gtest/gtest.h>

#include "pc/dos_clock.h"
#include "support/pc_dos_test_host.h"
#include "viewer/seam/dos.h"

namespace {

using dostest::config_in;
using dostest::Folder;
using dostest::TestHost;
using pc::Clock;

// Fixed-width text lets a test compare all four fields at once and print a readable time when it
// fails.
std::string text(const dos::time& t) {
  char s[32];
  std::snprintf(s, sizeof s, "%02d:%02d:%02d.%02d", t.hour, t.minute, t.second, t.hundredths);
  return s;
}

TEST(ClockTicks, GiveTheTimeOfDayToTheHundredth) {
  // A tick is 86,400 s / 1,573,040 = 54.925 ms; the time is rounded down.
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "00:00:00.00"},       {1, "00:00:00.05"},  // 5.49 hundredths
      {18, "00:00:00.98"},                           // 98.87
      {19, "00:00:01.04"},                           // 104.36
      {65543, "00:59:59.98"},                        // 359,998.17: the hour falls inside this tick
      {65544, "01:00:00.03"},                        // 360,003.66
      {786520, "12:00:00.00"},                       // half the day exactly
      {1573039, "23:59:59.94"},                      // the last tick of the day: 8,639,994.5
      {1573040, "00:00:00.00"},                      // midnight again
  };
  // The hundredths are tick x 8,640,000 / 1,573,040, rounded down: tick 19 gives 104.36, so 1
  // second and 4 hundredths. A tick count of a full day starts again at zero.
  for (const auto& [tick, expected] : cases) EXPECT_EQ(text(Clock::time_of_tick(tick)), expected) << tick;
}

TEST(VirtualClock, StartsAtNoonAndEachGetTimeMovesOneTick) {
  Folder f;
  TestHost host;
  pc::Machine machine(config_in(f), host);
  dos::time t{};
  dos::get_time(&t);
  // Noon is tick 786,520, and Get Time moves on before it answers, so the first reading is already
  // tick 786,521.
  EXPECT_EQ(text(t), "12:00:00.05");
  dos::get_time(&t);
  EXPECT_EQ(text(t), "12:00:00.10");  // tick 786,522: 4,320,010.98 hundredths
  EXPECT_EQ(host.slept_ms, 0u) << "the virtual clock never sleeps";
  EXPECT_EQ(host.pauses, 2) << "each Get Time is a pause the host may show";
}

TEST(VirtualClock, DelayMovesItOnAndMidnightWrapsToZero) {
  Folder f;
  TestHost host;
  pc::Machine machine(config_in(f), host);
  // 12:00:00 + 43,199.9 s = 23:59:59.90, inside tick 1,573,038.
  for (int i = 0; i < 659; ++i) dos::delay(65535);
  // 659 x 65,535 ms are 43,187,565 ms; these 12,335 bring the sum to 43,199,900.
  dos::delay(12335);
  dos::time t{};
  dos::get_time(&t);
  // Get Time steps from tick 1,573,038 to 1,573,039, the last of the day; the next two readings
  // are ticks 0 and 1.
  EXPECT_EQ(text(t), "23:59:59.94");
  dos::get_time(&t);
  EXPECT_EQ(text(t), "00:00:00.00");
  dos::get_time(&t);
  EXPECT_EQ(text(t), "00:00:00.05");
}

// A tone is reported when it stops, as frequency and milliseconds. The 17 ms are less than one
// tick of 54.9 ms, so the clock must keep time more finely than in whole ticks.
TEST(VirtualClock, ToneLastsWhatTheDelayBetweenSoundAndNosoundTook) {
  Folder f;
  TestHost host;
  pc::Machine machine(config_in(f), host);
  dos::nosound();
  EXPECT_TRUE(host.tones.empty()) << "nothing was sounding";
  dos::sound(2200);
  dos::delay(17);
  dos::nosound();
  // With the tone already ended, a second nosound must not report it again.
  dos::nosound();
  const std::vector<std::pair<uint16_t, uint16_t>> expected = {{2200, 17}};
  EXPECT_EQ(host.tones, expected);
}

TEST(RealClock, GetTimeSleepsToTheNextTickAndDelaySleepsItsTime) {
  Folder f;
  TestHost host;
  pc::MachineConfig config = config_in(f);
  config.virtual_clock = false;
  pc::Machine machine(config, host);
  dos::time t{};
  dos::get_time(&t);
  EXPECT_GE(host.slept_ms, 1u);
  // The next tick is at most 54.925 ms away, 55 in whole milliseconds. The time itself depends on
  // when the test runs, so only its ranges are checked.
  EXPECT_LE(host.slept_ms, 55u);
  EXPECT_LT(t.hour, 24);
  EXPECT_LT(t.hundredths, 100);
  // Reset so that only the delay's own sleep is counted below.
  host.slept_ms = 0;
  dos::delay(17);
  EXPECT_EQ(host.slept_ms, 17u);
}

}  // namespace
