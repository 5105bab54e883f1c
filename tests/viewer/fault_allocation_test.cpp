// A heap allocation refused at every point of a multi-file run: the saved
// directory, the LZW stack, each size the read buffer is tried at, the
// global and local colour tables and the DAC tables. Each ends with its stop,
// the message in its place and the state found at start-up put back.
#include <gtest/gtest.h>

#include "support/fault_scenario.h"

namespace {

using namespace fault_test;
using harness::console_events;

class AllocationRefused : public ::testing::TestWithParam<uint8_t> {
 protected:
  ThreeFiles files_;
};

void expect_out_of_memory(const harness::Outcome& o, uint8_t break_check) {
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(message_of(o), kOutOfMemory);
  EXPECT_EQ(from_last_text_mode(console_events(o)),
            concat({"mode 3", std::string("write ") + kOutOfMemory}, dos_state_restored(break_check)));
  expect_state_as_found(o, break_check);
}

void expect_normal_end(const harness::Outcome& o, uint8_t break_check) {
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(message_of(o), "");
  EXPECT_EQ(from_last_text_mode(console_events(o)), concat({"mode 3"}, dos_state_restored(break_check)));
  EXPECT_EQ(o.pauses, 3u) << "every file was shown";
  expect_state_as_found(o, break_check);
}

TEST_P(AllocationRefused, AtEveryAllocationWithTheDefaultHeap) {
  const uint8_t found = GetParam();
  const harness::Outcome clean = harness::run(files_.scenario(found, false));
  ASSERT_TRUE(clean.exited) << clean.crash;
  expect_normal_end(clean, found);
  ASSERT_EQ(clean.heap_allocations, kAllocationsDefaultHeap);
  EXPECT_EQ(clean.heap_blocks_in_use, 3u) << "the blocks held for the run: directory, stack, buffer";

  for (uint32_t n = 1; n <= kAllocationsDefaultHeap + 1; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " refused");
    harness::Scenario s = files_.scenario(found, false);
    s.config.fail_allocation_at = n;
    const harness::Outcome o = harness::run(s);
    ASSERT_TRUE(o.exited) << o.crash;
    if (n == 1) {
      // The saved directory: our own message, and nothing has been changed.
      EXPECT_EQ(o.status, 1);
      EXPECT_EQ(message_of(o), kNoSavedDirectory);
      EXPECT_EQ(console_events(o), concat(banner_writes(), {std::string("write ") + kNoSavedDirectory}))
          << "no mode switch, no change of drive, directory or Ctrl-Break checking";
      expect_state_as_found(o, found, false);
    } else if (n == 3 || n == kAllocationsDefaultHeap + 1) {
      // The read buffer's first size refused: the next size is granted.
      expect_normal_end(o, found);
    } else {
      expect_out_of_memory(o, found);
    }
  }
}

TEST_P(AllocationRefused, AtEveryAllocationWithASmallHeap) {
  const uint8_t found = GetParam();
  const harness::Outcome clean = harness::run(files_.scenario(found, true));
  ASSERT_TRUE(clean.exited) << clean.crash;
  expect_normal_end(clean, found);
  ASSERT_EQ(clean.heap_allocations, kAllocationsSmallHeap);

  for (uint32_t n = 1; n <= kAllocationsSmallHeap; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " refused");
    harness::Scenario s = files_.scenario(found, true);
    s.config.fail_allocation_at = n;
    const harness::Outcome o = harness::run(s);
    ASSERT_TRUE(o.exited) << o.crash;
    if (n == 1) {
      EXPECT_EQ(message_of(o), kNoSavedDirectory);
      EXPECT_TRUE(o.calls_of(0x21, 0x3301).empty());
    } else if (n == 2 || n > 2 + kBufferTries) {
      expect_out_of_memory(o, found);
    } else if (n < 2 + kBufferTries) {
      // A size that the heap could not have granted anyway.
      expect_normal_end(o, found);
    } else {
      // The last of the 63 sizes: no read buffer. The message comes in text
      // mode (no mode was ever set), then the DOS state is put back.
      EXPECT_EQ(o.status, 1);
      EXPECT_EQ(message_of(o), kNoFileBuffer);
      const Events events = console_events(o);
      for (const auto& e : events) EXPECT_FALSE(e.rfind("mode", 0) == 0 || e.rfind("vesa", 0) == 0) << e;
      EXPECT_EQ(harness::events_from(events, "write *** Unable"),
                concat({std::string("write ") + kNoFileBuffer}, dos_state_restored(found)));
      expect_state_as_found(o, found);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BreakCheckingFound, AllocationRefused, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? std::string("On") : std::string("Off"); });

}  // namespace
