// The host command line: machine options, and the host path that becomes the
// DOS file specification.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/options.h"
#include "pc/dos_machine.h"
#include "support/console_events.h"
#include "support/harness.h"
#include "support/test_host.h"
#include "viewer/seam/dos.h"

namespace {

using vistaro::HostOptions;

TEST(DosFileSpecification, SlashesAfterTheFirstCharacterBecomeBackslashes) {
  const struct {
    const char* host;
    const char* dos;
  } cases[] = {
      {"pics/*.gif", "pics\\*.gif"},
      {"/r", "/r"},                      // a lone /r stays what the user typed
      {"/pics/a.gif", "\\pics\\a.gif"},  // once one slash qualifies, all change
      {"*.gif", "*.gif"},
      {"D:/PICS/*.GIF", "D:\\PICS\\*.GIF"},
      {"pics\\*.gif", "pics\\*.gif"},
      {"/", "/"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(vistaro::dos_file_specification(c.host), c.dos) << c.host;
}

TEST(DosCommandLine, SplitsOnBlanksAndGroupsQuotes) {
  using Args = std::vector<std::string>;
  const struct {
    const char* line;
    Args args;
  } cases[] = {
      {"PICS\\*.GIF /r", {"PICS\\*.GIF", "/r"}},
      {"  a\t b  ", {"a", "b"}},
      {"\"my pics\\*.gif\" /r", {"my pics\\*.gif", "/r"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\"", {""}},
      {"", {}},
      {"pics/*.gif", {"pics/*.gif"}},  // verbatim: slashes stay
  };
  for (const auto& c : cases) EXPECT_EQ(vistaro::split_dos_command_line(c.line), c.args) << c.line;
}

HostOptions parse_ok(std::vector<std::string> args) {
  HostOptions options;
  std::string error;
  EXPECT_TRUE(vistaro::parse_host_options(args, &options, &error)) << error;
  return options;
}

TEST(HostOptions, MachineOptionsBeforeAndAfterTheFileSpecification) {
  const HostOptions o = parse_ok(
      {"--display=none", "--adapter=vga", "pics/*.gif", "--clock=virtual", "/r", "--snapshot=out", "--scale=3"});
  EXPECT_EQ(o.front_end.display, frontend::Display::none);
  EXPECT_FALSE(o.machine.card.has_vbe);
  EXPECT_TRUE(o.machine.virtual_clock);
  EXPECT_EQ(o.snapshot_dir, "out");
  EXPECT_EQ(o.front_end.scale, 3);
  // What is not a machine option is the program's, in order, unchanged but
  // for the first argument's slashes.
  EXPECT_EQ(o.dos_args, (std::vector<std::string>{"pics\\*.gif", "/r"}));
}

TEST(HostOptions, EveryFormOfAnOptionMeansTheSame) {
  using Args = std::vector<std::string>;
  const struct {
    Args args;
    frontend::Display display;
    const char* snapshot;
    bool help;
    Args dos_args;
  } cases[] = {
      {{"--display=none", "a.gif"}, frontend::Display::none, "", false, {"a.gif"}},
      {{"--display", "none", "a.gif"}, frontend::Display::none, "", false, {"a.gif"}},
      {{"a.gif", "--display", "none"}, frontend::Display::none, "", false, {"a.gif"}},
      {{"a.gif", "/r", "--display=terminal"}, frontend::Display::terminal, "", false, {"a.gif", "/r"}},
      {{"--snapshot", "out", "a.gif"}, frontend::Display::automatic, "out", false, {"a.gif"}},
      {{"a.gif", "--snapshot", "--odd"}, frontend::Display::automatic, "--odd", false, {"a.gif"}},  // a value as given
      {{"--snapshot=x", "--snapshot=y"}, frontend::Display::automatic, "y", false, {}},  // the last one counts
      {{"-h"}, frontend::Display::automatic, "", true, {}},
      {{"--help"}, frontend::Display::automatic, "", true, {}},
      {{"a.gif", "-h"}, frontend::Display::automatic, "", true, {"a.gif"}},
      {{"--", "-h"}, frontend::Display::automatic, "", false, {"-h"}},
      {{"--", "--display=none"}, frontend::Display::automatic, "", false, {"--display=none"}},
      {{"/r", "--", "--help"}, frontend::Display::automatic, "", false, {"--help", "/r"}},
      {{"-r"}, frontend::Display::automatic, "", false, {"-r"}},  // one dash: the program's
      {{"*.GIF", "/R"}, frontend::Display::automatic, "", false, {"*.GIF", "/R"}},
      {{"/r", "*.GIF"}, frontend::Display::automatic, "", false, {"*.GIF", "/r"}},  // the switch wherever it stands
      {{"/r"}, frontend::Display::automatic, "", false, {"/r"}},                    // alone: the file specification
      {{"-"}, frontend::Display::automatic, "", false, {"-"}},
  };
  for (const auto& c : cases) {
    const HostOptions o = parse_ok(c.args);
    const std::string where = ::testing::PrintToString(c.args);
    EXPECT_EQ(o.front_end.display, c.display) << where;
    EXPECT_EQ(o.snapshot_dir, c.snapshot) << where;
    EXPECT_EQ(o.help, c.help) << where;
    EXPECT_EQ(o.dos_args, c.dos_args) << where;
  }
}

TEST(HostOptions, DoubleDashEndsTheMachineOptions) {
  const HostOptions o = parse_ok({"--", "--odd name.gif"});
  EXPECT_EQ(o.dos_args, (std::vector<std::string>{"--odd name.gif"}));
  EXPECT_EQ(parse_ok({"--adapter=vesa"}).dos_args.size(), 0u);
  EXPECT_TRUE(parse_ok({"--adapter=vesa"}).machine.card.has_vbe);
}

TEST(HostOptions, CommandLinePassesTheDosCommandLineVerbatim) {
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"--command-line=pics/*.gif /R"},
                                             {"--command-line", "pics/*.gif /R"},
                                             {"--command-line", "pics/*.gif /R", "--clock=virtual"}}) {
    const HostOptions o = parse_ok(args);
    EXPECT_EQ(o.dos_args, (std::vector<std::string>{"pics/*.gif", "/R"})) << args.size();
    EXPECT_EQ(o.machine.virtual_clock, args.size() == 3);
  }
}

TEST(HostOptions, CardMemoryAndPaintRate) {
  const HostOptions o = parse_ok({"--video-memory=512K", "--paint-rate=isa", "pics/*.gif"});
  EXPECT_EQ(o.machine.card.video_memory_bytes, 512u * 1024);
  EXPECT_EQ(o.machine.paint_rate, 200000u);
  // The memory applies to the card named, whichever comes first.
  const HostOptions vga = parse_ok({"--video-memory=256K", "--adapter=vga"});
  EXPECT_FALSE(vga.machine.card.has_vbe);
  EXPECT_EQ(vga.machine.card.video_memory_bytes, 256u * 1024);
  EXPECT_EQ(parse_ok({"--paint-rate=12345"}).machine.paint_rate, 12345u);
  EXPECT_EQ(parse_ok({}).machine.paint_rate, 0u);
  EXPECT_TRUE(parse_ok({"--adapter=list"}).list_cards);
  EXPECT_EQ(parse_ok({"--adapter=banks-4k"}).machine.card.video_memory_bytes, 1024u * 1024);
}

TEST(HostOptions, RefusesWhatItCannotTake) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"--display=tv"},
      {"--adapter=cga"},
      {"--clock=fast"},
      {"--scale=0"},
      {"--scale=2x"},
      {"--snapshot="},
      {"--command-line=a", "b"},
      {"--video-memory=100K"},
      {"--video-memory=4"},
      {"--paint-rate=slow"},
      {"--paint-rate=-1"},
      {"--adapter=no-such-card"},
      {"--adapter=/no/such/card.toml"},
      {"b", "--command-line=a"},
      {"a.gif", "--bogus"},  // after the file specification too: never handed to DOS
      {"a.gif", "/r", "--snapshot"},
      {"--display"},
      {"--scale", "big", "a.gif"},
      {"--help=yes"},
      {"--full-screen=1"},
  };
  for (const auto& args : cases) {
    HostOptions options;
    std::string error;
    const std::string where = ::testing::PrintToString(args);
    EXPECT_FALSE(vistaro::parse_host_options(args, &options, &error)) << where;
    EXPECT_EQ(error.rfind("vistaro: ", 0), 0u) << where << ": " << error;
  }
}

// A refused rate says what would be taken, the limit and "fast" included.
TEST(HostOptions, ARefusedPaintRateNamesTheRangeAndFast) {
  for (const char* rate : {"4294967295", "0", "slow"}) {
    HostOptions options;
    std::string error;
    EXPECT_FALSE(vistaro::parse_host_options({std::string("--paint-rate=") + rate}, &options, &error)) << rate;
    EXPECT_EQ(error, std::string("vistaro: --paint-rate takes pixels per second from 1 to 1000000000 (such as 100000), "
                                 "xt, at, isa, vlb or fast (at once), not '") +
                         rate + "'");
  }
}

// Several files, a directory, and everything else as typed: the forms are
// told apart by what the arguments name on the host.
TEST(HostOptions, SeveralFilesADirectoryOrOneFileSpecification) {
  harness::TempDir dir;
  const std::string a = dir.write("a.gif", harness::empty_gif());
  const std::string b = dir.write("pics/B photo.GIF", harness::empty_gif());
  const std::string pics = dir.path() + "/pics";
  const std::string d = dir.path();
  auto dos = [](std::string path) {
    for (char& c : path)
      if (c == '/') c = '\\';
    return path;
  };
  using Args = std::vector<std::string>;
  const struct {
    Args args;
    Args files;  // on drive D:; empty: no drive of files
    Args dos_args;
  } cases[] = {
      {{a, b}, {a, b}, {"D:\\*.*"}},
      {{b, a, "/R"}, {b, a}, {"D:\\*.*", "/R"}},  // the order given, /r of either case last
      {{a, a}, {a, a}, {"D:\\*.*"}},
      {{a, "/r", b}, {a, b}, {"D:\\*.*", "/r"}},  // /r wherever it stands
      {{"/R", a, b}, {a, b}, {"D:\\*.*", "/R"}},
      {{a, pics}, {a, b}, {"D:\\*.*"}},  // a folder gives its GIF files
      {{pics, pics + "/B photo.GIF"}, {b, b}, {"D:\\*.*"}},
      {{a, d + "/*.GIF", "/r"}, {a, a}, {"D:\\*.*", "/r"}},  // a wild card its matches, as the program finds them
      {{a, d + "/PICS/b*.gif"}, {a, b}, {"D:\\*.*"}},        // case-blind, as the program looks names up
      {{a}, {a}, {"D:\\*.*"}},                               // one file: the file itself, its folder unread
      {{a, "/r"}, {a}, {"D:\\*.*", "/r"}},
      {{pics}, {}, {dos(pics) + "\\*.GIF"}},
      {{pics + "/", "/r"}, {}, {dos(pics) + "\\*.GIF", "/r"}},
      {{d + "/*.gif"}, {}, {dos(d) + "\\*.gif"}},  // a quoted wild card, as typed
      {{"/"}, {}, {"\\*.GIF"}},
  };
  for (const auto& c : cases) {
    const HostOptions o = parse_ok(c.args);
    const std::string where = ::testing::PrintToString(c.args);
    EXPECT_EQ(o.dos_args, c.dos_args) << where;
    EXPECT_EQ(o.not_shown, std::vector<std::string>{}) << where;
    if (c.files.empty()) {
      EXPECT_TRUE(o.machine.file_drives.empty()) << where;
    } else {
      ASSERT_EQ(o.machine.file_drives.size(), 1u) << where;
      EXPECT_EQ(o.machine.file_drives.begin()->first, 'D') << where;
      EXPECT_EQ(o.machine.file_drives.begin()->second, c.files) << where;
    }
  }
}

TEST(HostOptions, RelativeFilesReachTheDriveAsAbsolutePaths) {
  harness::TempDir dir;
  dir.write("x.gif", harness::empty_gif());
  dir.write("y.gif", harness::empty_gif());
  const std::string here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const HostOptions o = parse_ok({"x.gif", "./y.gif"});
  std::filesystem::current_path(here);
  ASSERT_EQ(o.machine.file_drives.count('D'), 1u);
  EXPECT_EQ(o.machine.file_drives.at('D'), (std::vector<std::string>{dir.path() + "/x.gif", dir.path() + "/y.gif"}));
}

}  // namespace

// Two or more names: each that cannot be shown is named on a line of its
// own with the reason, the others are shown; when none can be, nothing runs.
TEST(HostOptions, EveryNameThatCannotBeShownIsNamedWithWhy) {
  harness::TempDir dir;
  const std::string a = dir.write("a.gif", harness::empty_gif());
  const std::string fifo = dir.fifo("pipe.gif");
  const std::string empty = dir.mkdir("empty");
  dir.write("empty/notes.txt", "no");
  const std::string missing = dir.at("typo.gif");
  const std::string control = dir.at("no\x1b]2;PWN\a.gif");
  using Args = std::vector<std::string>;
  const struct {
    Args args;
    Args files;
    Args not_shown;
  } cases[] = {
      {{a, missing, a}, {a, a}, {"vistaro: not shown: " + missing + ": No such file or directory"}},
      {{missing, a}, {a}, {"vistaro: not shown: " + missing + ": No such file or directory"}},
      {{a, fifo}, {a}, {"vistaro: not shown: " + fifo + ": a FIFO, not a file"}},
      {{a, "/dev/zero"}, {a}, {"vistaro: not shown: /dev/zero: a device, not a file"}},
      {{a, empty}, {a}, {"vistaro: not shown: " + empty + ": the folder holds no GIF file"}},
      {{a, dir.at("z*.gif")}, {a}, {"vistaro: not shown: " + dir.at("z*.gif") + ": no file matches it"}},
      {{a, a + "/x.gif"}, {a}, {"vistaro: not shown: " + a + "/x.gif: Not a directory"}},
      {{a, "-r"}, {a}, {"vistaro: not shown: -r: No such file or directory"}},  // not the switch
      {{a, control}, {a}, {"vistaro: not shown: " + dir.at("no\\e]2;PWN\\x07.gif") + ": No such file or directory"}},
      {{missing, fifo},
       {},
       {"vistaro: not shown: " + missing + ": No such file or directory",
        "vistaro: not shown: " + fifo + ": a FIFO, not a file"}},
      {{fifo}, {}, {"vistaro: not shown: " + fifo + ": a FIFO, not a file"}},  // alone too: it exists
      {{"/dev/null", "/r"}, {}, {"vistaro: not shown: /dev/null: a device, not a file"}},
  };
  for (const auto& c : cases) {
    const HostOptions o = parse_ok(c.args);
    const std::string where = ::testing::PrintToString(c.args);
    EXPECT_EQ(o.not_shown, c.not_shown) << where;
    EXPECT_EQ(o.nothing_to_show, c.files.empty()) << where;
    if (c.files.empty()) {
      EXPECT_TRUE(o.machine.file_drives.empty()) << where;
      EXPECT_TRUE(o.dos_args.empty()) << where;
    } else {
      ASSERT_EQ(o.machine.file_drives.count('D'), 1u) << where;
      EXPECT_EQ(o.machine.file_drives.at('D'), c.files) << where;
      EXPECT_EQ(o.dos_args, Args{"D:\\*.*"}) << where;
    }
  }
}

// One name that is missing, or a file, still goes to the program as typed,
// whose own message then says that nothing matched.
TEST(HostOptions, OneMissingNameIsTheProgramsToReport) {
  const HostOptions o = parse_ok({"/no/such/typo.gif", "/r"});
  EXPECT_EQ(o.dos_args, (std::vector<std::string>{"\\no\\such\\typo.gif", "/r"}));
  EXPECT_TRUE(o.not_shown.empty());
  EXPECT_FALSE(o.nothing_to_show);
}

// A start folder deeper than DOS keeps as a current directory (63
// characters) is the root of a drive of its own; one that fits stays on C:.
TEST(DeepStart, AStartFolderTooDeepForDosGetsADriveOfItsOwn) {
  harness::TempDir dir;
  std::string shallow = dir.path(), deep = dir.path();
  for (int level = 0; level < 20; ++level) deep += "/level" + std::to_string(level);
  dir.mkdir(deep.substr(dir.path().size() + 1));
  shallow += "/level0";

  pc::MachineConfig fits;
  fits.start_directory = shallow;
  EXPECT_EQ(vistaro::map_deep_start_folder(&fits).letter, 0);
  EXPECT_TRUE(fits.drives.empty());
  EXPECT_EQ(fits.start_directory, shallow);

  pc::MachineConfig too_deep;
  too_deep.start_directory = deep;
  const vistaro::DeepStart start = vistaro::map_deep_start_folder(&too_deep);
  EXPECT_EQ(start.letter, 'E');
  EXPECT_EQ(start.folder, deep);
  EXPECT_EQ(too_deep.drives, (std::map<char, std::string>{{'E', deep}}));

  // The machine starts at the root of E:, and C: is the host's root still.
  harness::TestHost host;
  pc::Machine machine(too_deep, host);
  EXPECT_EQ(dos::get_current_drive(), 4);
  char path[128];
  ASSERT_TRUE(dos::get_current_directory(0, path, sizeof path));
  EXPECT_STREQ(path, "");
  EXPECT_EQ(machine.dos().current_directory('C'), "\\");
}

TEST(DeepStart, PathsThatLeaveTheStartFolderGoThroughC) {
  const vistaro::DeepStart start{'E', "/home/ann/a/b"};
  const struct {
    const char* given;
    const char* reached;
  } cases[] = {
      {"x.gif", "x.gif"},
      {"pics/*.gif", "pics/*.gif"},
      {"./pics/../x.gif", "./pics/../x.gif"},  // stays below the start folder
      {"/tmp/x.gif", "C:/tmp/x.gif"},
      {"../x.gif", "C:/home/ann/a/x.gif"},
      {"pics/../../../*.gif", "C:/home/ann/*.gif"},
      {"C:\\PICS\\*.GIF", "C:\\PICS\\*.GIF"},
  };
  for (const auto& c : cases) EXPECT_EQ(vistaro::reach_from_deep_start(c.given, start), c.reached) << c.given;
  // Without a drive of its own everything stays as given.
  EXPECT_EQ(vistaro::reach_from_deep_start("/tmp/x.gif", {}), "/tmp/x.gif");
  // Too deep to name: only the root's paths can be reached from C:.
  EXPECT_EQ(vistaro::reach_from_deep_start("../x.gif", {'E', ""}), "../x.gif");
  EXPECT_EQ(vistaro::reach_from_deep_start("/x/y.gif", {'E', ""}), "C:/x/y.gif");
}
