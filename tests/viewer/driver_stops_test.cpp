// Every way the program ends: its message, the order of the steps that put
// the console back, and the exit status.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/console_events.h"
#include "support/harness.h"
#include "support/scenarios.h"

namespace {

using harness::after_banner;
using harness::console_events;
using harness::events_from;
using harness::kUsage;
using harness::Outcome;
using harness::run_ok;
using harness::Scenario;
using harness::TempDir;
using harness::vga_scenario;
using Events = std::vector<std::string>;

// The console events without the writes: what the run changed and restored.
Events changes(const Outcome& o) {
  Events found;
  for (auto& e : console_events(o))
    if (e.rfind("write ", 0) != 0) found.push_back(e);
  return found;
}

TEST(UsageStop, NoArgumentOrAFirstArgumentBeginningWithAQuestionMark) {
  TempDir dir;
  dir.write("X.GIF", harness::empty_gif());
  // X.GIF exists, yet ?X.GIF still ends in the usage text: the first character alone decides,
  // before any search.
  const std::vector<std::vector<std::string>> cases = {{}, {"?"}, {"?X.GIF"}, {"?", "/r"}};
  for (const auto& args : cases) {
    const Outcome o = run_ok(vga_scenario(dir, args));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(after_banner(o), kUsage);
    EXPECT_TRUE(o.calls_of(0x10).empty()) << "nothing is changed, so nothing is restored";
    EXPECT_TRUE(o.calls_of(0x21, 0x4E00).empty()) << "such a filespec is never searched";
  }
}

TEST(NoMatchStop, NamesTheSpecificationAsTyped) {
  TempDir dir;
  dir.mkdir("D.GIF");  // a directory is not an ordinary file
  // /r in first place is taken as the filespec, not as the option. *.GIF meets only the directory
  // D.GIF, which does not count as a match.
  for (const std::string filespec : {"*.GIF", "/r", "nothing\\here.gif"}) {
    const Outcome o = run_ok(vga_scenario(dir, {filespec}));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(after_banner(o), "No file(s) matching '" + filespec + "' found.\n");
    // Video calls and 3301h, which sets break checking, come only after a file is found, so this
    // stop has nothing to restore.
    EXPECT_TRUE(o.calls_of(0x10).empty());
    EXPECT_TRUE(o.calls_of(0x21, 0x3301).empty());
  }
}

TEST(NormalEnd, RestoresTextModeBreakCheckingDriveAndDirectory) {
  TempDir dir;
  dir.write("A.GIF", harness::empty_gif());
  // The run switches break checking on for itself, so both values are tried: with 1 alone a
  // missing restore would go unnoticed, with 0 alone a restore to a fixed 0 would.
  for (const uint8_t found : {0, 1}) {
    Scenario s = vga_scenario(dir, {"A.GIF"});
    s.config.break_check_at_start = found;
    const Outcome o = run_ok(s);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(after_banner(o), "");
    const std::string found_text = "break " + std::to_string(found);
    // The list is compared whole, so order counts: break checking on, graphics, text mode, then
    // the DOS state. The drive and directory are set back even though this run never left them.
    EXPECT_EQ(changes(o), (Events{"break 1", "mode 13", "mode 3", found_text, "drive 2", "chdir C:\\"}));
    EXPECT_EQ(o.break_check, found);
    EXPECT_EQ(o.tones, (std::vector<std::pair<uint16_t, uint16_t>>{{2200, 17}}));
    EXPECT_FALSE(o.graphics);
  }
}

TEST(OpenErrorStop, TextModeThenMessageThenTheDosState) {
  // A forward slash is no directory separator to the program: DOS finds
  // PICS/A.GIF, but the name is then opened in the starting directory.
  TempDir dir;
  dir.write("PICS/A.GIF", harness::empty_gif());
  const Outcome o = run_ok(vga_scenario(dir, {"PICS/*.GIF"}));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(after_banner(o), "Error Opening File A.GIF\n");
  // Text mode comes first because setting a video mode clears the screen, and a message written
  // before it would be lost. events_from cuts off what came before that step.
  EXPECT_EQ(events_from(console_events(o), "mode 3"),
            (Events{"mode 3", "write Error Opening File A.GIF\n", "break 0", "drive 2", "chdir C:\\"}));
}

TEST(OpenErrorStop, ForwardSlashShowsAFileOfTheSameNameInTheStartingDirectory) {
  TempDir dir;
  dir.write("PICS/A.GIF", harness::empty_gif(640, 480));
  dir.write("A.GIF", harness::empty_gif(320, 200));
  const Outcome o = run_ok(vga_scenario(dir, {"PICS/*.GIF"}));
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.calls_of(0x21, 0x3B00).size(), 1u) << "only the change back at the end";
}

TEST(OutOfMemoryStop, AtTheLzwStackPutsBackWhatWasFound) {
  TempDir dir;
  dir.write("A.GIF", harness::empty_gif());
  for (const uint8_t found : {0, 1}) {
    Scenario s = vga_scenario(dir, {"A.GIF"});
    s.config.break_check_at_start = found;
    // Allocation 1 succeeds, so the starting directory is saved and the stop can still return to
    // it.
    s.config.fail_allocation_at = 2;  // the saved directory, then the LZW stack
    const Outcome o = run_ok(s);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(after_banner(o), "\a**** Out of memory! ****\n");
    EXPECT_EQ(events_from(console_events(o), "mode 3"),
              (Events{"mode 3", "write \a**** Out of memory! ****\n", "break " + std::to_string(found), "drive 2",
                      "chdir C:\\"}));
    EXPECT_EQ(o.break_check, found);
  }
}

TEST(StartUp, EndsBeforeChangingAnythingWhenTheDirectoryCannotBeSaved) {
  TempDir dir;
  // A path of 14 levels of 8 characters does not fit the 128-byte copy.
  std::string deep;
  // 14 times 9 characters make 126; the C: in front brings that to 128, and the terminating zero
  // no longer fits.
  for (int i = 0; i < 14; ++i) deep += "/ABCDEFGH";
  dir.write(deep.substr(1) + "/A.GIF", harness::empty_gif());
  Scenario too_long = vga_scenario(dir, {"A.GIF"});
  too_long.config.start_directory = dir.path() + deep;

  dir.write("A.GIF", harness::empty_gif());
  Scenario no_heap = vga_scenario(dir, {"A.GIF"});
  no_heap.config.fail_allocation_at = 1;

  for (const Scenario& s : {too_long, no_heap}) {
    const Outcome o = run_ok(s);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(after_banner(o), "");
    EXPECT_TRUE(changes(o).empty()) << "nothing changed, nothing restored";
    // Only the start of the message is compared: three asterisks and a space, which the four
    // asterisks of the out-of-memory and user-break stops would not match.
    EXPECT_EQ(after_banner(o).rfind("*** ", 0), 0u) << o.output;
    EXPECT_EQ(o.break_check, 0);
  }
}

TEST(UserBreakStop, DuringTheRollingPauseRestoresWhatWasFound) {
  TempDir dir;
  dir.write("A.GIF", harness::empty_gif());
  for (const uint8_t found : {0, 1}) {
    Scenario s = vga_scenario(dir, {"A.GIF", "/r"});
    s.config.break_check_at_start = found;
    s.break_at_pause = 3;
    const Outcome o = run_ok(s);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(after_banner(o), "**** User Break! ****\n");
    EXPECT_EQ(
        events_from(console_events(o), "mode 3"),
        (Events{"mode 3", "write **** User Break! ****\n", "break " + std::to_string(found), "drive 2", "chdir C:\\"}));
    EXPECT_EQ(o.break_check, found);
  }
}

TEST(UserBreakStop, WhileAFileIsReadIsNoticedAtTheNextDosCall) {
  TempDir dir;
  dir.write("A.GIF", harness::empty_gif());
  // Find the DOS call that closes the file, then press Ctrl-Break right before it.
  const Outcome plain = run_ok(vga_scenario(dir, {"A.GIF"}));
  // break_at_dos_call is given in interrupt 21h calls, so n skips the video calls and counts from
  // 1; 0 is left to mean that no close was found.
  uint32_t close_call = 0, n = 0;
  for (const auto& c : plain.calls) {
    if (c.interrupt != 0x21) continue;
    ++n;
    if ((c.ax >> 8) == 0x3E) {
      close_call = n;
      break;
    }
  }
  ASSERT_NE(close_call, 0u);
  Scenario s = vga_scenario(dir, {"A.GIF"});
  // Both runs have the same input, so the call numbered in the first run is the close in the
  // second as well.
  s.config.break_at_dos_call = close_call;
  const Outcome o = run_ok(s);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(after_banner(o), "**** User Break! ****\n");
  EXPECT_EQ(events_from(console_events(o), "mode 3"),
            (Events{"mode 3", "write **** User Break! ****\n", "break 0", "drive 2", "chdir C:\\"}));
  EXPECT_TRUE(o.tones.empty()) << "the run ends before the pause";
}

TEST(NormalEnd, StatusIs255WhenTheStartingDirectoryIsGoneAtTheEnd) {
  TempDir dir;
  dir.write("PICS/A.GIF", harness::empty_gif());
  dir.mkdir("START");
  // The search makes \PICS current, which leaves START free to be removed during the wait.
  Scenario s = vga_scenario(dir, {"..\\PICS\\*.GIF"});
  s.config.start_directory = dir.path() + "/START";
  const std::string start = dir.path() + "/START";
  // Later pauses may call this again; remove then returns false without throwing, as the folder is
  // already gone.
  s.at_pause = [start](uint32_t) { std::filesystem::remove(start); };
  const Outcome o = run_ok(s);
  EXPECT_EQ(o.status, 255);
  // The failing change of directory is the last step, so text mode, break checking and drive are
  // already back when it sets the status.
  EXPECT_EQ(events_from(console_events(o), "mode 3"), (Events{"mode 3", "break 0", "drive 2", "chdir C:\\START"}));
}

}  // namespace
