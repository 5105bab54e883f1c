// A DOS read that fails at every read of a multi-file run (the smallest read
// buffer, so that a file takes several reads and a read can fail in the
// middle of a picture): the end-of-file stop, the console put back before
// its message, status 1.
#include <gtest/gtest.h>

#include "support/fault_scenario.h"

namespace {

using namespace fault_test;
using harness::console_events;

class ReadFails : public ::testing::TestWithParam<uint8_t> {
 protected:
  ThreeFiles files_;
};

TEST_P(ReadFails, AtEveryReadEndsWithTheEndOfFileStop) {
  const uint8_t found = GetParam();
  const harness::Outcome clean = harness::run(files_.scenario(found, true));
  ASSERT_TRUE(clean.exited) << clean.crash;
  ASSERT_EQ(clean.status, 0);
  const size_t reads = clean.calls_of(0x21, 0x3F00).size();
  // A.GIF and B.GIF need one read each; C.GIF (4,928 bytes) at least three
  // through the 1,792-byte buffer.
  ASSERT_GE(reads, 5u);

  for (uint32_t n = 1; n <= reads; ++n) {
    SCOPED_TRACE("read " + std::to_string(n) + " fails");
    harness::Scenario s = files_.scenario(found, true);
    s.config.fail_read_at = n;
    const harness::Outcome o = harness::run(s);
    ASSERT_TRUE(o.exited) << o.crash;
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(message_of(o), kEndOfFile);
    EXPECT_EQ(from_last_text_mode(console_events(o)),
              concat(concat({"mode 3"}, dos_state_restored(found)), {std::string("write ") + kEndOfFile}));
    expect_state_as_found(o, found);
    EXPECT_EQ(o.calls_of(0x21, 0x3F00).size(), n) << "nothing is read after the failed read";
  }
}

INSTANTIATE_TEST_SUITE_P(BreakCheckingFound, ReadFails, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? std::string("On") : std::string("Off"); });

}  // namespace
