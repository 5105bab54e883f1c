// The host entry with nothing to show pictures on: a run that needs no
// picture goes as usual, the first picture ends it with status 2.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/host_entry.h"
#include "support/console_events.h"
#include "support/harness.h"
#include "support/host_in_child.h"

namespace {

using support::HostRun;

HostRun run_host(const std::string& folder, std::vector<std::string> args) {
  return support::run_host_in_child(std::move(args), folder);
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
