#include "app/host_entry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "app/batch.h"
#include "app/failing_file.h"
#include "app/fails_at_first_picture_host.h"
#include "app/one_round_host.h"
#include "app/option_table.h"
#include "app/options.h"
#include "frontend/front_end.h"
#include "frontend/printable_text.h"
#include "frontend/program_output.h"
#include "frontend/snapshot_host.h"
#include "frontend/stop_signals.h"
#include "pc/machine.h"
#include "viewer/driver/driver.h"
#include "viewer/driver/version.h"

namespace vistaro {
namespace {

constexpr int kUsageStatus = 2;

// After the version: the project's licence, and where the installed copy of
// it and of the licences of what the binary carries (toml++, the C++ runtime)
// is to be found.
constexpr const char* kLicenceText =
    "Copyright (c) 2026-2027 The Vistaro developers\n"
    "Released under the MIT licence; " VISTARO_DOC_DIR
    "/copyright gives it and the\n"
    "licences of toml++ and the GNU C++ runtime compiled into this binary.\n";

// Standard output of the host's own texts (help, version), checked at the end.
// The program's text as lines for a message box: each line made printable,
// the bell and the carriage returns of DOS's line ends left out.
std::string message_lines(const std::string& said) {
  std::string out, line;
  for (char c : said) {
    if (c == '\a' || c == '\r') continue;
    if (c != '\n') {
      line += c;
      continue;
    }
    if (!line.empty()) out += frontend::printable(line) + "\n";
    line.clear();
  }
  if (!line.empty()) out += frontend::printable(line) + "\n";
  return out;
}

int finish_host_output(int status) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  std::fprintf(stderr, "vistaro: cannot write to standard output: %s\n", std::strerror(errno));
  return 1;
}

std::string current_folder() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

int run_host(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  HostOptions options;
  std::string error;
  if (!parse_host_options(args, &options, &error)) {
    std::fprintf(stderr, "%s\n", frontend::printable(error).c_str());
    return kUsageStatus;
  }
  if (options.help) {
    std::fputs(help_text().c_str(), stdout);
    return finish_host_output(0);
  }
  if (options.list_cards) {
    for (const CardProfile& card : card_profiles())
      std::printf("%-16s %s\n", card.name.c_str(), card.description.c_str());
    return 0;
  }
  if (options.version) {
    std::printf("vistaro %s\n%s", VISTARO_VERSION, kLicenceText);
    return finish_host_output(0);
  }
  if (!options.batch_dir.empty()) return run_batch(options);
  // From here a stop signal is kept for the run, however early it comes.
  frontend::StopSignals::catch_from_start();

  // Said before the run, so that it stands above the pictures' messages.
  for (const std::string& line : options.not_shown) std::fprintf(stderr, "%s\n", frontend::printable(line).c_str());
  if (options.nothing_to_show) return 1;

  frontend::HostChoice choice = frontend::make_host(options.front_end, !options.snapshot_dir.empty());
  // Nobody watches a run that shows nothing on the virtual clock: a rolling
  // demo of it ends after a round that saved nothing new, or, with nothing
  // saved at all, after its first round.
  const bool unwatched = choice.host && choice.shown_on == frontend::Display::none && options.machine.virtual_clock;
  std::unique_ptr<pc::Host> host = std::move(choice.host);
  const frontend::Display shown_on = host ? choice.shown_on : frontend::Display::none;
  if (!host && options.front_end.display == frontend::Display::automatic) {
    // Nothing to show pictures on: a run that never shows one (the usage
    // text, no match) still goes as usual; the first picture ends it.
    frontend::Options none = options.front_end;
    none.display = frontend::Display::none;
    host = std::make_unique<FailsAtFirstPictureHost>(frontend::make_host(none, false).host, choice.error);
  }
  if (!host) {
    std::fprintf(stderr, "%s\n", frontend::printable(choice.error).c_str());
    return kUsageStatus;
  }

  if (unwatched && options.snapshot_dir.empty()) host = std::make_unique<OneRoundHost>(std::move(host));
  auto watch = std::make_unique<FailingFileWatch>(std::move(host));
  const FailingFileWatch& failing_file = *watch;
  host = std::move(watch);

  frontend::SnapshotHost* snapshots = nullptr;
  if (!options.snapshot_dir.empty()) {
    auto snapshot_host = std::make_unique<frontend::SnapshotHost>(std::move(host), options.snapshot_dir);
    snapshots = snapshot_host.get();
    host = std::move(snapshot_host);
  }

  const std::string start_folder =
      options.machine.start_directory.empty() ? current_folder() : options.machine.start_directory;
  std::fflush(stdout);
  // A signal before the program could take it as its user break waits for
  // it to be ready, so that the break is always said.
  options.machine.stops_wait_for_break_handler = true;
  pc::Machine machine(options.machine, *host);
  if (snapshots != nullptr && unwatched) snapshots->end_stale_rolling_demo();
  std::vector<std::string> dos_args{"VISTARO"};
  dos_args.insert(dos_args.end(), options.dos_args.begin(), options.dos_args.end());
  int status = 0;
  try {
    status = machine.run(vistaro_main, dos_args);
  } catch (const NothingToShowOn& nothing) {
    std::fprintf(stderr, "%s\n", frontend::printable(nothing.message).c_str());
    return kUsageStatus;
  }

  // The program's message stays where it was; which file it was goes to
  // standard error, which a launcher without a terminal still logs.
  if (status == 1) {
    if (const auto file = failing_file.file_in_hand()) {
      const std::string line = failing_file_line(*file);
      std::fprintf(stderr, "%s\n", line.c_str());
      // The window closed with the return to text mode: a last screen says it.
      if (failing_file.shown_in_hand())
        frontend::show_last_screen(shown_on, message_lines(failing_file.said_since()) + line);
    }
  }
  struct stat st;
  if (!start_folder.empty() && stat(start_folder.c_str(), &st) != 0) {
    std::fprintf(stderr, "vistaro: the folder the run started in, %s, is gone: %s\n",
                 frontend::printable(start_folder).c_str(), std::strerror(errno));
  }
  const bool host_failed =
      (snapshots != nullptr && snapshots->snapshots_failed() > 0) || frontend::program_output_error() != 0;
  if ((host_failed || !options.not_shown.empty()) && status == 0) status = 1;
  if (const int signal_number = frontend::StopSignals::ending_signal()) status = 128 + signal_number;
  return status;
}

}  // namespace

int host_main(int argc, char** argv) {
  // The host's failures unwind out of the run, so that the front end has put
  // the terminal back before the message is written.
  try {
    return run_host(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("vistaro: out of memory\n", stderr);
    return 1;
  } catch (const pc::HostFailure& failure) {
    std::fprintf(stderr, "%s\n", frontend::printable(failure.message).c_str());
    return pc::kHostFailureStatus;
  }
}

}  // namespace vistaro
