#include "app/options.h"

#include <charconv>
#include <optional>

#include "frontend/printable_text.h"

namespace vistaro {
namespace {

// What the parse gathers beside the options themselves.
struct ParseState {
  HostOptions& options;
  std::optional<std::string> command_line;  // --command-line, verbatim
};

struct MachineOption {
  const char* name;  // without the leading "--"
  bool takes_value;
  // Takes the option's value (empty for one without); false with a message.
  bool (*apply)(const std::string& value, ParseState& state, std::string* error);
};

bool parse_display(const std::string& value, frontend::Display* display) {
  if (value == "auto")
    *display = frontend::Display::automatic;
  else if (value == "window")
    *display = frontend::Display::window;
  else if (value == "terminal")
    *display = frontend::Display::terminal;
  else if (value == "none")
    *display = frontend::Display::none;
  else
    return false;
  return true;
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
       *error = "vistaro: --display takes auto, window, terminal or none, not '" + value + "'";
       return false;
     }},
    {"snapshot", true,
     [](const std::string& value, ParseState& s, std::string* error) {
       if (value.empty()) {
         *error = "vistaro: --snapshot needs a folder, as in --snapshot=shots";
         return false;
       }
       s.options.snapshot_dir = value;
       return true;
     }},
    {"batch", true,
     [](const std::string& value, ParseState& s, std::string* error) {
       if (value.empty()) {
         *error = "vistaro: --batch needs a folder, as in --batch=out";
         return false;
       }
       s.options.batch_dir = value;
       return true;
     }},
    {"adapter", true,
     [](const std::string& value, ParseState& s, std::string*) {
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
       if (ec != std::errc() || end != value.data() + value.size() || scale < 1 || scale > 16) {
         *error = "vistaro: --scale takes a whole number from 1 to 16, not '" + value + "'";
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
  for (char letter = 'D'; letter < 'Z'; ++letter)
    if (config.drives.count(letter) == 0 && config.file_drives.count(letter) == 0) return letter;
  return 'Z';
}

// The DOS command line of the arguments that are not machine options.
void build_dos_command(const std::vector<std::string>& arguments, const DeepStart& deep, HostOptions* options) {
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

std::vector<std::string> split_dos_command_line(const std::string& command_line) {
  std::vector<std::string> args;
  std::string current;
  bool in_argument = false, quoted = false;
  for (const char c : command_line) {
    if (c == '"') {
      quoted = !quoted;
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
  if (in_argument) args.push_back(current);
  return args;
}

bool parse_host_options(const std::vector<std::string>& args, HostOptions* options, std::string* error) {
  ParseState state{*options, std::nullopt};
  std::vector<std::string> arguments;  // the rest, in order
  bool options_ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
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
      value = args[++i];
    }
    if (!option->apply(value, state, error)) return false;
  }
  if (!options->help && !options->version && !options->list_cards) {
    BuiltCard built = build_card(options->card);
    if (!built.card) {
      *error = built.error;
      return false;
    }
    options->machine.card = std::move(*built.card);
  }
  DeepStart deep;
  if (!options->help && !options->version && !options->list_cards) deep = map_deep_start_folder(&options->machine);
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
         "value takes it as --name=VALUE or --name VALUE.\n"
         "  --help, -h             this text\n"
         "  --version              the version\n"
         "  --snapshot=DIR         save the screen at every pause as DIR/0001.png, ...\n"
         "                         (numbering goes on after the highest file there,\n"
         "                         none is replaced; DIR/index.tsv names each picture)\n"
         "  --batch=OUT            each FILE, and each GIF file below each DIR, a run of\n"
         "                         its own, shown on nothing: its picture saved as\n"
         "                         OUT/<the path as given>.png (never replacing a file;\n"
         "                         one already there is skipped), a line for each in\n"
         "                         OUT/batch.tsv; the clock is virtual unless --clock\n"
         "                         says; status 1 when any input was not shown\n"
         "  --adapter=CARD         vesa (default: VGA with VESA modes up to 1280x1024)\n"
         "                         or vga (mode 13h only)\n"
         "  --adapter=NAME         a card profile by name (--adapter=list shows them),\n"
         "  --adapter=FILE         or a card described in a TOML file (see the README)\n"
         "  --video-memory=SIZE    256K, 512K, 1M, 2M or 4M (default); VESA modes that\n"
         "                         do not fit are reported as not supported\n"
         "  --paint-rate=RATE      paint pictures in at RATE pixels per second, row by\n"
         "                         row as the old PCs did: a number, or xt (15000),\n"
         "                         at (50000), isa (200000), vlb (1000000); fast\n"
         "                         (default) paints at once\n"
         "  --clock=CLOCK          real (default) or virtual (waits take no time)\n"
         "  --command-line=TEXT    the DOS command line exactly as given, split by DOS\n"
         "                         rules, with no change to its slashes\n"
         "  --                     ends the machine options\n"
         "\n"
         "Front ends:\n";
}

}  // namespace vistaro
