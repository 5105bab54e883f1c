// The viewer on the terminal front end with a machine fault, for the tests
// that check the terminal after each stop (tests/fault_terminal_test.cpp):
//
//   vistaro_fault_host [--fail-allocation=N] [--fail-read=N] FILESPEC [OPTIONS...]
//
// The rest of the command line is the DOS command line, as for vistaro.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "frontend/front_end.h"
#include "pc/machine.h"
#include "viewer/driver/driver.h"

int main(int argc, char** argv) {
  pc::MachineConfig config;
  std::vector<std::string> dos_args{"VISTARO"};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--fail-allocation=", 0) == 0) {
      config.fail_allocation_at = static_cast<uint32_t>(std::strtoul(arg.c_str() + 18, nullptr, 10));
    } else if (arg.rfind("--fail-read=", 0) == 0) {
      config.fail_read_at = static_cast<uint32_t>(std::strtoul(arg.c_str() + 12, nullptr, 10));
    } else {
      dos_args.push_back(arg);
    }
  }
  frontend::Options options;
  options.display = frontend::Display::terminal;
  frontend::HostChoice choice = frontend::make_host(options, false);
  if (!choice.host) {
    std::fprintf(stderr, "%s\n", choice.error.c_str());
    return 2;
  }
  std::unique_ptr<pc::Host> host = std::move(choice.host);
  std::fflush(stdout);
  pc::Machine machine(config, *host);
  return machine.run(vistaro_main, dos_args);
}
