// Find First/Next over a host folder: which entries DOS shows, the record it
// fills, continuing from the record, and the reported name opening the file.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "pc/dos_machine.h"
#include "pc/memory.h"
#include "support/pc_dos_test_host.h"
#include "viewer/seam/dos.h"

namespace {

using dostest::config_in;
using dostest::Folder;
using dostest::found_names;
using dostest::TestHost;
using Names = std::vector<std::string>;

Names sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

// The whole contents of the file that `name` opens, or "<no open>".
std::string contents(const char* name) {
  const int16_t handle = dos::open_file(name, 0);
  if (handle < 0) return "<no open>";
  auto* buffer = static_cast<char*>(dos::farmalloc(256));
  const int32_t n = dos::read(handle, buffer, 256);
  std::string text(buffer, n > 0 ? n : 0);
  dos::farfree(buffer);
  dos::close_file(handle);
  return text;
}

class FindInFolder : public ::testing::Test {
 protected:
  FindInFolder() {
    // Each file holds its own host name, so an open shows which file it reached.
    for (const char* name : {"A.GIF", "B.GIF", "README", "My Holiday Photo.gif", "notes.txt", "lower.gif",
                             ".hidden.gif", "SUB.GIF/INNER.GIF"})
      folder.write(name, name);
    folder.fifo("PIPE.GIF");
    machine = std::make_unique<pc::Machine>(config_in(folder), host);
  }
  Folder folder;
  TestHost host;
  std::unique_ptr<pc::Machine> machine;
};

TEST_F(FindInFolder, OrdinaryFilesMatchTheDosWildCards) {
  const std::vector<std::pair<const char*, Names>> cases = {
      {"*.GIF", {"A.GIF", "B.GIF", "LOWER.GIF", "MYHOLI~1.GIF"}},
      {"*.gif", {"A.GIF", "B.GIF", "LOWER.GIF", "MYHOLI~1.GIF"}},
      {"*.*", {"A.GIF", "B.GIF", "LOWER.GIF", "MYHOLI~1.GIF", "NOTES.TXT", "README"}},
      {"*", {"README"}},
      {"?.GIF", {"A.GIF", "B.GIF"}},
      {"My Holiday Photo.gif", {"MYHOLI~1.GIF"}},  // the host name, case-blind
      {"my holiday photo.GIF", {"MYHOLI~1.GIF"}},
      {"MYHOLI~1.GIF", {"MYHOLI~1.GIF"}},
      {"SUB.GIF", {}},       // a directory
      {"PIPE.GIF", {}},      // a FIFO
      {"HIDDEN~1.GIF", {}},  // a dot-file is hidden
      {".hidden.gif", {}},
      {"NOSUCH.GIF", {}},
      {"", {}},
  };
  for (const auto& [filespec, names] : cases) EXPECT_EQ(sorted(found_names(filespec)), names) << filespec;
}

TEST_F(FindInFolder, TheAttributeMaskAddsDirectoriesAndHiddenFiles) {
  EXPECT_EQ(found_names("SUB.GIF", 0x10), Names{"SUB.GIF"});
  EXPECT_EQ(found_names("*.GIF", 0x02).size(), 5u);
  EXPECT_EQ(found_names("HIDDEN~1.GIF", 0x02), Names{"HIDDEN~1.GIF"});
  EXPECT_EQ(found_names("PIPE.GIF", 0x37), Names{}) << "a FIFO is never shown";
}

TEST_F(FindInFolder, TheSpecificationMayNameADirectory) {
  const std::vector<std::pair<const char*, Names>> cases = {
      {"SUB.GIF\\*.GIF", {"INNER.GIF"}},
      {"sub.gif/inner.gif", {"INNER.GIF"}},
      {"C:\\SUB.GIF\\*.*", {"INNER.GIF"}},
      {"C:*.TXT", {"NOTES.TXT"}},
      {"\\SUB.GIF\\..\\.\\*.TXT", {"NOTES.TXT"}},
      {"SUB.GIF\\", {}},  // no name part
      {"NOSUCH\\*.GIF", {}},
      {"A.GIF\\*.*", {}},  // a file is no directory
      {"Q:\\*.GIF", {}},   // no such drive
      {"S*\\*.GIF", {}},   // no wild cards in the directory part
  };
  for (const auto& [filespec, names] : cases) EXPECT_EQ(sorted(found_names(filespec)), names) << filespec;
}

TEST_F(FindInFolder, EveryReportedNameOpensTheFileItWasFoundFor) {
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"A.GIF", "A.GIF"},         {"B.GIF", "B.GIF"},
      {"LOWER.GIF", "lower.gif"}, {"MYHOLI~1.GIF", "My Holiday Photo.gif"},
      {"NOTES.TXT", "notes.txt"}, {"README", "README"}};
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& name : sorted(found_names("*.*"))) got.emplace_back(name, contents(name.c_str()));
  EXPECT_EQ(got, expected);
}

TEST_F(FindInFolder, TheHostNameAndTheAliasOpenTheSameFileCaseBlind) {
  for (const char* name : {"My Holiday Photo.gif", "MY HOLIDAY PHOTO.GIF", "myholi~1.gif", "C:\\MYHOLI~1.GIF",
                           "sub.gif\\..\\MYHOLI~1.GIF"})
    EXPECT_EQ(contents(name), "My Holiday Photo.gif") << name;
  EXPECT_EQ(contents("SUB.GIF/inner.gif"), "SUB.GIF/INNER.GIF");
}

TEST_F(FindInFolder, FindNextGoesOnFromTheRecordAndEndsWithNotFound) {
  dos::ffblk first{}, second{};
  ASSERT_TRUE(dos::find_first("*.GIF", &first, 0));
  ASSERT_TRUE(dos::find_first("*.TXT", &second, 0));  // a second search does not disturb the first
  EXPECT_STREQ(second.ff_name, "NOTES.TXT");
  Names names{first.ff_name};
  dos::ffblk copy = first;
  while (dos::find_next(&first)) names.emplace_back(first.ff_name);
  EXPECT_EQ(sorted(names), (Names{"A.GIF", "B.GIF", "LOWER.GIF", "MYHOLI~1.GIF"}));
  EXPECT_FALSE(dos::find_next(&first)) << "stays at the end";
  EXPECT_FALSE(dos::find_next(&second));
  EXPECT_FALSE(dos::find_next(&copy)) << "a copy of a finished search does not revive it";
}

TEST_F(FindInFolder, ARecordWithGarbageInItsReservedBytesFindsNothing) {
  dos::ffblk record{};
  EXPECT_FALSE(dos::find_next(&record));
  uint32_t seed = 12345;
  for (int round = 0; round < 200; ++round) {
    for (auto& b : record.ff_reserved) b = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
    if (round % 2) record.ff_reserved[0] = 'V', record.ff_reserved[1] = 'S';
    EXPECT_FALSE(dos::find_next(&record));
  }
  EXPECT_FALSE(dos::find_next(nullptr));
}

TEST(FindRecord, ReportsAttributeSizeAndTheDosTimeAndDate) {
  Folder folder;
  TestHost host;
  const std::string path = folder.write("PIC.GIF", std::string(1234, 'x'));
  // 4 March 2021, 05:06:08 local time: date (41 << 9) | (3 << 5) | 4, time (5 << 11) | (6 << 5) | 8 / 2.
  tm when{};
  when.tm_year = 121;
  when.tm_mon = 2;
  when.tm_mday = 4;
  when.tm_hour = 5;
  when.tm_min = 6;
  when.tm_sec = 8;
  when.tm_isdst = -1;
  const timeval times[2] = {{mktime(&when), 0}, {mktime(&when), 0}};
  ASSERT_EQ(utimes(path.c_str(), times), 0);
  pc::Machine machine(config_in(folder), host);
  dos::ffblk record;
  std::memset(&record, 0xAA, sizeof record);
  ASSERT_TRUE(dos::find_first("PIC.GIF", &record, 0));
  EXPECT_EQ(record.ff_attrib, 0x20);
  EXPECT_EQ(record.ff_fsize, 1234u);
  EXPECT_EQ(record.ff_fdate, (41 << 9) | (3 << 5) | 4);
  EXPECT_EQ(record.ff_ftime, (5 << 11) | (6 << 5) | 4);
  EXPECT_STREQ(record.ff_name, "PIC.GIF");
  for (size_t i = strlen(record.ff_name); i < sizeof record.ff_name; ++i) EXPECT_EQ(record.ff_name[i], 0);
}

TEST(FindRecord, CaseCollisionsEachGetANameThatOpensThemOwnFile) {
  Folder folder;
  TestHost host;
  for (const char* name : {"PHOTO.GIF", "Photo.gif", "photo.gif"}) folder.write(name, name);
  pc::Machine machine(config_in(folder), host);
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& name : found_names("PHOTO*.GIF")) got.emplace_back(name, contents(name.c_str()));
  std::sort(got.begin(), got.end());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"PHOTO.GIF", "PHOTO.GIF"}, {"PHOTO~1.GIF", "Photo.gif"}, {"PHOTO~2.GIF", "photo.gif"}};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(contents("photo.gif"), "photo.gif") << "the exact host name wins";
}

TEST(FindRecord, NamesWithBytesThatAreNotPrintableAsciiGetAliases) {
  Folder folder;
  TestHost host;
  folder.write("caf\xc3\xa9.gif", "cafe");
  folder.write("bell\x07.gif", "bell");
  pc::Machine machine(config_in(folder), host);
  EXPECT_EQ(sorted(found_names("*.GIF")), (Names{"BELL~1.GIF", "CAF~1.GIF"}));
  EXPECT_EQ(contents("CAF~1.GIF"), "cafe");
  EXPECT_EQ(contents("BELL~1.GIF"), "bell");
}

TEST(FindRecord, ASearchKeepsTheListingItBeganWith) {
  Folder folder;
  TestHost host;
  folder.write("A.GIF");
  folder.write("B.GIF");
  pc::Machine machine(config_in(folder), host);
  dos::ffblk record{};
  ASSERT_TRUE(dos::find_first("*.GIF", &record, 0));
  folder.write("C.GIF");
  std::remove(folder.at(record.ff_name[0] == 'A' ? "B.GIF" : "A.GIF").c_str());
  EXPECT_FALSE(dos::find_next(&record)) << "a file removed since is skipped, one added since is not seen";
  EXPECT_EQ(sorted(found_names("*.GIF")), (Names{record.ff_name, "C.GIF"})) << "a new search sees the change";
}

TEST(FindRecord, AnAliasKeepsOpeningItsFileWhenTheDirectoryChanges) {
  Folder folder;
  TestHost host;
  folder.write("Long Name Zulu.gif", "zulu");
  pc::Machine machine(config_in(folder), host);
  EXPECT_EQ(found_names("*.GIF"), (Names{"LONGNA~1.GIF"}));
  // A name that sorts first arrives while the program holds the alias.
  folder.write("Long Name Alpha.gif", "alpha");
  EXPECT_EQ(contents("LONGNA~1.GIF"), "zulu");
  EXPECT_EQ(contents("LONGNA~2.GIF"), "alpha");

  // A new run numbers the directory afresh, in sorted order.
  TestHost fresh_host;
  pc::Machine fresh(config_in(folder), fresh_host);
  EXPECT_EQ(contents("LONGNA~1.GIF"), "alpha");
}

}  // namespace

namespace {

// One name, as a program searches for the file the user named: found by a
// look-up of its own, not by reading the folder.
TEST(FindOneName, IsFoundAndOpenedWithoutReadingTheFolder) {
  Folder folder;
  TestHost host;
  for (int i = 0; i < 300; ++i) folder.write("p" + std::to_string(1000 + i) + ".gif", "other");
  folder.write("p2024.gif", "p2024.gif");
  pc::Machine machine(config_in(folder), host);
  EXPECT_EQ(found_names("p2024.gif"), (Names{"P2024.GIF"}));
  EXPECT_EQ(contents("P2024.GIF"), "p2024.gif");
  EXPECT_EQ(found_names("P0001.GIF"), Names{});
  EXPECT_EQ(contents("P0001.GIF"), "<no open>");
  EXPECT_EQ(machine.dos().folder_reads(), 0u);
  // A wild card still walks the folder, once.
  EXPECT_EQ(found_names("P2*.GIF"), (Names{"P2024.GIF"}));
  EXPECT_EQ(machine.dos().folder_reads(), 1u);
}

// Whatever the folder holds beside it, one name finds what the walk over the
// whole folder finds: every entry of that name in any letter case, under the
// 8.3 name or alias a listing gives, ordinary files only, in sorted order.
TEST(FindOneName, FindsWhatTheWalkOverTheFolderFinds) {
  struct Case {
    const char* what;
    std::vector<std::string> files;  // each holds its own name
    std::string special;             // "dir", "fifo" or "link": an entry "pic.gif" of that kind
    const char* name;
    Names found;
    const char* opens;  // what the first found name opens
  };
  const Case cases[] = {
      {"one file, its name in another case", {"pic.gif"}, "", "PIC.GIF", {"PIC.GIF"}, "pic.gif"},
      {"case variants", {"PIC.GIF", "pic.gif"}, "", "pic.gif", {"PIC.GIF", "PIC~1.GIF"}, "PIC.GIF"},
      {"an alias", {"My Holiday Photo.gif"}, "", "MYHOLI~1.GIF", {"MYHOLI~1.GIF"}, "My Holiday Photo.gif"},
      {"no extension", {"readme"}, "", "README", {"README"}, "readme"},
      {"a folder of that name", {}, "dir", "pic.gif", {}, ""},
      {"a FIFO of that name", {}, "fifo", "pic.gif", {}, ""},
      {"a link to nothing", {}, "link", "pic.gif", {}, ""},
      {"a missing alias", {"other.gif"}, "", "NOPE~1.GIF", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder folder;
    for (const auto& file : c.files) folder.write(file, file);
    if (c.special == "dir") folder.mkdir("pic.gif");
    if (c.special == "fifo") folder.fifo("pic.gif");
    if (c.special == "link") std::filesystem::create_symlink(folder.at("nowhere"), folder.at("pic.gif"));
    TestHost host;
    pc::Machine machine(config_in(folder), host);
    const Names found = found_names(c.name);
    EXPECT_EQ(found, c.found);
    if (!found.empty()) {
      EXPECT_EQ(contents(found.front().c_str()), c.opens);
    }
  }
}

}  // namespace
