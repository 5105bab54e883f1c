/*
 * Holds the machine options as one table and prints the help from it. The table is built at its
 * first use and then shared, so the help and the other readers of option_table() see the same
 * names, words and order. The lists of displays, scales and paint rates come from the code that
 * owns them, and help_text() lays out each entry in two columns through help_lines().
 */
#include "app/option_table.h"

#include "app/options.h"
#include "app/paint_rate.h"
#include "frontend/front_end.h"

namespace vistaro {

namespace {

std::vector<std::string> display_words() {
  std::vector<std::string> words;
  for (const frontend::DisplayName& named : frontend::kDisplayNames) words.push_back(named.name);
  return words;
}

std::vector<std::string> scale_words() {
  std::vector<std::string> words;
  // Both ends count, matching the "N from 1 to" of the help, which takes its upper number from the
  // same constant.
  for (int n = 1; n <= frontend::kMaxScale; ++n) words.push_back(std::to_string(n));
  return words;
}

// Entries are filled by position, so a new field in OptionEntry must be matched here in the same
// place. The order of the entries is the order in which the help lists them.
std::vector<OptionEntry> build_table() {
  const std::string max_scale = std::to_string(frontend::kMaxScale);
  return {
      {"help", "h", "", ValueKind::none, {}, "print the usage and the machine options", "this text"},
      {"version", "", "", ValueKind::none, {}, "print the version and the licence", "the version and the licence"},
      {"display", "", "WHERE", ValueKind::words, display_words(), "where the pictures are shown",
       "where the pictures are shown: " + one_of(display_words()) + " (default: auto)"},
      {"full-screen",
       "",
       "",
       ValueKind::none,
       {},
       "start the window in full screen",
       "start the window in full screen"},
      {"square-pixels",
       "",
       "",
       ValueKind::none,
       {},
       "show each pixel square",
       "show each pixel square instead of the monitor's 4:3 shape"},
      {"scale", "", "N", ValueKind::words, scale_words(), "the window at most N times the mode's size",
       "the window at most N times the mode's size, N from 1 to " + max_scale + " (default: the largest that fits)"},
      {"snapshot",
       "",
       "DIR",
       ValueKind::folder,
       {},
       "save the screen at every pause as DIR/0001.png, ...",
       "save the screen at every pause as DIR/0001.png, ... (numbering goes on after the highest file there, none "
       "is replaced; DIR/index.tsv names each picture)"},
      {"batch",
       "",
       "OUT",
       ValueKind::folder,
       {},
       "each input a run of its own, its picture saved below OUT",
       "each FILE, and each GIF file below each DIR, a run of its own, shown on nothing: its picture saved as "
       "OUT/<the path as given>.png (never replacing a file; one already there is skipped), a line for each in "
       "OUT/batch.tsv; the clock is virtual unless --clock says; status 1 when any input was not shown"},
      {"adapter",
       "",
       "CARD",
       ValueKind::card,
       {"vesa", "vga", "list"},
       "the emulated card: a name or a card file",
       "vesa (default: VGA with VESA modes up to 1280x1024), vga (mode 13h only), a card profile by name "
       "(--adapter=list shows them), or a card file NAME.toml (see vistaro-cards(5))"},
      {"video-memory",
       "",
       "SIZE",
       ValueKind::words,
       {"256K", "512K", "1M", "2M", "4M"},
       "the card's video memory",
       "256K, 512K, 1M, 2M or 4M (default); VESA modes that do not fit are reported as not supported"},
      {"paint-rate", "", "RATE", ValueKind::words, paint_rate_names(), "paint pictures in at RATE pixels per second",
       "paint pictures in at RATE pixels per second, row by row as the old PCs did: a number from 1 to " +
           std::to_string(kMaxPaintRate) +
           ", or xt (15000), at (50000), isa (200000), vlb (1000000); fast (default) "
           "paints at once"},
      {"clock",
       "",
       "CLOCK",
       ValueKind::words,
       {"real", "virtual"},
       "the real clock or a virtual one",
       "real (default) or virtual (waits take no time)"},
      {"command-line",
       "",
       "TEXT",
       ValueKind::text,
       {},
       "the DOS command line verbatim",
       "the DOS command line exactly as given, split by DOS rules, with no change to its slashes"},
  };
}

// Columns count from 0: the help text starts after 25 characters, and a line holds at most 79.
constexpr size_t kHelpColumn = 25;
constexpr size_t kHelpWidth = 79;

// "  --name=VALUE" and the help wrapped at kHelpWidth from kHelpColumn on.
std::string help_lines(const std::string& left, const std::string& help) {
  std::string text = "  " + left;
  size_t column = text.size();
  // At least one space must part the option from its help. A left side of 22 characters ends at
  // column 24 and still fits; one of 23 ends at 25 and gets a line of its own. Without this step a
  // longer one would make the unsigned subtraction below wrap round to a huge count.
  if (column + 1 > kHelpColumn) {
    text += "\n";
    column = 0;
  }
  text.append(kHelpColumn - column, ' ');
  column = kHelpColumn;
  size_t start = 0;
  bool first = true;
  // Takes the help one word at a time, split at single spaces; column is the number of characters
  // already on the current line.
  while (start < help.size()) {
    size_t end = help.find(' ', start);
    if (end == std::string::npos) end = help.size();
    const std::string word = help.substr(start, end - start);
    // The 1 is the space before the word: at column 73 a word of 5 letters ends at 79 and stays,
    // one of 6 would end at 80 and goes to the next line. A word too long for the column is never
    // split, it just runs past the edge.
    if (!first && column + 1 + word.size() > kHelpWidth) {
      text += "\n" + std::string(kHelpColumn, ' ');
      column = kHelpColumn;
    } else if (!first) {
      text += ' ';
      ++column;
    }
    text += word;
    column += word.size();
    first = false;
    // Steps over the space. After the last word this is one past the size of the text, which ends
    // the loop.
    start = end + 1;
  }
  return text + "\n";
}

}  // namespace

const std::vector<OptionEntry>& option_table() {
  // Built once, at the first call; the reference handed out stays valid until the program exits,
  // so callers may keep it.
  static const std::vector<OptionEntry> table = build_table();
  return table;
}

std::string one_of(const std::vector<std::string>& words) {
  std::string text;
  // The separator goes before each word but the first, and " or " before the last: one word stands
  // alone, two give "a or b", three "a, b or c". An empty list gives an empty text.
  for (size_t i = 0; i < words.size(); ++i) text += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
  return text;
}

std::string help_text() {
  std::string text = host_help_text();
  for (const OptionEntry& option : option_table()) {
    // Gives "--snapshot=DIR" for an option with a value and "--help, -h" for one with a short
    // name.
    std::string left = "--" + option.name + (option.value.empty() ? "" : "=" + option.value);
    if (!option.short_name.empty()) left += ", -" + option.short_name;
    text += help_lines(left, option.help);
  }
  // The bare -- is no entry of the table, so it is added by hand here, as bash_script() does for
  // its list of names.
  text += help_lines("--", "ends the machine options");
  text +=
      "\n"
      "The manual: man vistaro; card files: man vistaro-cards; the card profiles:\n"
      "vistaro --adapter=list.\n";
  return text;
}

}  // namespace vistaro
