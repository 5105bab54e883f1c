// The host entry with nothing to show pictures on: a run that needs no
// picture goes as usual, the first picture ends it with status 2.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/host_entry.h"
#include "support/console_events.h"
#include "support/harness.h"

namespace {

struct HostRun {
  int status = -1;
  std::string out, err;
};

std::string read_all(int fd) {
  std::string text;
  char chunk[4096];
  for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<size_t>(n));
  return text;
}

// host_main in a child whose standard output and error are pipes (no
// terminal), whose input is empty and whose environment names no display.
HostRun run_host(const std::string& folder, std::vector<std::string> args) {
  int out[2], err[2];
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(open("/dev/null", O_RDONLY), 0);  // no keys: every key read is Enter
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (chdir(folder.c_str()) != 0) _exit(99);
    args.insert(args.begin(), "vistaro");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int status = vistaro::host_main(static_cast<int>(args.size()), argv.data());
    std::fflush(nullptr);
    _exit(status);
  }
  close(out[1]);
  close(err[1]);
  HostRun run;
  run.out = read_all(out[0]);
  run.err = read_all(err[0]);
  close(out[0]);
  close(err[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return run;
}

TEST(HostEntryWithoutDisplay, TheUsageAndNoMatchStillComeOut) {
  harness::TempDir dir;
  const HostRun usage = run_host(dir.path(), {});
  EXPECT_EQ(usage.status, 0);
  EXPECT_NE(usage.out.find("Usage:  VISTARO  filespec.gif  [/r]\n"), std::string::npos) << usage.out;
  EXPECT_EQ(usage.err, "");

  const HostRun none = run_host(dir.path(), {"*.gif"});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.out.find("No file(s) matching '*.gif' found.\n"), std::string::npos) << none.out;
}

TEST(HostEntryWithoutDisplay, TheFirstPictureEndsTheRunWithStatusTwo) {
  harness::TempDir dir;
  dir.write("a.gif", harness::empty_gif());
  const HostRun run = run_host(dir.path(), {"a.gif"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--snapshot"), std::string::npos) << run.err;

  const HostRun saved = run_host(dir.path(), {"--snapshot=shots", "a.gif"});
  EXPECT_EQ(saved.status, 0) << saved.err;
}

// A snapshot folder that cannot be made (below a file) is a failure of the
// host, as the manual page says: status 1 and the folder named.
TEST(HostEntryWithoutDisplay, ASnapshotFolderThatCannotBeMadeEndsWithStatusOne) {
  harness::TempDir dir;
  dir.write("a.gif", harness::empty_gif());
  dir.write("plain-file", "x");
  const HostRun run = run_host(dir.path(), {"--display=none", "--snapshot=plain-file/shots", "a.gif"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("plain-file/shots"), std::string::npos) << run.err;
}

// The version names the licence and where its installed copy is.
TEST(HostEntryWithoutDisplay, TheVersionNamesTheLicenceAndWhereItIs) {
  harness::TempDir dir;
  const HostRun run = run_host(dir.path(), {"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("vistaro 1.", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("Copyright (c) 2026-2027 The Vistaro developers\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("MIT licence"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("/share/doc/vistaro/copyright"), std::string::npos) << run.out;
}

}  // namespace
