// The option table against what the user reads and types: the options the
// parse takes, the manual page's OPTIONS section, the README's front ends,
// and what the generated completions offer in a real bash (with Debian's
// bash-completion) and a real fish. The manual page is the reference for the
// values: a completion that offers other values than it documents, or an
// option the table has and the page lacks, fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/completions.h"
#include "app/option_table.h"
#include "app/options.h"
#include "frontend/front_end.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using frontend_test::read_file;
using frontend_test::shell;

std::string source_dir() { return fs::path(VISTARO_TESTS_SOURCE_DIR).parent_path().string(); }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The manual page's OPTIONS section: each entry's first line (such as
// "*--display=*_auto_|_window_") and the indented lines below it, by the
// option's name.
std::map<std::string, std::string> manual_options() {
  std::map<std::string, std::string> entries;
  bool in_options = false;
  std::string current;
  for (const std::string& line : lines_of(read_file(source_dir() + "/packaging/vistaro.1.scd"))) {
    if (line.rfind("# ", 0) == 0) in_options = line == "# OPTIONS";
    if (!in_options) continue;
    std::smatch m;
    if (std::regex_search(line, m, std::regex(R"(^\*--([a-z][a-z-]*))"))) {
      current = m[1];
      entries[current] = line;
    } else if (!current.empty() && !line.empty() && line[0] == '\t') {
      entries[current] += "\n" + line;
    } else if (line.rfind("*--*", 0) == 0 || line.empty()) {
      if (line.rfind("*--*", 0) == 0) current.clear();
    }
  }
  return entries;
}

bool has_word(const std::string& text, const std::string& word) {
  return std::regex_search(
      text,
      std::regex("(^|[^A-Za-z0-9.-])" + std::regex_replace(word, std::regex(R"([.])"), R"(\.)") + "($|[^A-Za-z0-9-])"));
}

// The values the manual page documents for an option: the words of its
// first line between _ and _ (--display=_auto_|_window_...), else for an
// option whose values are numbers each of the range "N to M" of its text,
// else the table's words found in its text (which the test wants all there).
std::vector<std::string> documented_values(const vistaro::OptionEntry& option, const std::string& entry) {
  const std::string first = entry.substr(0, entry.find('\n'));
  std::vector<std::string> values;
  if (first.find('|') != std::string::npos) {
    const std::regex word(R"(_([A-Za-z0-9]+)_)");
    for (std::sregex_iterator i(first.begin(), first.end(), word), end; i != end; ++i) values.push_back((*i)[1]);
    return values;
  }
  const bool numbers =
      !option.words.empty() && std::all_of(option.words.begin(), option.words.end(), [](const auto& w) {
        return w.find_first_not_of("0123456789") == std::string::npos;
      });
  std::smatch m;
  if (numbers && std::regex_search(entry, m, std::regex(R"((\d+) to (\d+))")) &&
      std::stoi(m[2]) - std::stoi(m[1]) < 1000) {
    for (int n = std::stoi(m[1]); n <= std::stoi(m[2]); ++n) values.push_back(std::to_string(n));
    return values;
  }
  for (const std::string& word : option.words)
    if (has_word(entry, word)) values.push_back(word);
  return values;
}

TEST(OptionTable, NamesTheOptionsTheParseTakesAndNoOther) {
  std::set<std::string> table, parsed;
  for (const auto& option : vistaro::option_table()) table.insert(option.name);
  for (const auto& name : vistaro::parsed_option_names()) parsed.insert(name);
  EXPECT_EQ(table, parsed);
}

TEST(OptionTable, TheManualPageDocumentsEachOptionWithTheValuesOfTheTable) {
  const std::map<std::string, std::string> manual = manual_options();
  std::set<std::string> table_names, manual_names;
  for (const auto& [name, entry] : manual) manual_names.insert(name);
  for (const auto& option : vistaro::option_table()) {
    table_names.insert(option.name);
    const auto found = manual.find(option.name);
    if (found == manual.end()) continue;
    const std::string first = found->second.substr(0, found->second.find('\n'));
    EXPECT_EQ(option.value.empty(), first.find('=') == std::string::npos) << first;
    if (!option.short_name.empty()) {
      EXPECT_NE(first.find("*-" + option.short_name + "*"), std::string::npos) << first;
    }
    if (option.kind == vistaro::ValueKind::words || option.kind == vistaro::ValueKind::card) {
      const std::vector<std::string> documented = documented_values(option, found->second);
      if (option.kind == vistaro::ValueKind::words) {
        EXPECT_EQ(documented, option.words) << option.name << ":\n" << found->second;
      } else {
        for (const std::string& word : option.words)
          EXPECT_TRUE(has_word(found->second, word)) << option.name << ": " << word << "\n" << found->second;
      }
    }
  }
  EXPECT_EQ(manual_names, table_names);
}

TEST(OptionTable, TheReadmeAndTheManualPageNameEachFrontEnd) {
  const std::string readme = read_file(source_dir() + "/README.md");
  const std::string display = manual_options()["display"];
  for (const frontend::DisplayName& named : frontend::kDisplayNames) {
    EXPECT_NE(readme.find("\n- `" + std::string(named.name) + "`"), std::string::npos) << named.name;
    EXPECT_NE(display.find("*" + std::string(named.name) + "*"), std::string::npos) << named.name << ": " << display;
  }
}

// A tool that the completions' test runs: its absence skips, except under
// CI, where setup installs it and its absence is a failure.
bool have(const std::string& what, const std::string& path) {
  if (fs::exists(path)) return true;
  const char* ci = std::getenv("CI");
  if (ci != nullptr && std::string(ci) == "true")
    ADD_FAILURE() << what << " (" << path << ") is missing: tools/setup.sh installs it";
  return false;
}

class Completions : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [name, shell] :
         {std::pair{"vistaro.bash", vistaro::Shell::bash}, std::pair{"_vistaro", vistaro::Shell::zsh},
          std::pair{"vistaro.fish", vistaro::Shell::fish}})
      dir_.write(name, vistaro::completion_script(shell));
    // The card profiles come from the viewer on the PATH: the built one.
    path_ = "PATH=" + fs::path(frontend_test::vistaro_binary()).parent_path().string() + ":/usr/bin:/bin";
  }
  // COMPREPLY for the command line `line` (the word being completed last).
  std::set<std::string> bash(const std::string& line) {
    // The words as bash splits them: at blanks, and "=" a word of its own
    // (it is in COMP_WORDBREAKS); a blank at the end starts an empty word.
    const std::string script = "source /usr/share/bash-completion/bash_completion; source " + dir_.at("vistaro.bash") +
                               "; COMP_LINE=\"$1\"; COMP_POINT=${#COMP_LINE}; read -ra COMP_WORDS <<<\"${1//=/ = }\";"
                               " [[ $1 == *\\  ]] && COMP_WORDS+=(''); COMP_CWORD=$((${#COMP_WORDS[@]} - 1));"
                               " _vistaro 2>/dev/null; printf '%s\\n' \"${COMPREPLY[@]}\"";
    return words_of(
        shell("cd " + dir_.path() + " && env " + path_ + " bash -c '" + quoted(script) + "' _ '" + line + "'"));
  }
  std::set<std::string> fish(const std::string& line) {
    return words_of(shell("cd " + dir_.path() + " && env " + path_ + " fish -c 'source " + dir_.at("vistaro.fish") +
                          "; complete -C \"" + line + "\"'"));
  }
  static std::string quoted(const std::string& text) { return std::regex_replace(text, std::regex("'"), "'\\''"); }
  // One word a line; a fish line's description (after a tab) and the
  // option's own "--name=" before a value dropped.
  static std::set<std::string> words_of(const std::string& text) {
    std::set<std::string> words;
    for (std::string line : lines_of(text)) {
      line = line.substr(0, line.find('\t'));
      const size_t equals = line.find('=');
      if (line.rfind("--", 0) == 0 && equals != std::string::npos && equals + 1 < line.size())
        line = line.substr(equals + 1);
      if (!line.empty()) words.insert(line);
    }
    return words;
  }
  harness::TempDir dir_;
  std::string path_;
};

std::set<std::string> shipped_profiles() {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(source_dir() + "/cards"))
    if (entry.path().extension() == ".toml") names.insert(entry.path().stem().string());
  return names;
}

TEST_F(Completions, BashOffersTheDocumentedValuesAndTheShippedProfiles) {
  if (!have("bash-completion", "/usr/share/bash-completion/bash_completion")) GTEST_SKIP() << "no bash-completion";
  const std::map<std::string, std::string> manual = manual_options();
  for (const auto& option : vistaro::option_table()) {
    if (option.kind != vistaro::ValueKind::words) continue;
    const std::vector<std::string> documented = documented_values(option, manual.at(option.name));
    const std::set<std::string> want(documented.begin(), documented.end());
    EXPECT_EQ(bash("vistaro --" + option.name + " "), want) << option.name;
    EXPECT_EQ(bash("vistaro --" + option.name + "="), want) << option.name;
  }
  const std::set<std::string> cards = bash("vistaro --adapter=");
  for (const std::string& name : shipped_profiles()) EXPECT_TRUE(cards.count(name)) << name;
  for (const char* name : {"vesa", "vga", "list"}) EXPECT_TRUE(cards.count(name)) << name;
  std::set<std::string> options = bash("vistaro --");
  for (const auto& [name, entry] : manual)
    EXPECT_TRUE(options.count("--" + name) || options.count("--" + name + "=")) << name;
}

TEST_F(Completions, FishOffersTheDocumentedValuesAndTheShippedProfiles) {
  if (!have("fish", "/usr/bin/fish")) GTEST_SKIP() << "no fish";
  const std::map<std::string, std::string> manual = manual_options();
  for (const auto& option : vistaro::option_table()) {
    if (option.kind != vistaro::ValueKind::words) continue;
    const std::vector<std::string> documented = documented_values(option, manual.at(option.name));
    EXPECT_EQ(fish("vistaro --" + option.name + "="), std::set<std::string>(documented.begin(), documented.end()))
        << option.name;
  }
  const std::set<std::string> cards = fish("vistaro --adapter=");
  for (const std::string& name : shipped_profiles()) EXPECT_TRUE(cards.count(name)) << name;
}

TEST_F(Completions, ZshReadsItsScript) {
  if (!have("zsh", "/usr/bin/zsh")) GTEST_SKIP() << "no zsh";
  int status = -1;
  const std::string out = shell("zsh -n " + dir_.at("_vistaro") + " 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
}

}  // namespace
