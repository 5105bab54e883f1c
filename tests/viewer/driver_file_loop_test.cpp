// The file loop: the filespec's drive and directory, the options, the
// pause between files and the rolling restart.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/console_events.h"
#include "support/harness.h"
#include "support/scenarios.h"

namespace {

using harness::Outcome;
using harness::run_ok;
using harness::Scenario;
using harness::TempDir;

// A start on drive C: (the folder's START), with drive D: mounted.
struct TwoDrives {
  // `c` becomes drive C: and `d` drive D:. A Scenario takes only the paths of these folders, so
  // the object must outlive the runs made from it.
  TempDir c, d;
  TwoDrives() {
    c.mkdir("START");
    d.write("PICS/P.GIF", harness::empty_gif());
    d.write("R.GIF", harness::empty_gif());
    d.mkdir("SUB");
  }
  Scenario scenario(std::vector<std::string> args) const {
    Scenario s = harness::in_folder(c.path(), std::move(args));
    s.config.card = pc::vga_card();
    s.config.start_directory = c.path() + "/START";
    s.config.drives['D'] = d.path();
    return s;
  }
};

TEST(FileLoop, TheSpecificationsDriveAndDirectoryBecomeCurrent) {
  TwoDrives drives;
  const struct {
    const char* filespec;
    const char* opened;
    const char* d_directory_after;  // drive D:'s own current directory stays where the run put it
  } cases[] = {
      {"D:\\PICS\\*.GIF", "P.GIF", "\\PICS"},
      {"D:\\*.GIF", "R.GIF", "\\"},
      {"D:*.GIF", "R.GIF", "\\"},  // the drive changes, the directory does not
  };
  for (const auto& c : cases) {
    const Outcome o = run_ok(drives.scenario({c.filespec}));
    EXPECT_EQ(o.status, 0) << c.filespec << "\n" << o.output;
    EXPECT_EQ(o.opened(), std::vector<std::string>{c.opened}) << c.filespec;
    // DOS numbers drives from 0 for A:, so 2 is C:.
    EXPECT_EQ(o.drive, 2) << c.filespec << ": the starting drive is current again";
    EXPECT_EQ(o.directories.at('C'), "\\START") << c.filespec;
    EXPECT_EQ(o.directories.at('D'), c.d_directory_after) << c.filespec;
  }
}

TEST(FileLoop, ARelativeDirectoryAndTheRoot) {
  TempDir dir;
  dir.write("START/PICS/A.GIF", harness::empty_gif());
  dir.write("B.GIF", harness::empty_gif());
  for (const auto& [filespec, name] :
       std::vector<std::pair<std::string, std::string>>{{"PICS\\*.GIF", "A.GIF"}, {"\\*.GIF", "B.GIF"}}) {
    // From \START, PICS\*.GIF leads to START/PICS and A.GIF, while the leading backslash of \*.GIF
    // leads to the root and B.GIF. Both lie on the starting drive itself, so here the return to
    // \START has a change to undo.
    Scenario s = harness::in_folder(dir.path(), {filespec});
    s.config.card = pc::vga_card();
    s.config.start_directory = dir.path() + "/START";
    const Outcome o = run_ok(s);
    EXPECT_EQ(o.status, 0) << filespec;
    EXPECT_EQ(o.opened(), std::vector<std::string>{name}) << filespec;
    EXPECT_EQ(o.directories.at('C'), "\\START") << filespec;
  }
}

TEST(FileLoop, UserBreakOnAnotherDriveLeavesThatDrivesDirectory) {
  TwoDrives drives;
  Scenario s = drives.scenario({"D:\\PICS\\*.GIF", "/r"});
  // One rolling pause takes about 182 counts, as a later test reckons, so 5 falls in the wait
  // after the first file, with \PICS already current on D:.
  s.break_at_pause = 5;
  const Outcome o = run_ok(s);
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.output.find(harness::kUserBreak), std::string::npos);
  EXPECT_EQ(o.drive, 2);
  EXPECT_EQ(o.directories.at('C'), "\\START");
  EXPECT_EQ(o.directories.at('D'), "\\PICS");
}

TEST(FileLoop, OnlySlashROfAnyCaseSelectsTheRollingDemo) {
  TempDir dir;
  dir.write("A.GIF", harness::empty_gif());
  // The second case puts a stray argument before /r, so the option counts in a later place too.
  // The false cases show that the slash is needed and that nothing may follow the letter.
  const struct {
    std::vector<std::string> args;
    bool rolling;
  } cases[] = {
      {{"*.GIF", "/R"}, true},   {{"*.GIF", "x", "/r"}, true}, {{"*.GIF", "-r"}, false},
      {{"*.GIF", "/rr"}, false}, {{"*.GIF", "r"}, false},      {{"*.GIF"}, false},
  };
  for (const auto& c : cases) {
    Scenario s = harness::in_folder(dir.path(), c.args);
    s.config.card = pc::vga_card();
    s.break_at_pause = 400;  // a rolling demo has no end of its own
    const Outcome o = run_ok(s);
    EXPECT_EQ(o.status, 0) << c.args.back();
    // Function 2Ch reads the DOS clock, which the rolling pause needs to time its ten seconds; the
    // Enter wait does not ask for it.
    EXPECT_EQ(!o.calls_of(0x21, 0x2C00).empty(), c.rolling) << c.args.back();
    EXPECT_EQ(o.tones.empty(), c.rolling) << c.args.back() << ": the beep is for the Enter wait";
    EXPECT_EQ(o.output.find("Break") != std::string::npos, c.rolling) << c.args.back();
  }
}

TEST(FileLoop, TheEnterWaitDiscardsOtherKeys) {
  TempDir dir;
  dir.write("A.GIF", harness::empty_gif());
  dir.write("B.GIF", harness::empty_gif());
  const struct {
    std::string keys;
    // Two files make two waits, and each wait reads until it gets Enter. With a line feed and a
    // carriage return typed, the first wait reads both and the second meets the end of input: 3
    // reads.
    size_t key_reads;
  } cases[] = {
      {"\r\r", 2},        // typed early: each wait ends at once
      {"ab\x1b\r\r", 5},  // three keys discarded before the first Enter
      {"", 2},            // at the end of input every read gives Enter
      {"\n\r", 3},        // a line feed is not Enter
  };
  for (const auto& c : cases) {
    Scenario s = harness::in_folder(dir.path(), {"*.GIF"});
    s.config.card = pc::vga_card();
    s.keys = c.keys;
    const Outcome o = run_ok(s);
    EXPECT_EQ(o.status, 0);
    // Function 07h reads one key without echo, so the number of these calls is the number of keys
    // read, discarded ones included.
    EXPECT_EQ(o.calls_of(0x21, 0x0700).size(), c.key_reads) << testing::PrintToString(c.keys);
    EXPECT_EQ(o.tones.size(), 2u);
  }
}

TEST(FileLoop, TheRollingDemoStartsOverAfterTheLastFile) {
  TwoDrives drives;
  drives.d.write("PICS/Q.GIF", harness::empty_gif());
  Scenario s = drives.scenario({"D:\\PICS\\*.GIF", "/r"});
  // Each ten-second pause takes about 182 clock ticks: five files' worth.
  s.break_at_pause = 5 * 182;
  const Outcome o = run_ok(s);
  const auto names = o.opened();
  // Four names cover two passes of P.GIF and Q.GIF, so index 2 must be P.GIF again; without this
  // floor a run that opened nothing would pass the loop below.
  ASSERT_GE(names.size(), 4u);
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], i % 2 == 0 ? "P.GIF" : "Q.GIF") << i;
  // The restart searches for the name part in the directory made current.
  bool restart_by_name = false;
  for (const auto& c : o.calls_of(0x21, 0x4E00)) restart_by_name |= c.detail == "*.GIF";
  EXPECT_TRUE(restart_by_name);
}

TEST(FileLoop, ArgumentsOfAnyLengthAndBytesEndInTheNoMatchStop) {
  TempDir dir;
  // The ordinary A.GIF shows that a stop comes from the specification and not from an empty
  // folder. F.GIF and D.GIF exist under the names asked for, but a pipe and a directory are no
  // ordinary files.
  dir.write("A.GIF", harness::empty_gif());
  ASSERT_EQ(mkfifo((dir.path() + "/F.GIF").c_str(), 0600), 0);
  dir.mkdir("D.GIF");
  const std::vector<std::string> specs = {std::string(5000, 'A'),
                                          "\"*.GIF\"",
                                          "a.b.c.gif",
                                          std::string("\x01\x02\x7f\xff", 4),
                                          "F.GIF",
                                          "D.GIF",
                                          "*.GIF\\",
                                          "C:",
                                          ":"};
  for (const auto& filespec : specs) {
    // The second argument, 3000 slashes, must not change how the run ends.
    Scenario s = harness::in_folder(dir.path(), {filespec, std::string(3000, '/')});
    s.config.card = pc::vga_card();
    const Outcome o = run_ok(s);
    EXPECT_EQ(o.status, 1) << testing::PrintToString(filespec);
    EXPECT_NE(o.output.find(harness::no_match(filespec)), std::string::npos) << testing::PrintToString(filespec);
  }
}

}  // namespace
