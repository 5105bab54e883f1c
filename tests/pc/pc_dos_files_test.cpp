// Open, Read and Close over host files: only regular files open, handles
// from 5 in a bounded table, reads only into the machine's memory, the n-th
// read failing on request, and files closed when the program ends.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "pc/dos_machine.h"
#include "pc/memory.h"
#include "support/pc_dos_test_host.h"
#include "viewer/seam/dos.h"

namespace {

using dostest::config_in;
using dostest::Folder;
using dostest::TestHost;

// Opens, reads and closes files in host folders through the dos:: calls, then checks handle
// numbers, byte counts and the machine's count of open handles. The fixture fills a folder, builds
// a machine over it and takes a buffer from dos::farmalloc, because reads are accepted only into
// the machine's memory. The dos:: calls take no machine argument, so a machine has to exist before
// the first of them. Tests that need another configuration build their own folder, host and
// machine.
class Files : public ::testing::Test {
 protected:
  Files() {
    folder.write("TEN.BIN", "0123456789");
    folder.write("EMPTY.BIN", "");
    folder.mkdir("DIR.GIF");
    // Opening a FIFO that has no writer can block, so a machine that opened it plainly would hang
    // the test instead of failing it.
    folder.fifo("PIPE.GIF");
    machine = std::make_unique<pc::Machine>(config_in(folder), host);
    buffer = static_cast<uint8_t*>(dos::farmalloc(64));
  }
  // Members are destroyed in reverse order, so the machine goes before the host and the folder it
  // was built from.
  Folder folder;
  TestHost host;
  std::unique_ptr<pc::Machine> machine;
  uint8_t* buffer = nullptr;
};

TEST_F(Files, OnlyRegularFilesOpenAndNothingBlocks) {
  // Each name fails for its own reason: a directory, a FIFO, a missing file, no name, a wild card,
  // a file used as a directory, an unknown drive and the folder itself.
  for (const char* name : {"DIR.GIF", "PIPE.GIF", "NOSUCH.GIF", "", "*.BIN", "TEN.BIN\\X", "Q:TEN.BIN", "."})
    EXPECT_LT(dos::open_file(name, 0), 0) << name;
  EXPECT_LT(dos::open_file(nullptr, 0), 0);
  // A refused open must not use up a handle.
  EXPECT_EQ(machine->dos().open_handles(), 0);
}

TEST_F(Files, OnlyReadOnlyAccessIsGranted) {
  // The low bits choose the access: 1 writes, 2 reads and writes. 0x40 leaves them at 0, which is
  // read.
  EXPECT_LT(dos::open_file("TEN.BIN", 1), 0);
  EXPECT_LT(dos::open_file("TEN.BIN", 2), 0);
  EXPECT_GE(dos::open_file("TEN.BIN", 0x40), 5) << "sharing bits with read access";
}

TEST_F(Files, HandlesStartAtFiveAndTheTableIsBounded) {
  std::vector<int16_t> handles;
  // The same file may be open many times, each with its own handle: 20 opens take 5 to 5 + 20 - 1
  // = 24 and fill the table.
  for (int i = 0; i < 20; ++i) handles.push_back(dos::open_file("TEN.BIN", 0));
  EXPECT_EQ(handles.front(), 5);
  EXPECT_EQ(handles.back(), 24);
  EXPECT_LT(dos::open_file("TEN.BIN", 0), 0) << "too many open files";
  // With the table full, 9 is the only free slot, so the next open must reuse it and the count
  // returns to 20.
  dos::close_file(9);
  EXPECT_EQ(dos::open_file("TEN.BIN", 0), 9) << "the lowest free handle";
  EXPECT_EQ(machine->dos().open_handles(), 20);
  machine->dos().close_all();
  EXPECT_EQ(machine->dos().open_handles(), 0);
}

TEST_F(Files, ReadGivesTheBytesThenFewerAtTheEndThenNone) {
  const int16_t h = dos::open_file("ten.bin", 0);
  ASSERT_GE(h, 5);
  EXPECT_EQ(dos::read(h, buffer, 4), 4);
  EXPECT_EQ(std::memcmp(buffer, "0123", 4), 0);
  // A zero count must not move the file position: the next read still finds 10 - 4 = 6 bytes.
  EXPECT_EQ(dos::read(h, buffer, 0), 0);
  EXPECT_EQ(dos::read(h, buffer, 64), 6);
  EXPECT_EQ(std::memcmp(buffer, "456789", 6), 0);
  EXPECT_EQ(dos::read(h, buffer, 64), 0);
  dos::close_file(h);
  EXPECT_EQ(dos::read(h, buffer, 1), -1) << "a closed handle";
  // 0 to 4 lie below the first handle, and 25 is one past the last one the table can give.
  for (int16_t bad : {-1, 0, 1, 4, 25, 1000}) EXPECT_EQ(dos::read(bad, buffer, 1), -1) << bad;
  // An empty file opens normally and its first read reports the end as 0, not the error -1.
  const int16_t empty = dos::open_file("EMPTY.BIN", 0);
  EXPECT_EQ(dos::read(empty, buffer, 10), 0);
}

TEST_F(Files, TheBufferMustLieInsideTheMachinesMemory) {
  const int16_t h = dos::open_file("TEN.BIN", 0);
  uint8_t outside[16] = {};
  EXPECT_EQ(dos::read(h, outside, 4), -1);
  EXPECT_EQ(dos::read(h, nullptr, 4), -1);
  uint8_t* last_four = pc::address_space + pc::kAddressSpaceBytes - 4;
  // The refused read must leave the position alone, since the next one still expects "0123" from
  // the start of the file.
  EXPECT_EQ(dos::read(h, last_four, 5), -1) << "one byte past the end";
  EXPECT_EQ(dos::read(h, last_four, 4), 4);
  EXPECT_EQ(std::memcmp(last_four, "0123", 4), 0);
}

TEST(FailingRead, TheNthReadFailsAndTheOthersDoNot) {
  Folder folder;
  folder.write("TEN.BIN", "0123456789");
  TestHost host;
  pc::MachineConfig config = config_in(folder);
  // Reads are counted from 1: the first takes "012", the second fails, and the third goes on at
  // "345".
  config.fail_read_at = 2;
  pc::Machine machine(config, host);
  auto* buffer = static_cast<uint8_t*>(dos::farmalloc(16));
  const int16_t h = dos::open_file("TEN.BIN", 0);
  EXPECT_EQ(dos::read(h, buffer, 3), 3);
  EXPECT_EQ(dos::read(h, buffer, 3), -1);
  EXPECT_EQ(dos::read(h, buffer, 3), 3);
  EXPECT_EQ(std::memcmp(buffer, "345", 3), 0) << "the failed read took nothing";
}

TEST(UnreadableFile, DoesNotOpen) {
  // Mode 0 does not stop root from reading, so the open would succeed and the test would fail
  // there.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  Folder folder;
  const std::string path = folder.write("SECRET.GIF", "x");
  chmod(path.c_str(), 0);
  TestHost host;
  pc::Machine machine(config_in(folder), host);
  EXPECT_LT(dos::open_file("SECRET.GIF", 0), 0);
}

TEST(DeviceFile, DoesNotOpen) {
  TestHost host;
  pc::Machine machine(pc::MachineConfig{}, host);  // C: is the host root
  EXPECT_LT(dos::open_file("C:\\DEV\\NULL", 0), 0);
  EXPECT_LT(dos::open_file("C:\\DEV\\ZERO", 0), 0);
}

TEST(ProgramEnd, DosClosesTheFilesTheProgramLeftOpen) {
  Folder folder;
  folder.write("A.GIF");
  TestHost host;
  pc::Machine machine(config_in(folder), host);
  auto leaves_two_open = [](int, char**) {
    dos::open_file("A.GIF", 0);
    dos::open_file("A.GIF", 0);
    return 0;
  };
  auto terminates_with_one_open = [](int, char**) -> int {
    dos::open_file("A.GIF", 0);
    // This call does not come back, so the lambda needs no return, and its 3 becomes the result of
    // run.
    dos::terminate(3);
  };
  EXPECT_EQ(machine.run(leaves_two_open, {"T"}), 0);
  EXPECT_EQ(machine.dos().open_handles(), 0);
  EXPECT_EQ(machine.run(terminates_with_one_open, {"T"}), 3);
  EXPECT_EQ(machine.dos().open_handles(), 0);
}

}  // namespace

namespace {

// Something else writes into the folder between the opens (snapshots saved
// beside the pictures): each open still finds its file without reading the
// whole folder again, so showing every file stays linear in their number.
TEST(GrowingFolder, OpeningFileAfterFileReadsTheFolderOnceNotAtEveryOpen) {
  dostest::Folder folder;
  constexpr int kFiles = 200;
  // Counting from 1000 keeps every name at seven characters, pic1000 to pic1199, so each is a
  // valid 8.3 name and needs no alias.
  for (int i = 0; i < kFiles; ++i) folder.write("pic" + std::to_string(1000 + i) + ".gif");
  dostest::TestHost host;
  pc::Machine machine(dostest::config_in(folder), host);
  const uint32_t reads_before = machine.dos().folder_reads();
  for (int i = 0; i < kFiles; ++i) {
    folder.write("shot" + std::to_string(i) + ".png");  // the folder changes before every open
    const std::string name = "PIC" + std::to_string(1000 + i) + ".GIF";
    const int16_t handle = dos::open_file(name.c_str(), 0);
    ASSERT_GE(handle, 0) << name;
    dos::close_file(handle);
  }
  // Reading the folder again after each change would cost about 200 reads here.
  EXPECT_LE(machine.dos().folder_reads() - reads_before, 2u);
  // A file made after the last read is still found, and a removed one is not.
  folder.write("late.gif");
  const int16_t late = dos::open_file("LATE.GIF", 0);
  EXPECT_GE(late, 0);
  dos::close_file(late);
  // This file was opened in the first pass of the loop, so a name remembered from then must not
  // pass for a file that still exists.
  std::filesystem::remove(folder.at("pic1000.gif"));
  EXPECT_LT(dos::open_file("PIC1000.GIF", 0), 0);
}

}  // namespace
