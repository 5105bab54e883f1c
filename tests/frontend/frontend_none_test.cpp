// The host of --display=none: keys from standard input, output byte for byte,
// signals as stop requests.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "frontend/none_host.h"
#include "pc/machine.h"
#include "support/process.h"

namespace {

struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    close_read();
    close_write();
  }
  void close_read() {
    if (fds[0] >= 0) close(fds[0]);
    fds[0] = -1;
  }
  void close_write() {
    if (fds[1] >= 0) close(fds[1]);
    fds[1] = -1;
  }
  void put(const std::string& bytes) { ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  std::string take(size_t count) {
    std::string got(count, '\0');
    size_t have = 0;
    while (have < count) {
      const ssize_t n = read(fds[0], got.data() + have, count - have);
      if (n <= 0) break;
      have += size_t(n);
    }
    got.resize(have);
    return got;
  }
};

TEST(FrontendNone, KeysComeFromStandardInputWithLineFeedAsEnter) {
  Pipe input, output;
  frontend::NoneHost host(input.fds[0], output.fds[1]);
  pc::Machine machine(pc::MachineConfig{}, host);
  input.put(std::string("a\nb\r\x1b\x03", 6));
  input.close_write();
  const int want[] = {'a', 13, 'b', 13, 27, 3};
  for (int key : want) {
    auto got = host.wait_key();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, key);
  }
  EXPECT_FALSE(host.wait_key().has_value()) << "end of input gives no key";
  EXPECT_FALSE(host.poll_key().has_value());
  EXPECT_FALSE(host.wait_key().has_value()) << "and stays ended";
}

TEST(FrontendNone, PollKeyDoesNotBlockOnAnOpenEmptyInput) {
  Pipe input, output;
  frontend::NoneHost host(input.fds[0], output.fds[1]);
  pc::Machine machine(pc::MachineConfig{}, host);
  EXPECT_FALSE(host.poll_key().has_value());
  input.put("x");
  auto got = host.poll_key();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, 'x');
}

TEST(FrontendNone, ClosedStandardInputCountsAsEndOfInput) {
  Pipe output;
  // A descriptor number that nothing holds (a closed one could be taken
  // again by the next open of the process).
  const int fd = 900;
  ASSERT_EQ(fcntl(fd, F_GETFD), -1);
  frontend::NoneHost host(fd, output.fds[1]);
  pc::Machine machine(pc::MachineConfig{}, host);
  EXPECT_FALSE(host.wait_key().has_value());
}

// The program's text, with the bell and line feeds of its messages, passes
// as it is; any other control character (from a name it repeats) and a byte
// that is not UTF-8 come out escaped.
TEST(FrontendNone, StandardOutputPassesTheProgramsTextAndEscapesControls) {
  Pipe input, output;
  frontend::NoneHost host(input.fds[0], output.fds[1]);
  pc::Machine machine(pc::MachineConfig{}, host);
  const std::string bytes("Line\n\a\0\xff\r\n\x1b[2J", 14);
  const std::string shown = "Line\n\a\\x00\\xFF\\r\n\\e[2J";
  host.write_stdout(bytes.data(), bytes.size());
  EXPECT_EQ(output.take(shown.size()), shown);
}

TEST(FrontendNone, WaitKeyReturnsAtOnceWhenAStopIsRequested) {
  Pipe input, output;  // input stays open and empty: a plain read would block
  frontend::NoneHost host(input.fds[0], output.fds[1]);
  pc::Machine machine(pc::MachineConfig{}, host);
  machine.request_stop();
  EXPECT_FALSE(host.wait_key().has_value());
}

TEST(FrontendNone, SigtermBecomesAStopRequestAndWakesTheKeyWait) {
  Pipe input, output;
  frontend::NoneHost host(input.fds[0], output.fds[1]);
  pc::Machine machine(pc::MachineConfig{}, host);
  ASSERT_FALSE(machine.stop_requested());
  raise(SIGTERM);  // the handler only records it; still alive here
  EXPECT_FALSE(host.wait_key().has_value());
  EXPECT_TRUE(machine.stop_requested());
}

TEST(FrontendNone, PendingSigintEndsASleepAtOnceAsAStopRequest) {
  Pipe input, output;
  frontend::NoneHost host(input.fds[0], output.fds[1]);
  pc::Machine machine(pc::MachineConfig{}, host);
  raise(SIGINT);
  host.sleep_ms(3600000);  // an hour unless the signal ends it (the test time-out would fail it)
  EXPECT_TRUE(machine.stop_requested());
}

}  // namespace

namespace {
// The whole program with standard input closed: the key read after the
// picture gets the end of input (a carriage return) and the run ends normally.
TEST(FrontendNone, ARunWithStandardInputClosedEndsNormally) {
  const std::string sample = frontend_test::scripts_dir() + "/../../samples/plasma.gif";
  ASSERT_EQ(access(sample.c_str(), R_OK), 0) << sample;
  int status = -1;
  const std::string out = frontend_test::shell(
      "timeout 60 " + frontend_test::vistaro_binary() + " --display=none " + sample + " <&- 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out.rfind("Vistaro Version 1.01\n", 0), 0u) << out;
}
}  // namespace
