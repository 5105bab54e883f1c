/*
 * Moves a run whose start folder is too deep for DOS onto a drive of its own, then rewrites path
 * arguments to suit. map_deep_start_folder comes first; the DeepStart it returns tells
 * reach_from_deep_start whether and from where to redirect.
 */
#include "app/start_drive.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "pc/dos_drives.h"

namespace vistaro {

namespace {

std::string host_current_directory() {
  // Unlike a fixed buffer, this names folders deeper than PATH_MAX too.
  char* cwd = getcwd(nullptr, 0);
  if (cwd == nullptr) return {};
  std::string path(cwd);
  std::free(cwd);
  return path;
}

char free_letter_from_e(const pc::MachineConfig& machine) {
  for (char letter = 'E'; letter < 'Z'; ++letter)
    if (machine.drives.count(letter) == 0 && machine.file_drives.count(letter) == 0) return letter;
  return 'Z';
}

}  // namespace

DeepStart map_deep_start_folder(pc::MachineConfig* machine) {
  std::string start = machine->start_directory.empty() ? host_current_directory() : machine->start_directory;
  // PATH_MAX counts the terminating zero, hence less than.
  const bool nameable = !start.empty() && start.size() < PATH_MAX;
  if (nameable) {
    const pc::Drives drives(machine->drives, start);
    if (drives.directory_text(drives.current()).size() <= kDosDirectoryLimit) return {};
  } else {
    start = ".";
  }
  // An empty folder marks a start the host cannot name; relative arguments then stay as typed.
  DeepStart deep{free_letter_from_e(*machine), nameable ? start : std::string()};
  machine->drives[deep.letter] = start;
  machine->start_directory = start;
  return deep;
}

std::string reach_from_deep_start(const std::string& host_argument, const DeepStart& start) {
  if (start.letter == 0 || host_argument.empty()) return host_argument;
  if (host_argument.front() == '/') return "C:" + host_argument;
  if (start.folder.empty()) return host_argument;
  // From /a/b, "x/../../c" becomes "../c" and then C:/a/c; "x/../c" stays inside and is returned
  // as typed.
  const std::filesystem::path relative = std::filesystem::path(host_argument).lexically_normal();
  if (relative.empty() || *relative.begin() != "..") return host_argument;
  return "C:" + (std::filesystem::path(start.folder) / relative).lexically_normal().string();
}

}  // namespace vistaro
