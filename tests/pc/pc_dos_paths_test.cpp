// Drives over host folders, the current directory of each drive, Select
// Disk, Change Directory and the path form of Get Current Directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "pc/dos_machine.h"
#include "support/pc_dos_test_host.h"
#include "viewer/seam/dos.h"

namespace {

using dostest::config_in;
using dostest::Folder;
using dostest::TestHost;

std::string directory_of(uint8_t drive) {
  char path[128];
  if (!dos::get_current_directory(drive, path, sizeof path)) return "<none>";
  return path;
}

class Paths : public ::testing::Test {
 protected:
  Paths() {
    c.mkdir("PICS/SUB");
    c.mkdir("My Docs");
    c.write("A.GIF", "c:a");
    c.write("PICS/SUB/S.GIF", "c:s");
    d.write("PICS/D.GIF", "d:d");
    pc::MachineConfig config = config_in(c);
    config.drives['D'] = d.path();
    machine = std::make_unique<pc::Machine>(config, host);
  }
  Folder c, d;
  TestHost host;
  std::unique_ptr<pc::Machine> machine;
};

TEST_F(Paths, ChangeDirectoryAcceptsBothSeparatorsDotsAndAnyCase) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"PICS", "PICS"},
      {"pics\\sub", "PICS\\SUB"},
      {"pics/sub", "PICS\\SUB"},
      {"\\PICS\\SUB\\", "PICS\\SUB"},
      {"C:\\PICS\\.\\SUB\\..\\SUB", "PICS\\SUB"},
      {"C:/", ""},
      {"\\", ""},
      {"My Docs", "MYDOCS~1"},
      {"mydocs~1", "MYDOCS~1"},
  };
  for (const auto& [path, expected] : cases) {
    ASSERT_EQ(dos::change_directory("\\"), 0);
    EXPECT_EQ(dos::change_directory(path), 0) << path;
    EXPECT_EQ(directory_of(0), expected) << path;
  }
}

TEST_F(Paths, AFailedChangeLeavesTheDirectoryAsItWas) {
  ASSERT_EQ(dos::change_directory("PICS"), 0);
  for (const char* path : {"NOSUCH", "..\\..", "\\..", "SUB\\S.GIF", "\\A.GIF", "", "Q:\\", "C:", "P*"})
    EXPECT_EQ(dos::change_directory(path), -1) << path;
  EXPECT_EQ(directory_of(0), "PICS");
  EXPECT_EQ(dos::change_directory(".."), 0);
  EXPECT_EQ(directory_of(0), "");
}

TEST_F(Paths, EachDriveHasItsOwnCurrentDirectory) {
  EXPECT_EQ(dos::get_current_drive(), 2);
  EXPECT_EQ(dos::change_directory("D:\\PICS"), 0);
  EXPECT_EQ(dos::get_current_drive(), 2) << "a drive prefix does not select the drive";
  EXPECT_EQ(directory_of(0), "");
  EXPECT_EQ(directory_of(4), "PICS");
  dos::select_disk(3);
  EXPECT_EQ(dos::get_current_drive(), 3);
  EXPECT_EQ(directory_of(0), "PICS");
  EXPECT_EQ(directory_of(3), "");
  EXPECT_EQ(machine->dos().current_directory('D'), "\\PICS");
  EXPECT_EQ(machine->dos().current_directory('C'), "\\");
  EXPECT_EQ(machine->dos().current_directory('d'), "\\PICS");
  EXPECT_EQ(machine->dos().current_directory('Q'), "");
  // Relative names are looked up in each drive's own directory.
  const int16_t handle = dos::open_file("D.GIF", 0);
  EXPECT_GE(handle, 0);
  dos::close_file(handle);
  EXPECT_EQ(dos::find_first("C:A.GIF", nullptr, 0), false) << "no record, no search";
  dos::ffblk record{};
  EXPECT_TRUE(dos::find_first("C:A.GIF", &record, 0));
}

TEST_F(Paths, SelectingADriveThatDoesNotExistLeavesTheCurrentDrive) {
  for (uint8_t drive : {0, 1, 4, 25, 26, 200}) {
    dos::select_disk(drive);
    EXPECT_EQ(dos::get_current_drive(), 2) << int(drive);
  }
  EXPECT_EQ(directory_of(1), "<none>") << "drive A does not exist";
  EXPECT_EQ(directory_of(5), "<none>");
}

TEST_F(Paths, TheDirectoryPathMustFitTheCallersBuffer) {
  ASSERT_EQ(dos::change_directory("PICS\\SUB"), 0);  // "PICS\SUB": 8 characters and the zero
  char path[16];
  EXPECT_TRUE(dos::get_current_directory(0, path, 9));
  EXPECT_STREQ(path, "PICS\\SUB");
  EXPECT_FALSE(dos::get_current_directory(0, path, 8));
  EXPECT_FALSE(dos::get_current_directory(0, path, 0));
}

TEST(StartDirectory, IsTheStartFolderOnTheDriveWithTheDeepestFolderHoldingIt) {
  Folder d;
  d.mkdir("pics/Holiday Snaps");
  TestHost host;
  pc::MachineConfig config;
  config.drives['D'] = d.path();  // C: stays the host root, which also holds it
  config.start_directory = d.at("pics/Holiday Snaps");
  pc::Machine machine(config, host);
  EXPECT_EQ(dos::get_current_drive(), 3);
  EXPECT_EQ(directory_of(0), "PICS\\HOLIDA~1");
  EXPECT_EQ(machine.dos().current_directory('C'), "\\");
}

// The start folder's steps get the names a listing of each parent gives:
// a valid 8.3 name is its upper-case form unless a case variant sorts before
// it (upper case sorts first), and any other name is an alias.
TEST(StartDirectory, StepsAreNamedAsTheirFoldersListThem) {
  struct Case {
    std::vector<std::string> folders;
    std::string start, expected;
  };
  const Case cases[] = {
      {{"pics/sub"}, "pics/sub", "PICS\\SUB"}, {{"Pics", "pics/sub"}, "pics/sub", "PICS~1\\SUB"},
      {{"Pics", "pics"}, "Pics", "PICS"},      {{"PICS", "pics"}, "PICS", "PICS"},
      {{"PICS", "pics"}, "pics", "PICS~1"},    {{"PICS", "Pics/a.b.c"}, "Pics/a.b.c", "PICS~1\\AB~1.C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    Folder d;
    for (const auto& f : c.folders) d.mkdir(f);
    TestHost host;
    pc::MachineConfig config;
    config.drives['D'] = d.path();
    config.start_directory = d.at(c.start);
    pc::Machine machine(config, host);
    EXPECT_EQ(directory_of(0), c.expected);
    // The same names lead back there from the root.
    ASSERT_EQ(dos::change_directory("\\"), 0);
    EXPECT_EQ(dos::change_directory(c.expected.c_str()), 0);
    EXPECT_EQ(directory_of(0), c.expected);
  }
}

// A name given exactly is the folder of that name, even where a step of the
// start folder bears it as its 8.3 name.
TEST(StartDirectory, AnExactNameBeatsTheStartStepsShortName) {
  Folder d;
  d.mkdir("PICS");
  d.mkdir("pics");
  TestHost host;
  pc::MachineConfig config;
  config.drives['D'] = d.path();
  config.start_directory = d.at("PICS");
  pc::Machine machine(config, host);
  EXPECT_EQ(directory_of(0), "PICS");
  ASSERT_EQ(dos::change_directory("\\pics"), 0);
  EXPECT_EQ(directory_of(0), "PICS~1");
  ASSERT_EQ(dos::change_directory("\\PICS"), 0);
  EXPECT_EQ(directory_of(0), "PICS");
}

TEST(StartDirectory, IsTheHostsCurrentDirectoryOnDriveCByDefault) {
  Folder folder;
  folder.write("HERE.GIF", "here");
  char before[PATH_MAX];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  {
    TestHost host;
    pc::Machine machine(pc::MachineConfig{}, host);
    EXPECT_EQ(dos::get_current_drive(), 2);
    const std::string dir = directory_of(0);
    EXPECT_EQ(dir.rfind("TMP\\", 0), 0u) << dir;  // the folder lies in /tmp
    EXPECT_GE(dos::open_file("HERE.GIF", 0), 5);
    // The DOS path names the same folder from the root.
    EXPECT_EQ(dos::change_directory("\\"), 0);
    EXPECT_EQ(dos::change_directory(("C:\\" + dir).c_str()), 0);
    EXPECT_EQ(directory_of(0), dir);
    // Moving around in DOS never moves the host.
    EXPECT_EQ(dos::change_directory("\\"), 0);
    char now[PATH_MAX];
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    char expected[PATH_MAX];
    ASSERT_NE(realpath(folder.path().c_str(), expected), nullptr);
    EXPECT_STREQ(now, expected);
  }
  ASSERT_EQ(chdir(before), 0);
}

TEST(StartDirectory, OutsideEveryDriveIsTheRootOfC) {
  Folder c, elsewhere;
  TestHost host;
  pc::MachineConfig config = config_in(c);
  config.start_directory = elsewhere.path();
  pc::Machine machine(config, host);
  EXPECT_EQ(dos::get_current_drive(), 2);
  EXPECT_EQ(directory_of(0), "");
}

}  // namespace
