// The key table every front end hands the program its keys through, against
// the character codes DOS's key read gives (ASCII; Ctrl with a letter is the
// letter's code less 64).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "frontend/dos_keys.h"

namespace {

struct NamedCase {
  std::string name;
  bool ctrl;
  std::optional<uint8_t> code;
};

TEST(DosKeys, EachNamedKeyGivesItsDosCode) {
  const NamedCase cases[] = {
      {"Enter", false, 13}, {"Escape", false, 27},  {"Backspace", false, 8}, {"Tab", false, 9},
      {"a", false, 'a'},    {"Z", false, 'Z'},      {" ", false, 32},        {"~", false, '~'},
      {"a", true, 1},       {"M", true, 13},        {"m", true, 13},         {"z", true, 26},
      {"F1", false, {}},    {"ArrowUp", false, {}}, {"\xC3\xA9", false, {}}, {"\x7F", false, {}},
      {"", false, {}},
  };
  for (const NamedCase& c : cases)
    EXPECT_EQ(frontend::dos_key_named(c.name, c.ctrl), c.code) << "\"" << c.name << "\" ctrl " << c.ctrl;
}

TEST(DosKeys, ATerminalsLineEndAndBackspaceBecomeDosKeys) {
  EXPECT_EQ(frontend::dos_key_of_byte('\n'), 13);
  EXPECT_EQ(frontend::dos_key_of_byte('\r'), 13);
  EXPECT_EQ(frontend::dos_key_of_byte(127), 8);
  EXPECT_EQ(frontend::dos_key_of_byte(27), 27);
  EXPECT_EQ(frontend::dos_key_of_byte('x'), 'x');
}

}  // namespace
