/*
 * Turns the host's argument list into a filled HostOptions, or one error message.
 * parse_host_options walks the words once: a machine option is looked up in kMachineOptions, whose
 * row writes its value through a shared ParseState, and the other words are gathered in order. The
 * steps that need the finished options follow: the card is built, a deep start folder gets its
 * drive, and one of three endings sets up a batch, a verbatim DOS command line or the file
 * arguments.
 */
#include "app/options.h"

#include <charconv>
#include <optional>

#include "app/option_table.h"
#include "frontend/printable_text.h"

namespace vistaro {
namespace {

// What the parse gathers beside the options themselves.
struct ParseState {
  HostOptions& options;
  std::optional<std::string> command_line;  // --command-line, verbatim
};

// One row of the option table. apply is a plain function pointer, so its lambdas cannot capture;
// what they change must come through `state`.
struct MachineOption {
  const char* name;  // without the leading "--"
  bool takes_value;
  // Takes the option's value (empty for one without); false with a message.
  bool (*apply)(const std::string& value, ParseState& state, std::string* error);
};

bool parse_display(const std::string& value, frontend::Display* display) {
  for (const frontend::DisplayName& named : frontend::kDisplayNames) {
    if (value == named.name) {
      *display = named.display;
      return true;
    }
  }
  return false;
}

std::vector<std::string> display_names() {
  std::vector<std::string> names;
  for (const frontend::DisplayName& named : frontend::kDisplayNames) names.push_back(named.name);
  return names;
}

const MachineOption kMachineOptions[] = {
    {"help", false,
     [](const std::string&, ParseState& s, std::string*) {
       s.options.help = true;
       return true;
     }},
    {"version", false,
     [](const std::string&, ParseState& s, std::string*) {
       s.options.version = true;
       return true;
     }},
    {"display", true,
     [](const std::string& value, ParseState& s, std::string* error) {
       if (parse_display(value, &s.options.front_end.display)) return true;
       *error = "vistaro: --display takes " + one_of(display_names()) + ", not '" + value + "'";
       return false;
     }},
    {"snapshot", true,
     [](const std::string& value, ParseState& s, std::string* error) {
       // An empty snapshot_dir means no snapshots, so an empty value would silently switch the
       // option off.
       if (value.empty()) {
         *error = "vistaro: --snapshot needs a folder, as in --snapshot=shots";
         return false;
       }
       s.options.snapshot_dir = value;
       return true;
     }},
    {"batch", true,
     [](const std::string& value, ParseState& s, std::string* error) {
       // An empty batch_dir means an ordinary run, so "--batch=" has to be refused here.
       if (value.empty()) {
         *error = "vistaro: --batch needs a folder, as in --batch=out";
         return false;
       }
       s.options.batch_dir = value;
       return true;
     }},
    {"adapter", true,
     [](const std::string& value, ParseState& s, std::string*) {
       // "list" asks for the listing and leaves card.adapter as it was. Another name is stored
       // unchecked and goes to build_card after the walk.
       if (value == "list")
         s.options.list_cards = true;
       else
         s.options.card.adapter = value;
       return true;
     }},
    {"video-memory", true,
     [](const std::string& value, ParseState& s, std::string* error) {
       s.options.card.video_memory_bytes = pc::parse_memory_size(value);
       if (s.options.card.video_memory_bytes) return true;
       *error = "vistaro: --video-memory takes 256K, 512K, 1M, 2M or 4M, not '" + value + "'";
       return false;
     }},
    {"paint-rate", true,
     [](const std::string& value, ParseState& s, std::string* error) {
       const std::optional<uint32_t> rate = parse_paint_rate(value);
       // Tests for a missing result, not for zero: "fast" gives a rate of 0, which is valid.
       if (!rate) {
         *error = "vistaro: --paint-rate takes pixels per second from 1 to " + std::to_string(kMaxPaintRate) +
                  " (such as 100000), xt, at, isa, vlb or fast (at once), not '" + frontend::printable(value) + "'";
         return false;
       }
       s.options.machine.paint_rate = *rate;
       return true;
     }},
    {"clock", true,
     [](const std::string& value, ParseState& s, std::string* error) {
       s.options.clock_given = true;
       if (value == "real")
         s.options.machine.virtual_clock = false;
       else if (value == "virtual")
         s.options.machine.virtual_clock = true;
       else {
         *error = "vistaro: --clock takes real or virtual, not '" + value + "'";
         return false;
       }
       return true;
     }},
    {"full-screen", false,
     [](const std::string&, ParseState& s, std::string*) {
       s.options.front_end.full_screen = true;
       return true;
     }},
    {"square-pixels", false,
     [](const std::string&, ParseState& s, std::string*) {
       s.options.front_end.square_pixels = true;
       return true;
     }},
    {"scale", true,
     [](const std::string& value, ParseState& s, std::string* error) {
       int scale = 0;
       const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), scale);
       // from_chars stops at the first character it cannot use, so the end is compared too: "2x"
       // reads 2 but stops at the x and is refused. An empty value or one too big for int sets ec,
       // and "-1" falls to the range test.
       if (ec != std::errc() || end != value.data() + value.size() || scale < 1 || scale > frontend::kMaxScale) {
         *error = "vistaro: --scale takes a whole number from 1 to " + std::to_string(frontend::kMaxScale) + ", not '" +
                  value + "'";
         return false;
       }
       s.options.front_end.scale = scale;
       return true;
     }},
    {"command-line", true,
     [](const std::string& value, ParseState& s, std::string*) {
       s.command_line = value;
       return true;
     }},
};

// Matches the whole name exactly; null tells the parse that the option is unknown.
const MachineOption* find_option(std::string_view name) {
  for (const auto& option : kMachineOptions)
    if (name == option.name) return &option;
  return nullptr;
}

// "--", "-h" and "--name..." are the host's; everything else is the program's.
bool looks_like_option(const std::string& arg) {
  return arg == "--" || arg == "-h" || (arg.size() >= 3 && arg.compare(0, 2, "--") == 0);
}

// The first letter from D: on that no drive of `config` takes.
char free_drive_letter(const pc::MachineConfig& config) {
  // Looks in both maps, since either can hold a letter. D to Y are tested; Z is the answer when
  // those are taken.
  for (char letter = 'D'; letter < 'Z'; ++letter)
    if (config.drives.count(letter) == 0 && config.file_drives.count(letter) == 0) return letter;
  return 'Z';
}

// The DOS command line of the arguments that are not machine options.
void build_dos_command(const std::vector<std::string>& arguments, const DeepStart& deep, HostOptions* options) {
  // Chosen first, because shell_form writes the letter into the DOS command and the drive made
  // below must carry the same one. With D: free, two readable files a.gif and b.gif give
  // file_drives['D'] both paths and dos_args "D:\*.*".
  const char letter = free_drive_letter(options->machine);
  ShellForm form = shell_form(arguments, options->machine, letter, deep);
  if (!form.files.empty()) options->machine.file_drives[letter] = std::move(form.files);
  options->dos_args = std::move(form.dos_args);
  options->not_shown = std::move(form.not_shown);
  options->nothing_to_show = form.nothing_to_show;
}

// --batch=OUT: the arguments are files and folders, and each run is headless.
bool take_batch_inputs(const std::vector<std::string>& arguments, const ParseState& state, std::string* error) {
  HostOptions& options = state.options;
  if (state.command_line) {
    *error = "vistaro: --batch takes files and folders, not --command-line";
    return false;
  }
  if (!options.snapshot_dir.empty()) {
    *error = "vistaro: --batch saves its own pictures; --snapshot cannot come with it";
    return false;
  }
  if (options.front_end.display != frontend::Display::automatic &&
      options.front_end.display != frontend::Display::none) {
    *error = "vistaro: --batch shows nothing; --display can only be none with it";
    return false;
  }
  if (arguments.empty()) {
    *error = "vistaro: --batch needs files or folders to show, as in vistaro --batch=out pics";
    return false;
  }
  options.batch_inputs = arguments;
  return true;
}

}  // namespace

// One pass with two flags: `quoted` keeps blanks as text, in_argument says that a word has begun.
// For example, a "b c" d gives a, b c and d. Backslashes are ordinary characters, so DOS paths
// survive and \" still toggles the quotes.
std::vector<std::string> split_dos_command_line(const std::string& command_line) {
  std::vector<std::string> args;
  std::string current;
  bool in_argument = false, quoted = false;
  for (const char c : command_line) {
    if (c == '"') {
      quoted = !quoted;
      // Set by the quote itself, so "" yields an empty argument instead of nothing.
      in_argument = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (in_argument) args.push_back(current);
      current.clear();
      in_argument = false;
    } else {
      current += c;
      in_argument = true;
    }
  }
  // Ends the last word, also when its quote was never closed: the blanks after that quote are then
  // part of it.
  if (in_argument) args.push_back(current);
  return args;
}

// The first error ends the parse; what was read before it stays in *options, which is then only
// partly filled.
bool parse_host_options(const std::vector<std::string>& args, HostOptions* options, std::string* error) {
  ParseState state{*options, std::nullopt};
  std::vector<std::string> arguments;  // the rest, in order
  bool options_ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // After "--" even "--help" or a second "--" is an argument.
    if (options_ended || !looks_like_option(arg)) {
      arguments.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    if (arg == "-h") {
      options->help = true;
      continue;
    }
    // The first "=" splits, so a value may hold more of them. For "--scale=3" it stands at 7, and
    // 7 - 2 leaves the five letters of the name.
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const MachineOption* option = find_option(name);
    if (option == nullptr) {
      *error = "vistaro: unknown option '" + arg + "' (see vistaro --help)";
      return false;
    }
    std::string value;
    if (equals != std::string::npos) {
      if (!option->takes_value) {
        *error = "vistaro: --" + name + " takes no value";
        return false;
      }
      value = arg.substr(equals + 1);
    } else if (option->takes_value) {
      if (i + 1 == args.size()) {
        *error = "vistaro: --" + name + " needs a value, as in --" + name + "=VALUE";
        return false;
      }
      // Takes the next word whatever it looks like, even "--" or another option, and steps past it
      // so that the loop does not read it again.
      value = args[++i];
    }
    if (!option->apply(value, state, error)) return false;
  }
  // Built only now, so that --adapter and --video-memory may come in either order. Help, version
  // and the card list skip it, so a card that cannot be built does not stop them.
  if (!options->help && !options->version && !options->list_cards) {
    BuiltCard built = build_card(options->card);
    if (!built.card) {
      *error = built.error;
      return false;
    }
    options->machine.card = std::move(*built.card);
  }
  DeepStart deep;
  // Must come before build_dos_command, which has to see the new drive to pick a free letter and
  // needs `deep` to rewrite paths. A default DeepStart has letter 0, meaning no such drive.
  if (!options->help && !options->version && !options->list_cards) deep = map_deep_start_folder(&options->machine);
  // Comes before the --command-line test so that a batch can refuse that option with its own
  // message.
  if (!options->batch_dir.empty()) return take_batch_inputs(arguments, state, error);
  if (state.command_line) {
    if (!arguments.empty()) {
      *error =
          "vistaro: --command-line gives the whole DOS command line; '" + arguments.front() + "' cannot come with it";
      return false;
    }
    options->dos_args = split_dos_command_line(*state.command_line);
    return true;
  }
  // Does not fail: arguments that cannot be shown are reported through not_shown and
  // nothing_to_show, and the parse still returns true.
  build_dos_command(arguments, deep, options);
  return true;
}

const char* host_help_text() {
  return "Usage: vistaro [machine options] [--] FILESPEC [/r]\n"
         "       vistaro [machine options] [--] FILE FILE... [/r]\n"
         "       vistaro [machine options] [--] DIR [/r]\n"
         "       vistaro --batch=OUT [machine options] [--] FILE|DIR...\n"
         "\n"
         "Shows every GIF file that FILESPEC matches (DOS wild cards * and ?), each in\n"
         "the 256-colour VGA or VESA mode that fits it best. Enter moves on; /r shows\n"
         "each file for ten seconds and starts over after the last, until Ctrl-C.\n"
         "Quote the file specification so that the viewer matches the wild cards:\n"
         "  vistaro 'pics/*.gif'\n"
         "A host path becomes a DOS path: drive C: is the host's root, the current\n"
         "directory is the host's, and '/' in the first argument becomes '\\'.\n"
         "Two or more arguments (an unquoted pics/*.gif, a file manager's choice, any\n"
         "mix of files, folders and quoted wild cards, /r anywhere) are shown in the\n"
         "order given, as one run, from a drive of their own (D:) whose root holds\n"
         "just those files; each one that gives nothing to show is named on standard\n"
         "error, and the status is then 1. A directory shows the GIF files in it, as\n"
         "a quoted 'DIR/*.gif' does.\n"
         "\n"
         "Machine options may come before or after the file arguments; one with a\n"
         "value takes it as --name=VALUE or --name VALUE.\n";
}

// Reads the same rows that find_option searches, so a new option appears here by itself.
std::vector<std::string> parsed_option_names() {
  std::vector<std::string> names;
  for (const auto& option : kMachineOptions) names.push_back(option.name);
  return names;
}

}  // namespace vistaro
