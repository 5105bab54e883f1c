// How a run ends when the host installs its own ending (as the browser build
// does, having no C++ exceptions to unwind with): a terminate's status, and a
// failure of the host under a DOS call as status 1 with its message, exactly
// what the host entry would otherwise catch as a HostFailure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "pc/dos_machine.h"
#include "pc/machine.h"
#include "support/pc_dos_test_host.h"
#include "viewer/seam/dos.h"

namespace {

using dostest::config_in;
using dostest::Folder;
using dostest::TestHost;

// What the ending was given; it leaves the run by throwing this (an ending
// must not return).
struct Ended {
  uint8_t status;
  std::string host_failure;
};

[[noreturn]] void end_by_throwing(uint8_t status, std::string_view host_failure) {
  throw Ended{status, std::string(host_failure)};
}

// Installs the ending for the scope.
class EndingInstalled {
 public:
  EndingInstalled() { pc::set_program_ending(end_by_throwing); }
  ~EndingInstalled() { pc::set_program_ending(nullptr); }
  EndingInstalled(const EndingInstalled&) = delete;
  EndingInstalled& operator=(const EndingInstalled&) = delete;
};

// Holds the soft limit on file descriptors at the lowest free one for the
// scope, so that every open of the host fails with EMFILE.
class NoDescriptorsLeft {
 public:
  NoDescriptorsLeft() {
    getrlimit(RLIMIT_NOFILE, &saved_);
    const int lowest_free = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(lowest_free);
    rlimit held = saved_;
    held.rlim_cur = static_cast<rlim_t>(lowest_free);
    setrlimit(RLIMIT_NOFILE, &held);
  }
  ~NoDescriptorsLeft() { setrlimit(RLIMIT_NOFILE, &saved_); }
  NoDescriptorsLeft(const NoDescriptorsLeft&) = delete;
  NoDescriptorsLeft& operator=(const NoDescriptorsLeft&) = delete;

 private:
  rlimit saved_{};
};

// Taken by the programs below at the moment their host call should fail.
std::optional<NoDescriptorsLeft> descriptors_held;

TEST(ProgramEnding, ATerminateReachesTheEndingWithItsStatusAndNoFailure) {
  Folder folder;
  TestHost host;
  pc::Machine machine(config_in(folder), host);
  EndingInstalled ending;
  try {
    machine.run([](int, char**) -> int { dos::terminate(7); }, {"VISTARO"});
    FAIL() << "the run returned instead of ending";
  } catch (const Ended& ended) {
    EXPECT_EQ(ended.status, 7);
    EXPECT_EQ(ended.host_failure, "");
  }
}

TEST(ProgramEnding, AHostFailureReachesTheEndingWithStatusOneAndItsMessageElseItIsThrown) {
  Folder folder;
  folder.write("A.GIF", "GIF");
  const std::string root = std::filesystem::canonical(folder.path()).string();
  struct Case {
    const char* what;
    int (*program)(int, char**);
    std::string message;  // strerror(EMFILE) as glibc words it
  };
  const Case cases[] = {
      {"opening a file",
       [](int, char**) -> int {
         dos::ffblk record{};
         dos::find_first("*.GIF", &record, 0);  // the folder is listed while descriptors are left
         descriptors_held.emplace();
         return dos::open_file(record.ff_name, 0);
       },
       "vistaro: cannot open " + root + "/A.GIF: Too many open files"},
      {"listing a folder",
       [](int, char**) -> int {
         dos::ffblk record{};
         descriptors_held.emplace();
         return dos::find_first("*.GIF", &record, 0) ? 1 : 0;
       },
       "vistaro: cannot read the folder " + root + ": Too many open files"},
  };
  for (const Case& c : cases) {
    for (const bool with_ending : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (with_ending ? ", ending installed" : ", no ending"));
      TestHost host;
      pc::Machine machine(config_in(folder), host);
      std::optional<EndingInstalled> ending;
      if (with_ending) ending.emplace();
      try {
        machine.run(c.program, {"VISTARO"});
        ADD_FAILURE() << "the run returned instead of ending";
      } catch (const Ended& ended) {
        EXPECT_TRUE(with_ending);
        EXPECT_EQ(ended.status, pc::kHostFailureStatus);
        EXPECT_EQ(ended.host_failure, c.message);
      } catch (const pc::HostFailure& failure) {
        EXPECT_FALSE(with_ending);
        EXPECT_EQ(failure.message, c.message);
      }
      descriptors_held.reset();
      EXPECT_EQ(machine.dos().open_handles(), 0);
    }
  }
}

}  // namespace
