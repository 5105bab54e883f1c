// Ctrl-Break: which DOS calls notice a pending break, the handler and what
// its result does, DOS's default course, and the call log's order.
#include <gtest/gtest.h>

#include "pc/dos_machine.h"
#include "support/pc_dos_test_host.h"
#include "viewer/seam/dos.h"

namespace {

using dostest::config_in;
using dostest::Folder;
using dostest::TestHost;

// What the handler and the programs below did, in order.
std::string trace;
// The handler and the programs are plain function pointers and cannot capture, so they share their
// state through these globals. Zero ends the program, another value lets it go on.
int handler_result = 0;
int handler_calls = 0;
// run() does not reset this one; a test that sets it has to clear it again.
bool press_again_in_handler = false;

// Only raises the request on the current machine, so a Machine must exist. Nothing happens until a
// DOS call notices it.
void press_break() { pc::Machine::current().request_stop(); }

// Its own DOS calls leave marks as well: the H appears in the host's output, and both calls appear
// in the log.
int handler() {
  ++handler_calls;
  trace += "handler;";
  if (press_again_in_handler) press_break();
  dos::write("H", 1);  // the handler may call DOS itself
  dos::get_current_drive();
  return handler_result;
}

// Copies of what a run left, since the host and the machine are gone when run() returns.
struct Outcome {
  int status = -1;
  std::string trace, output;
  std::vector<pc::CallRecord> log;
  bool still_pending = false;
};

// Runs one program on a fresh machine, so break checking and an installed handler do not carry
// over between runs. The host is declared before the machine, which refers to it, and so outlives
// it. `result` matters only if the program installs the handler.
Outcome run(int (*program)(int, char**), int result, pc::MachineConfig config, std::deque<uint8_t> keys = {}) {
  trace.clear();
  handler_result = result;
  handler_calls = 0;
  TestHost host;
  host.keys = std::move(keys);
  pc::Machine machine(std::move(config), host);
  Outcome r;
  r.status = machine.run(program, {"TEST"});
  r.trace = trace;
  r.output = host.output;
  r.log = machine.call_log();
  r.still_pending = machine.stop_requested();
  return r;
}

// Checking on, the handler installed, a break pressed, then one DOS call.
int checked_call(int, char**) {
  dos::set_break_check(1);
  dos::set_break_handler(handler);
  // Pressed last, so that get_current_drive is the first DOS call that can notice it.
  press_break();
  trace += "before;";
  dos::get_current_drive();
  trace += "after;";
  // Not zero, so that a normal return differs from an end by Ctrl-Break.
  return 7;
}

TEST(CtrlBreak, AHandlerResultOfZeroEndsTheProgramWithStatusZero) {
  Folder f;
  const Outcome r = run(checked_call, 0, config_in(f));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.trace, "before;handler;");
  EXPECT_FALSE(r.still_pending) << "noticing takes the flag";
}

TEST(CtrlBreak, ANonZeroHandlerResultLetsTheProgramGoOn) {
  Folder f;
  const Outcome r = run(checked_call, 1, config_in(f));
  EXPECT_EQ(r.status, 7);
  EXPECT_EQ(r.trace, "before;handler;after;");
}

TEST(CtrlBreak, IsNoticedAtTheStartOfTheCallBeforeItsWork) {
  Folder f;
  auto program = [](int, char**) {
    dos::set_break_check(1);
    dos::set_break_handler(handler);
    press_break();
    dos::write("P", 1);
    return 0;
  };
  // H comes before P: the handler ran before the write did its own output.
  EXPECT_EQ(run(program, 1, config_in(f)).output, "HP");
}

TEST(CtrlBreak, WithCheckingOffOnlyConsoleOutputNoticesIt) {
  Folder f;
  auto program = [](int, char**) {
    dos::set_break_handler(handler);
    press_break();
    dos::get_current_drive();
    dos::get_break_check();
    dos::get_time(nullptr);
    dos::ffblk record{};
    dos::find_first("*.*", &record, 0);
    // Reaching this mark proves that the four calls above let the pending break pass.
    trace += "calls;";
    dos::write("P", 1);
    trace += "after;";
    return 3;
  };
  const Outcome r = run(program, 0, config_in(f));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.trace, "calls;handler;");
  // The H is the handler's. Its result of zero ends the program before the P is written.
  EXPECT_EQ(r.output, "H");
}

TEST(CtrlBreak, KeyInputNeverNoticesItAndHandsBackACarriageReturnAtOnce) {
  Folder f;
  auto program = [](int, char**) {
    dos::set_break_check(1);
    dos::set_break_handler(handler);
    press_break();
    const uint8_t first = dos::key_without_echo();
    const uint8_t second = dos::key_without_echo();
    trace += "keys " + std::to_string(first) + " " + std::to_string(second) + ";";
    // The break outlasted both key reads, and this call, with checking on, notices it.
    dos::get_current_drive();
    trace += "after;";
    return 5;
  };
  const Outcome r = run(program, 0, config_in(f), {'a', 'b'});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.trace, "keys 13 13;handler;") << "the waiting keys stay unread";
}

TEST(CtrlBreak, WithoutAHandlerDosEndsTheProgramAtOnceWithStatusZero) {
  Folder f;
  auto checking_on = [](int, char**) {
    dos::set_break_check(1);
    press_break();
    dos::get_current_drive();
    trace += "after;";
    return 9;
  };
  auto checking_off = [](int, char**) {
    press_break();
    dos::get_current_drive();
    trace += "drive;";
    dos::write("P", 1);
    trace += "after;";
    return 9;
  };
  // The result 1 has no effect here, as no handler is installed to return it.
  Outcome r = run(checking_on, 1, config_in(f));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.trace, "");
  r = run(checking_off, 1, config_in(f));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.trace, "drive;");
  EXPECT_EQ(r.output, "");
}

// The first drive call enters the handler once, although the handler presses again and then calls
// DOS twice. That second press stays pending until the drive call after "between;".
TEST(CtrlBreak, ABreakInsideTheHandlerDoesNotRecurseAndWaitsForTheNextCall) {
  Folder f;
  press_again_in_handler = true;
  auto program = [](int, char**) {
    dos::set_break_check(1);
    dos::set_break_handler(handler);
    press_break();
    dos::get_current_drive();  // the handler runs, presses again, calls DOS
    // Cleared so that the second run of the handler does not press once more.
    press_again_in_handler = false;
    trace += "between;";
    dos::get_current_drive();  // the second break
    trace += "after;";
    return 4;
  };
  const Outcome r = run(program, 1, config_in(f));
  // Cleared again in case the program ended before its own reset, which would affect later tests.
  press_again_in_handler = false;
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.trace, "handler;between;handler;after;");
}

TEST(CtrlBreak, PressedBeforeTheNthDosCallIsLoggedAfterThatCall) {
  Folder f;
  pc::MachineConfig config = config_in(f);
  config.break_at_dos_call = 3;
  auto program = [](int, char**) {
    dos::set_break_check(1);          // call 1
    dos::set_break_handler(handler);  // call 2: Set Interrupt Vector 23h
    dos::farmalloc(16);               // not a DOS call
    dos::sound(100);
    dos::nosound();
    dos::delay(1);
    dos::select_disk(2);  // call 3: the break is noticed here
    trace += "after;";
    return 0;
  };
  const Outcome r = run(program, 0, config);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.trace, "handler;");
  std::vector<std::pair<int, int>> calls;
  for (const auto& c : r.log) calls.emplace_back(c.interrupt, c.ax);
  // AX holds the function in its high byte. Select Disk is logged before interrupt 23h, though the
  // break is noticed at its start; then come the handler's write (40h) and its drive query (19h).
  // The memory, sound and delay calls neither count towards the third call nor appear.
  const std::vector<std::pair<int, int>> expected = {{0x21, 0x3301}, {0x21, 0x2523}, {0x21, 0x0E00},
                                                     {0x23, 0},      {0x21, 0x4000}, {0x21, 0x1900}};
  EXPECT_EQ(calls, expected);
  ASSERT_EQ(r.log.size(), expected.size());
  EXPECT_EQ(r.log[0].dx, 1);
  EXPECT_EQ(r.log[2].dx, 2) << "the drive of Select Disk";
  EXPECT_EQ(r.log[4].detail, "H");
}

TEST(CtrlBreak, CheckingStateIsWhatTheMachineStartsWithAndWhatWasSet) {
  Folder f;
  for (uint8_t start : {0, 1}) {
    pc::MachineConfig config = config_in(f);
    config.break_check_at_start = start;
    TestHost host;
    // Constructing the machine is enough for the dos:: calls to reach it; no program has to run.
    pc::Machine machine(config, host);
    EXPECT_EQ(dos::get_break_check(), start);
    dos::set_break_check(!start);
    EXPECT_EQ(dos::get_break_check(), !start);
    // The seam and the machine must report one and the same state.
    EXPECT_EQ(machine.dos().break_check(), !start);
  }
}

}  // namespace
