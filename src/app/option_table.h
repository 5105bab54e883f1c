// The machine options as the user meets them: the one table that --help is
// printed from, the shell completions are written from (app/completions.h)
// and the manual page is held to by a test (tests/app/app_option_table_test).
#pragma once

#include <string>
#include <vector>

namespace vistaro {

// What completes an option's value in a shell.
enum class ValueKind {
  none,    // the option takes no value
  words,   // one of the entry's words
  folder,  // a folder
  card,    // a card by name (the words, or a profile as --adapter=list names it) or a card file
  text,    // anything
};

struct OptionEntry {
  std::string name;        // without "--"
  std::string short_name;  // "h" for -h; empty: none
  std::string value;       // the value's name in --help ("DIR"); empty: takes none
  ValueKind kind = ValueKind::none;
  std::vector<std::string> words;  // the values offered (words, card)
  std::string summary;             // a few words: the completions' description
  std::string help;                // --help's text (one paragraph, wrapped when printed)
};

// The options in the order --help gives them.
const std::vector<OptionEntry>& option_table();

// --help: the usage, each option of the table, and the installed manual pages.
std::string help_text();

// "a, b, c or d".
std::string one_of(const std::vector<std::string>& words);

}  // namespace vistaro
