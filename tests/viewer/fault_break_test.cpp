// Ctrl-Break pressed before every DOS call of a multi-file run with several
// images (the smallest read buffer, so that refills come in the middle of a
// picture), and of a rolling demo: once the program's handler is installed,
// DOS notices the break at the next call that checks for it, and the user
// break stop follows: text mode, its message, then Ctrl-Break checking, drive
// and directory as found, status 0.
#include <gtest/gtest.h>

#include "support/fault_scenario.h"

namespace {

using namespace fault_test;
using harness::console_events;

class BreakPressed : public ::testing::TestWithParam<uint8_t> {
 protected:
  ThreeFiles files_;
};

// 1-based number of the first DOS call with this AX, among the DOS calls.
size_t dos_call_number(const harness::Outcome& o, uint16_t ax, bool last = false) {
  size_t number = 0, found = 0;
  for (const auto& c : o.calls) {
    if (c.interrupt != 0x21) continue;
    ++number;
    if (c.ax == ax) {
      found = number;
      if (!last) break;
    }
  }
  return found;
}

// The outcome with its call log cut at the break that DOS noticed (the
// interrupt 23h record), as `before` and `after`; false when none was noticed.
bool split_at_break(const harness::Outcome& o, harness::Outcome* before, harness::Outcome* after) {
  for (size_t i = 0; i < o.calls.size(); ++i) {
    if (o.calls[i].interrupt != 0x23) continue;
    before->calls.assign(o.calls.begin(), o.calls.begin() + static_cast<std::ptrdiff_t>(i));
    after->calls.assign(o.calls.begin() + static_cast<std::ptrdiff_t>(i) + 1, o.calls.end());
    return true;
  }
  return false;
}

// The DOS calls that did their work before the break: the call that noticed
// it (the last one logged before the interrupt 23h record) did not.
std::vector<pc::CallRecord> calls_done(const harness::Outcome& before_break) {
  std::vector<pc::CallRecord> done = before_break.calls;
  while (!done.empty() && done.back().interrupt != 0x21) done.pop_back();
  if (!done.empty()) done.pop_back();
  return done;
}

bool done_call(const harness::Outcome& before_break, uint16_t ax, const std::string& detail = "") {
  for (const auto& c : calls_done(before_break))
    if (c.interrupt == 0x21 && c.ax == ax && (detail.empty() || c.detail == detail)) return true;
  return false;
}

// The handler is in place once its installing call has done its work.
bool handler_installed(const harness::Outcome& before_break) { return done_call(before_break, 0x2523); }

// Whether the filespec's directory on D: was entered before the break.
bool entered_pics(const harness::Outcome& before_break) { return done_call(before_break, 0x3B00, "\\PICS"); }

// What must hold after a Ctrl-Break at any point. Returns whether the
// program's handler took it.
bool expect_break_outcome(const harness::Outcome& o, uint8_t found) {
  EXPECT_EQ(o.status, 0);
  harness::Outcome before, after;
  if (!split_at_break(o, &before, &after)) {
    EXPECT_EQ(message_of(o), "") << "a break that nobody noticed leaves a normal end";
    expect_state_as_found(o, found);
    return false;
  }
  if (!handler_installed(before)) {
    // Before the handler is installed, DOS's own handler ends the program
    // where it is: no message; the banner may be cut short.
    EXPECT_EQ((std::string(kBanner) + kVesaDetected).compare(0, o.output.size(), o.output), 0) << o.output;
    expect_state_as_found(o, found, entered_pics(before));
    return false;
  }
  EXPECT_EQ(message_of(o), kUserBreak);
  EXPECT_EQ(console_events(after), concat({"mode 3", std::string("write ") + kUserBreak}, dos_state_restored(found)));
  expect_state_as_found(o, found, entered_pics(before));
  return true;
}

TEST_P(BreakPressed, BeforeEveryDosCallOfAMultiFileRun) {
  const uint8_t found = GetParam();
  const harness::Outcome clean = harness::run(files_.scenario(found, true));
  ASSERT_TRUE(clean.exited) << clean.crash;
  ASSERT_EQ(clean.status, 0);
  const size_t calls = clean.calls_of(0x21).size();
  const size_t handler = dos_call_number(clean, 0x2523);
  const size_t final_restore = dos_call_number(clean, 0x3300 | 0x01, true);
  ASSERT_GT(handler, 0u);
  ASSERT_GT(final_restore, handler);
  ASSERT_GE(clean.calls_of(0x21, 0x3F00).size(), 5u) << "refills in the middle of a picture";

  for (uint32_t n = 1; n <= calls + 1; ++n) {
    SCOPED_TRACE("Ctrl-Break before DOS call " + std::to_string(n) + " of " + std::to_string(calls));
    harness::Scenario s = files_.scenario(found, true);
    s.config.break_at_dos_call = n;
    const harness::Outcome o = harness::run(s);
    ASSERT_TRUE(o.exited) << o.crash;
    const bool user_break = expect_break_outcome(o, found);
    // From the call after the handler's installation to the key read before
    // the final restore, some later call checks and notices the break.
    if (n > handler && n < final_restore) {
      EXPECT_TRUE(user_break);
    }
  }
}

TEST_P(BreakPressed, BeforeEveryDosCallOfTheFirstRollingRound) {
  const uint8_t found = GetParam();
  // One file (two images, a global and a local table): a round is the
  // picture, the ten-second pause and the new search that starts the next.
  const harness::Scenario rolling = files_.scenario(found, true, true, "D:\\PICS\\A.GIF");
  // A rolling demo ends only by a break. One deep in a later round (each
  // Get Time of a ten-second pause is a pause of its own) tells how many DOS
  // calls the first round takes: those before the second opening of A.GIF.
  size_t round_calls = 0;
  {
    harness::Scenario probe = rolling;
    probe.break_at_pause = 1000;
    const harness::Outcome o = harness::run(probe);
    ASSERT_TRUE(o.exited) << o.crash;
    ASSERT_TRUE(expect_break_outcome(o, found));
    size_t opens = 0, number = 0;
    for (const auto& c : o.calls) {
      if (c.interrupt != 0x21) continue;
      ++number;
      if (c.ax == 0x3D00 && ++opens == 2) break;
    }
    ASSERT_EQ(opens, 2u) << "the break came after the first round";
    round_calls = number;
  }

  for (uint32_t n = 1; n <= round_calls; ++n) {
    SCOPED_TRACE("Ctrl-Break before DOS call " + std::to_string(n) + " of the rolling demo");
    harness::Scenario s = rolling;
    s.config.break_at_dos_call = n;
    const harness::Outcome o = harness::run(s);
    ASSERT_TRUE(o.exited) << o.crash;
    const size_t handler = dos_call_number(o, 0x2523);
    const bool user_break = expect_break_outcome(o, found);
    if (handler > 0 && n > handler) {
      EXPECT_TRUE(user_break) << "after its start the demo ends by the user break";
    }
  }
}

// Where the host holds an early stop until the program's handler is in
// place (its signals), a break pressed before any call up to the handler's
// installation is the program's user break too, after the whole banner.
TEST_P(BreakPressed, HeldUntilTheHandlerIsInPlaceBeforeEveryEarlyDosCall) {
  const uint8_t found = GetParam();
  const harness::Outcome clean = harness::run(files_.scenario(found, true));
  ASSERT_TRUE(clean.exited) << clean.crash;
  const size_t handler = dos_call_number(clean, 0x2523);
  ASSERT_GT(handler, 3u) << "the banner's writes come first";
  for (uint32_t n = 1; n <= handler; ++n) {
    SCOPED_TRACE("Ctrl-Break before DOS call " + std::to_string(n));
    harness::Scenario s = files_.scenario(found, true);
    s.config.break_at_dos_call = n;
    s.config.stops_wait_for_break_handler = true;
    const harness::Outcome o = harness::run(s);
    ASSERT_TRUE(o.exited) << o.crash;
    EXPECT_TRUE(expect_break_outcome(o, found));
    EXPECT_EQ(o.output.compare(0, std::string(kBanner).size(), kBanner), 0) << o.output;
  }
}

INSTANTIATE_TEST_SUITE_P(BreakCheckingFound, BreakPressed, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? std::string("On") : std::string("Off"); });

}  // namespace
