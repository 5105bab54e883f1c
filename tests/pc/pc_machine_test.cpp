// The machine as a whole: built and torn down many times in one process,
// standard output byte for byte, pauses, and the log of DOS calls.
#include <gtest/gtest.h>

#include "pc/dos_machine.h"
#include "pc/memory.h"
#include "support/pc_dos_test_host.h"
#include "viewer/seam/dos.h"

namespace {

using dostest::config_in;
using dostest::Folder;
using dostest::TestHost;

// Runs small programs and direct dos:: calls on a machine set over a temporary folder and a
// scripted host, then compares the exit status, the captured output and the call log. The dos::
// functions take no machine argument, so each test constructs its machine before the first such
// call. Folder and host are declared ahead of the machine and therefore outlive it.
TEST(Machine, IsBuiltAndTornDownManyTimesWithFreshMemoryEachTime) {
  Folder f;
  f.write("A.GIF", "abc");
  for (int i = 0; i < 50; ++i) {
    TestHost host;
    pc::Machine machine(config_in(f), host);
    // From the second round on, this byte was set to 0x5A by the round before, so a zero here
    // shows that the new machine cleared it.
    EXPECT_EQ(pc::address_space[0x20000], 0) << "round " << i;
    pc::address_space[0x20000] = 0x5A;
    auto program = [](int argc, char** argv) -> int {
      dos::printf("%d %s", argc, argv[1]);
      // The handle is left open on purpose: the check after the run expects none open, so ending
      // the program has to close it.
      dos::open_file("A.GIF", 0);
      // Two arguments give 2 + 40 = 42. The lambda has no return statement, so terminate must not
      // come back.
      dos::terminate(static_cast<uint8_t>(argc + 40));
    };
    EXPECT_EQ(machine.run(program, {"VISTARO", "X.GIF"}), 42);
    EXPECT_EQ(host.output, "2 X.GIF");
    EXPECT_EQ(machine.dos().open_handles(), 0);
  }
}

TEST(Machine, AProgramsReturnValueIsItsStatusAsDosReportsIt) {
  Folder f;
  TestHost host;
  pc::Machine machine(config_in(f), host);
  // Only the low byte of the return value survives: -1 is 0xFF there, hence 255.
  EXPECT_EQ(machine.run([](int, char**) { return -1; }, {"T"}), 255);
  EXPECT_EQ(machine.run([](int, char**) { return 0; }, {"T"}), 0);
}

TEST(StandardOutput, ComesOutByteForByteAndLongMessagesWhole) {
  Folder f;
  TestHost host;
  pc::Machine machine(config_in(f), host);
  const std::string name(5000, 'n');
  dos::printf("Error Opening File %s\n", name.c_str());
  EXPECT_EQ(host.output, "Error Opening File " + name + "\n");
  host.output.clear();
  // The length is passed because the data contains a zero byte, and the newline must not gain a
  // second carriage return.
  dos::write("\a\0\r\n\xff", 5);
  EXPECT_EQ(host.output, std::string("\a\0\r\n\xff", 5));
}

TEST(KeyWithoutEcho, ReadsTheWaitingKeysThenCarriageReturnsAtTheEndOfInput) {
  Folder f;
  TestHost host;
  // The 0 in the middle is an ordinary key value and must not be taken for the end of input.
  host.keys = {'x', 0, 13};
  pc::Machine machine(config_in(f), host);
  std::vector<int> keys;
  for (int i = 0; i < 5; ++i) keys.push_back(dos::key_without_echo());
  EXPECT_EQ(keys, (std::vector<int>{'x', 0, 13, 13, 13}));
  EXPECT_EQ(host.pauses, 5) << "every key read is a pause the host may show";
  EXPECT_GE(host.refreshes, 5);
  // Five reads less the three scripted keys leave two that had to wait.
  EXPECT_EQ(host.key_waits, 2) << "it waits only when no key is ready";
}

TEST(CallLog, RecordsEachDosCallWithItsFunctionAndKeyRegisters) {
  Folder f;
  f.write("A.GIF", "abc");
  TestHost host;
  pc::Machine machine(config_in(f), host);
  dos::ffblk record{};
  dos::find_first("*.GIF", &record, 0);
  dos::find_next(&record);
  dos::get_current_drive();
  char path[64];
  dos::get_current_directory(0, path, sizeof path);
  dos::get_break_check();
  dos::set_break_check(1);
  dos::select_disk(3);
  dos::change_directory("C:\\");
  const int16_t h = dos::open_file("A.GIF", 0);
  dos::read(h, dos::farmalloc(16), 16);
  dos::close_file(h);
  dos::get_time(nullptr);
  dos::key_without_echo();
  dos::write("hi", 2);
  struct Want {
    uint16_t ax, bx, cx, dx;
    const char* detail;
  };
  // One row per call above, in the same order. The function number is in the high byte of AX, so
  // 0x3301 is function 33h with subfunction 1, and its DX of 1 is the new setting. Paths and
  // written text appear in the detail. The file's handle is 5 because DOS gives 0 to 4 to the
  // standard devices.
  const Want want[] = {
      {0x4E00, 0, 0, 0, "*.GIF"}, {0x4F00, 0, 0, 0, ""},   {0x1900, 0, 0, 0, ""}, {0x4700, 0, 0, 0, ""},
      {0x3300, 0, 0, 0, ""},      {0x3301, 0, 0, 1, ""},   {0x0E00, 0, 0, 3, ""}, {0x3B00, 0, 0, 0, "C:\\"},
      {0x3D00, 0, 0, 0, "A.GIF"}, {0x3F00, 5, 16, 0, ""},  {0x3E00, 5, 0, 0, ""}, {0x2C00, 0, 0, 0, ""},
      {0x0700, 0, 0, 0, ""},      {0x4000, 1, 2, 0, "hi"},
  };
  const auto& log = machine.call_log();
  // Stops the test on a mismatch, since the loop indexes want by the log's size. The farmalloc
  // call must not add an entry.
  ASSERT_EQ(log.size(), std::size(want));
  for (size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i].interrupt, 0x21) << i;
    EXPECT_EQ(log[i].ax, want[i].ax) << i;
    EXPECT_EQ(log[i].bx, want[i].bx) << i;
    EXPECT_EQ(log[i].cx, want[i].cx) << i;
    EXPECT_EQ(log[i].dx, want[i].dx) << i;
    EXPECT_EQ(log[i].detail, want[i].detail) << i;
  }
  EXPECT_EQ(machine.dos().dos_calls(), std::size(want));
}

TEST(CallLog, IsEmptyWhenNotAskedFor) {
  Folder f;
  TestHost host;
  pc::MachineConfig config = config_in(f);
  config.log_calls = false;
  pc::Machine machine(config, host);
  dos::get_current_drive();
  EXPECT_TRUE(machine.call_log().empty());
  // The call counter keeps counting even with the log switched off.
  EXPECT_EQ(machine.dos().dos_calls(), 1u);
}

}  // namespace
