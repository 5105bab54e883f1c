// Names from outside written to a terminal: control characters escaped,
// everything printable (UTF-8 and the backslash included) as it is.
#include <gtest/gtest.h>

#include "frontend/printable_text.h"

namespace {

TEST(PrintableText, ControlCharactersAreEscapedAndPrintableTextKept) {
  const struct {
    const char* raw;
    const char* shown;
  } cases[] = {
      {"C:\\PICS\\A.GIF", "C:\\PICS\\A.GIF"},
      {"nope\x1b]2;PWN\a\x1b[2J.gif", "nope\\e]2;PWN\\x07\\e[2J.gif"},
      {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
      {"del\x7f", "del\\x7F"},
      {"\xc3\xa9t\xc3\xa9.gif", "\xc3\xa9t\xc3\xa9.gif"},  // UTF-8 e-acute
      {"csi\xc2\x9b"
       "2J",
       "csi\\xC2\\x9B2J"},  // U+009B, a C1 control in UTF-8
      {"raw\x9b"
       "2J",
       "raw\\x9B2J"},           // the same control as one byte
      {"cut\xc3", "cut\\xC3"},  // a sequence cut short
  };
  for (const auto& c : cases) EXPECT_EQ(frontend::printable(c.raw), c.shown) << c.raw;
  EXPECT_EQ(frontend::printable(std::string("nul\0x", 5)), "nul\\x00x");
}

// The program's output keeps the bell, tab and line feed its messages are
// made of; a name's other controls are escaped as above.
TEST(PrintableText, TheProgramsOutputKeepsItsOwnBellTabAndLineFeed) {
  const struct {
    const char* raw;
    const char* shown;
  } cases[] = {
      {"\a**** Out of memory! ****\n", "\a**** Out of memory! ****\n"},
      {"No file(s) matching 'nope\x1b]2;PWN\a\x1b[2J.gif' found.\n",
       "No file(s) matching 'nope\\e]2;PWN\a\\e[2J.gif' found.\n"},
      {"a\tb\r\n", "a\tb\\r\n"},
      {"csi\xc2\x9b"
       "2J\x08",
       "csi\\xC2\\x9B2J\\x08"},
  };
  for (const auto& c : cases) EXPECT_EQ(frontend::printable_output(c.raw), c.shown) << c.raw;
}

}  // namespace
