#include "app/host_entry.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/fails_at_first_picture_host.h"
#include "app/options.h"
#include "driver/driver.h"
#include "driver/version.h"
#include "frontend/front_end.h"
#include "frontend/snapshot_host.h"
#include "pc/machine.h"

namespace vistaro {
namespace {

constexpr int kUsageStatus = 2;

}  // namespace

int host_main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  HostOptions options;
  std::string error;
  if (!parse_host_options(args, &options, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return kUsageStatus;
  }
  if (options.help) {
    std::fputs(host_help_text(), stdout);
    std::fputs(frontend::help_text(), stdout);
    return 0;
  }
  if (options.list_cards) {
    for (const CardProfile& card : card_profiles())
      std::printf("%-16s %s\n", card.name.c_str(), card.description.c_str());
    return 0;
  }
  if (options.version) {
    std::printf("vistaro %s\n", VISTARO_VERSION);
    return 0;
  }
  if (!options.snapshot_dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.snapshot_dir, ec);
    if (ec) {
      std::fprintf(stderr, "vistaro: cannot create the snapshot folder '%s': %s\n", options.snapshot_dir.c_str(),
                   ec.message().c_str());
      return kUsageStatus;
    }
  }

  std::unique_ptr<pc::Host> host = frontend::make_host(options.front_end, !options.snapshot_dir.empty(), &error);
  if (!host && options.front_end.display == frontend::Display::automatic) {
    // Nothing to show pictures on: a run that never shows one (the usage
    // text, no match) still goes as usual; the first picture ends it.
    frontend::Options none = options.front_end;
    none.display = frontend::Display::none;
    std::string ignored;
    host = std::make_unique<FailsAtFirstPictureHost>(frontend::make_host(none, false, &ignored), error);
  }
  if (!host) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return kUsageStatus;
  }

  if (!options.snapshot_dir.empty()) {
    host = std::make_unique<frontend::SnapshotHost>(std::move(host), options.snapshot_dir);
  }

  std::fflush(stdout);
  pc::Machine machine(options.machine, *host);
  std::vector<std::string> dos_args{"VISTARO"};
  dos_args.insert(dos_args.end(), options.dos_args.begin(), options.dos_args.end());
  try {
    return machine.run(vistaro_main, dos_args);
  } catch (const NothingToShowOn& nothing) {
    std::fprintf(stderr, "%s\n", nothing.message.c_str());
    return kUsageStatus;
  }
}

}  // namespace vistaro
