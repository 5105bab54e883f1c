#include "app/options.h"

#include <charconv>

namespace vistaro {
namespace {

bool take_value(const std::string& arg, const std::string& name, std::string* value) {
  const std::string prefix = "--" + name + "=";
  if (arg.compare(0, prefix.size(), prefix) != 0) return false;
  *value = arg.substr(prefix.size());
  return true;
}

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

}  // namespace

std::string dos_file_specification(const std::string& host_argument) {
  if (host_argument.find('/', 1) == std::string::npos) return host_argument;
  std::string dos_path = host_argument;
  for (char& c : dos_path)
    if (c == '/') c = '\\';
  return dos_path;
}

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
  size_t i = 0;
  bool verbatim = false;
  std::string verbatim_line;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) break;
    std::string value;
    if (arg == "--help") {
      options->help = true;
    } else if (arg == "--version") {
      options->version = true;
    } else if (take_value(arg, "display", &value)) {
      if (!parse_display(value, &options->front_end.display)) {
        *error = "vistaro: --display takes auto, window, terminal or none, not '" + value + "'";
        return false;
      }
    } else if (take_value(arg, "snapshot", &value)) {
      if (value.empty()) {
        *error = "vistaro: --snapshot needs a folder, as in --snapshot=shots";
        return false;
      }
      options->snapshot_dir = value;
    } else if (take_value(arg, "adapter", &value)) {
      if (value == "list")
        options->list_cards = true;
      else
        options->card.adapter = value;
    } else if (take_value(arg, "video-memory", &value)) {
      options->card.video_memory_bytes = pc::parse_memory_size(value);
      if (!options->card.video_memory_bytes) {
        *error = "vistaro: --video-memory takes 256K, 512K, 1M, 2M or 4M, not '" + value + "'";
        return false;
      }
    } else if (take_value(arg, "paint-rate", &value)) {
      const std::optional<uint32_t> rate = parse_paint_rate(value);
      if (!rate) {
        *error = "vistaro: --paint-rate takes pixels per second (such as 100000), xt, at, isa, vlb or fast, not '" +
                 value + "'";
        return false;
      }
      options->machine.paint_rate = *rate;
    } else if (take_value(arg, "clock", &value)) {
      if (value == "real")
        options->machine.virtual_clock = false;
      else if (value == "virtual")
        options->machine.virtual_clock = true;
      else {
        *error = "vistaro: --clock takes real or virtual, not '" + value + "'";
        return false;
      }
    } else if (arg == "--full-screen") {
      options->front_end.full_screen = true;
    } else if (arg == "--square-pixels") {
      options->front_end.square_pixels = true;
    } else if (take_value(arg, "scale", &value)) {
      int scale = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), scale);
      if (ec != std::errc() || end != value.data() + value.size() || scale < 1 || scale > 16) {
        *error = "vistaro: --scale takes a whole number from 1 to 16, not '" + value + "'";
        return false;
      }
      options->front_end.scale = scale;
    } else if (take_value(arg, "command-line", &value)) {
      verbatim = true;
      verbatim_line = value;
    } else {
      *error = "vistaro: unknown option '" + arg + "' (see vistaro --help)";
      return false;
    }
  }
  if (!options->help && !options->version && !options->list_cards) {
    BuiltCard built = build_card(options->card);
    if (!built.card) {
      *error = built.error;
      return false;
    }
    options->machine.card = std::move(*built.card);
  }
  if (verbatim) {
    if (i < args.size()) {
      *error = "vistaro: --command-line gives the whole DOS command line; nothing may follow it";
      return false;
    }
    options->dos_args = split_dos_command_line(verbatim_line);
    return true;
  }
  options->dos_args.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  if (!options->dos_args.empty()) options->dos_args[0] = dos_file_specification(options->dos_args[0]);
  return true;
}

const char* host_help_text() {
  return "Usage: vistaro [machine options] [--] FILESPEC [/r]\n"
         "\n"
         "Shows every GIF file that FILESPEC matches (DOS wild cards * and ?), each in\n"
         "the 256-colour VGA or VESA mode that fits it best. Enter moves on; /r shows\n"
         "each file for ten seconds and starts over after the last, until Ctrl-C.\n"
         "Quote the file specification so that the shell leaves the wild cards alone:\n"
         "  vistaro 'pics/*.gif'\n"
         "A host path becomes a DOS path: drive C: is the host's root, the current\n"
         "directory is the host's, and '/' in the first argument becomes '\\'.\n"
         "\n"
         "Machine options:\n"
         "  --help                 this text\n"
         "  --version              the version\n"

         "  --snapshot=DIR         save the screen at every pause as DIR/0001.png, ...\n"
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
