/*
 * Turns the option table into the text of a completion script for bash, zsh or fish. The chosen
 * builder walks the table once, picks shell code by each entry's value kind, and sets the pieces
 * between fixed lines of script. Two shells read a script here: the one that loads it, and the
 * same one again when the user completes, so text from the table goes through a quoting helper
 * wherever it must reach the shell unchanged.
 */
#include "app/completions.h"

#include "app/option_table.h"

namespace vistaro {

namespace {

// `text` inside single quotes of a POSIX shell (bash, zsh).
std::string posix_quoted(const std::string& text) {
  // A POSIX shell has no escape inside single quotes, so a quote in the text closes the string,
  // adds an escaped quote and opens it again: it's becomes 'it'\''s'.
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// `text` inside single quotes of fish.
std::string fish_quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    // Unlike the POSIX shells, fish takes a backslash inside single quotes as an escape for the
    // quote and for itself, so both characters need one.
    if (c == '\'' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "'";
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// The profile names that the viewer on the PATH lists (the built-in cards too).
constexpr const char* kListedCards = "command vistaro --adapter=list 2>/dev/null";

// Gathers two strings in one pass: case arms that complete an option's value, and the list of
// option names for a word that starts with a dash.
std::string bash_script() {
  std::string values, names;
  for (const OptionEntry& option : option_table()) {
    // The = marks an option that takes a value; the script's test for *= sees it and then
    // suppresses the space, so that the value can follow directly.
    names += " --" + option.name + (option.value.empty() ? "" : "=");
    if (!option.short_name.empty()) names += " -" + option.short_name;
    const std::string head = "    --" + option.name + ") ";
    switch (option.kind) {
      case ValueKind::none: break;
      case ValueKind::words:
        values +=
            head + "COMPREPLY=($(compgen -W " + posix_quoted(joined(option.words)) + " -- \"$cur\")); return ;;\n";
        break;
      case ValueKind::folder: values += head + "_filedir -d; return ;;\n"; break;
      case ValueKind::card:
        // The word list stands in double quotes, not single ones, so that the $(...) inside it
        // still runs at completion time; cut keeps the name and drops the description.
        values += head + "COMPREPLY=($(compgen -W \"" + joined(option.words) + " $(" + kListedCards +
                  " | cut -d' ' -f1)\" -- \"$cur\")); _filedir toml; return ;;\n";
        break;
      case ValueKind::text: values += head + "return ;;\n"; break;
    }
  }
  // The -s makes _init_completion split --clock=v into prev --clock and cur v, which is why the
  // arms match names without the =. The substr(1) drops the space that the first name brought
  // along, so the table must not be empty.
  return "# bash completion for vistaro(1), written from the viewer's option table\n"
         "_vistaro() {\n"
         "  local cur prev words cword split\n"
         "  _init_completion -s || return\n"
         "  case $prev in\n" +
         values +
         "  esac\n"
         "  $split && return\n"
         "  case $cur in\n"
         "    -*)\n"
         "      COMPREPLY=($(compgen -W " +
         posix_quoted(names.substr(1) + " --") +
         " -- \"$cur\"))\n"
         "      [[ ${COMPREPLY-} == *= ]] && compopt -o nospace\n"
         "      return ;;\n"
         "    /*) COMPREPLY=($(compgen -W '/r' -- \"$cur\")); _filedir '@(gif|GIF)'; return ;;\n"
         "  esac\n"
         "  _filedir '@(gif|GIF)'\n"
         "}\n"
         "complete -F _vistaro vistaro\n";
}

std::string zsh_script() {
  std::string specs;
  for (const OptionEntry& option : option_table()) {
    // The usage and the version end the line: nothing comes after them.
    const bool ends = option.name == "help" || option.name == "version";
    std::string spec = (ends ? "'(- *)'" : "");
    const std::string description = "[" + option.summary + "]";
    // The braces stay outside the quotes so that zsh expands them into one spec for each spelling:
    // '(- *)'{--help,-h}'[...]' gives two, both with the exclusion in front and the description
    // behind.
    if (!option.short_name.empty())
      spec += "{--" + option.name + ",-" + option.short_name + "}" + posix_quoted(description);
    else
      spec += posix_quoted("--" + option.name + (option.value.empty() ? "" : "=") + description);
    const std::string what = ":" + option.value + ":";
    switch (option.kind) {
      case ValueKind::none: break;
      case ValueKind::words: spec += posix_quoted(what + "(" + joined(option.words) + ")"); break;
      case ValueKind::folder: spec += posix_quoted(what + "_directories"); break;
      case ValueKind::card: spec += posix_quoted(what + "_vistaro_cards"); break;
      case ValueKind::text: spec += posix_quoted(what); break;
    }
    // Each spec ends in a line continuation, as all are arguments of one _arguments call; the
    // picture spec added after the loop closes it without one.
    specs += "  " + spec + " \\\n";
  }
  return "#compdef vistaro\n"
         "# zsh completion for vistaro(1), written from the viewer's option table\n"
         "_vistaro_cards() {\n"
         "  local -a cards\n"
         "  cards=(list ${${(f)\"$(" +
         std::string(kListedCards) +
         ")\"}%% *})\n"
         "  _alternative \"names:card:(${cards[*]})\" 'files:card file:_files -g \"*.toml\"'\n"
         "}\n"
         "_arguments -s -S \\\n" +
         specs + "  '*:picture, folder or /r:_files -g \"*.(gif|GIF)(-.)\"'\n";
}

std::string fish_script() {
  std::string lines = "# fish completion for vistaro(1), written from the viewer's option table\n";
  for (const OptionEntry& option : option_table()) {
    std::string line = "complete -c vistaro";
    if (!option.short_name.empty()) line += " -s " + option.short_name;
    line += " -l " + option.name;
    switch (option.kind) {
      case ValueKind::none: break;
      case ValueKind::words: line += " -x -a " + fish_quoted(joined(option.words)); break;
      case ValueKind::folder: line += " -x -a '(__fish_complete_directories)'"; break;
      // Here -r asks for a value but leaves file names on offer, where the -x of the other kinds
      // turns them off. The double quotes hold the command back until completion, and \$1 keeps
      // its dollar sign for string replace.
      case ValueKind::card:
        // The names, each with its description, and card files.
        line +=
            " -r -a \"" + joined(option.words) + " (" + kListedCards + " | string replace -r '^(\\S+) +' '\\$1'\\t)\"";
        break;
      case ValueKind::text: line += " -x"; break;
    }
    lines += line + " -d " + fish_quoted(option.summary) + "\n";
  }
  return lines + "complete -c vistaro -a /r -d 'Rolling demo: ten seconds each, round and round'\n";
}

}  // namespace

std::string completion_script(Shell shell) {
  switch (shell) {
    case Shell::bash: return bash_script();
    case Shell::zsh: return zsh_script();
    case Shell::fish: return fish_script();
  }
  // Reached only with a value that is none of the enumerators.
  return "";
}

}  // namespace vistaro
