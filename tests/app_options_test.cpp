// The host command line: machine options, and the host path that becomes the
// DOS file specification.
#include <gtest/gtest.h>

#include "app/options.h"

namespace {

using vistaro::HostOptions;

// A slash at index 0 does not start the conversion by itself, so "/r" survives as a switch. In
// "/pics/a.gif" the slash at index 5 does, and then the first one changes too. Text without a
// slash, empty text included, comes back as it was.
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

// A run of spaces and tabs is one separator, and blanks at either end yield no argument. Quotes
// are dropped and only suspend splitting, so a"b c"d stays one word. An empty quoted pair still
// counts as an argument, while an empty line gives none.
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

// EXPECT rather than ASSERT, since gtest's fatal assertions need a function returning void; after
// a failed parse the caller's own checks still run on the returned options.
HostOptions parse_ok(std::vector<std::string> args) {
  HostOptions options;
  std::string error;
  EXPECT_TRUE(vistaro::parse_host_options(args, &options, &error)) << error;
  return options;
}

TEST(HostOptions, MachineOptionsComeBeforeTheDosCommandLine) {
  const HostOptions o = parse_ok(
      {"--display=none", "--adapter=vga", "--clock=virtual", "--snapshot=out", "pics/*.gif", "/r", "--display=window"});
  // The second --display comes after the file specification, so it must not replace this value.
  EXPECT_EQ(o.front_end.display, frontend::Display::none);
  EXPECT_FALSE(o.machine.card.has_vbe);
  EXPECT_TRUE(o.machine.virtual_clock);
  EXPECT_EQ(o.snapshot_dir, "out");
  // Everything from the first argument that is not a machine option on is
  // the program's, unchanged but for the first argument's slashes.
  EXPECT_EQ(o.dos_args, (std::vector<std::string>{"pics\\*.gif", "/r", "--display=window"}));
}

TEST(HostOptions, DoubleDashEndsTheMachineOptions) {
  const HostOptions o = parse_ok({"--", "--odd name.gif"});
  // The "--" itself is dropped, and the next argument is kept despite its leading dashes.
  EXPECT_EQ(o.dos_args, (std::vector<std::string>{"--odd name.gif"}));
  EXPECT_EQ(parse_ok({"--adapter=vesa"}).dos_args.size(), 0u);
  EXPECT_TRUE(parse_ok({"--adapter=vesa"}).machine.card.has_vbe);
}

TEST(HostOptions, CommandLinePassesTheDosCommandLineVerbatim) {
  const HostOptions o = parse_ok({"--command-line=pics/*.gif /R"});
  // The value is split into words, but its slash stays, unlike that of a file specification given
  // as a separate argument.
  EXPECT_EQ(o.dos_args, (std::vector<std::string>{"pics/*.gif", "/R"}));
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
  // With no --video-memory, this card has 1,048,576 bytes.
  EXPECT_EQ(parse_ok({"--adapter=banks-4k"}).machine.card.video_memory_bytes, 1024u * 1024);
}

TEST(HostOptions, RefusesWhatItCannotTake) {
  // Among these, "--command-line=a" fails because of the further argument "b", and a memory size
  // of "4" because it has no unit.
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
  };
  for (const auto& args : cases) {
    // Fresh for each case, so a message left by an earlier one cannot satisfy the check on the
    // error text.
    HostOptions options;
    std::string error;
    EXPECT_FALSE(vistaro::parse_host_options(args, &options, &error)) << args[0];
    EXPECT_NE(error.find("vistaro: "), std::string::npos) << args[0];
  }
}

}  // namespace
