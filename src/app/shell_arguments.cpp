#include "app/shell_arguments.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "frontend/printable_text.h"
#include "pc/dos_drives.h"
#include "pc/dos_listing.h"

namespace vistaro {
namespace {

bool is_roll_switch(const std::string& arg) { return strcasecmp(arg.c_str(), "/r") == 0; }

bool has_wild_cards(const std::string& arg) { return arg.find_first_of("*?") != std::string::npos; }

std::string not_shown_line(const std::string& name, const std::string& why) {
  return "vistaro: not shown: " + frontend::printable(name) + ": " + why;
}

// What a host entry that is neither a file nor a folder is.
const char* kind_of(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO, not a file";
  if (S_ISSOCK(mode)) return "a socket, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
  return "not a file";
}

// The host path of `file` as the program's drives would give it: its folder
// canonical, its own name as given (a link stays the name of the link); `file`
// as given where the host cannot name its folder so (deeper than PATH_MAX).
std::string absolute(const std::string& file) {
  const size_t slash = file.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
  char resolved[PATH_MAX];
  if (realpath(folder.c_str(), resolved) == nullptr) return file;
  return pc::join_host_path(resolved, slash == std::string::npos ? file : file.substr(slash + 1));
}

// A folder's own canonical host path, where the host can give it.
std::string canonical_folder(const std::string& folder) {
  char resolved[PATH_MAX];
  return realpath(folder.c_str(), resolved) != nullptr ? std::string(resolved) : folder;
}

// A folder given on its own: the program searches it for DIR\*.GIF.
std::vector<std::string> folder_command(std::string dir, const std::optional<std::string>& roll) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::string filespec = dir;
  std::replace(filespec.begin(), filespec.end(), '/', '\\');
  if (filespec.back() != '\\') filespec += '\\';
  filespec += "*.GIF";
  std::vector<std::string> args{filespec};
  if (roll) args.push_back(*roll);
  return args;
}

// Gathers the files of a list of names, and the lines for those not shown.
class ListGatherer {
 public:
  ListGatherer(const pc::MachineConfig& machine, const DeepStart& deep) : machine_(machine), deep_(deep) {}

  void add(const std::string& name, ShellForm* form) {
    struct stat st;
    if (stat(name.c_str(), &st) != 0) {
      const int error = errno;
      std::vector<std::string> found =
          drives().files_matching(dos_file_specification(reach_from_deep_start(name, deep_)));
      if (found.empty()) {
        form->not_shown.push_back(
            not_shown_line(name, has_wild_cards(name) ? "no file matches it" : std::strerror(error)));
      }
      form->files.insert(form->files.end(), found.begin(), found.end());
    } else if (S_ISREG(st.st_mode)) {
      if (access(name.c_str(), R_OK) != 0) {
        form->not_shown.push_back(not_shown_line(name, std::string("cannot be read: ") + std::strerror(errno)));
        return;
      }
      form->files.push_back(absolute(name));
    } else if (S_ISDIR(st.st_mode)) {
      add_folder(name, form);
    } else {
      form->not_shown.push_back(not_shown_line(name, kind_of(st.st_mode)));
    }
  }

 private:
  // A folder's GIF files, in the order a search for DIR\*.GIF walks them.
  void add_folder(const std::string& folder, ShellForm* form) {
    int error = 0;
    const auto listing = pc::Listing::read(canonical_folder(folder), {}, &error);
    if (listing == nullptr) {
      form->not_shown.push_back(
          not_shown_line(folder, std::string("the folder cannot be read: ") + std::strerror(error)));
      return;
    }
    const auto gifs = listing->ordinary_files_matching(pc::dosname::Pattern("*.GIF"));
    if (gifs.empty()) form->not_shown.push_back(not_shown_line(folder, "the folder holds no GIF file"));
    for (const pc::DirEntry* entry : gifs) form->files.push_back(listing->path_of(*entry));
  }

  pc::Drives& drives() {
    if (!drives_) drives_.emplace(machine_.drives, machine_.start_directory);
    return *drives_;
  }

  const pc::MachineConfig& machine_;
  const DeepStart& deep_;
  std::optional<pc::Drives> drives_;
};

}  // namespace

std::string dos_file_specification(const std::string& host_argument) {
  if (host_argument.find('/', 1) == std::string::npos) return host_argument;
  std::string dos_path = host_argument;
  for (char& c : dos_path)
    if (c == '/') c = '\\';
  return dos_path;
}

ShellForm shell_form(const std::vector<std::string>& arguments, const pc::MachineConfig& machine, char file_drive,
                     const DeepStart& deep) {
  ShellForm form;
  std::vector<std::string> names;
  std::optional<std::string> roll;
  for (const auto& arg : arguments) {
    if (arguments.size() >= 2 && is_roll_switch(arg)) {
      if (!roll) roll = arg;
    } else {
      names.push_back(arg);
    }
  }
  if (names.empty()) {
    form.dos_args = arguments;  // nothing, or only switches: the first is the file specification
    return form;
  }
  if (names.size() == 1) {
    const std::string& name = names.front();
    struct stat st;
    if (stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      form.dos_args = folder_command(reach_from_deep_start(name, deep), roll);
    } else if (stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      form.not_shown.push_back(not_shown_line(name, kind_of(st.st_mode)));
      form.nothing_to_show = true;
    } else if (stat(name.c_str(), &st) == 0) {
      // The file itself, on a drive of its own: its folder is never read,
      // however many files it holds.
      form.files = {absolute(name)};
      form.dos_args = {std::string(1, file_drive) + ":\\*.*"};
      if (roll) form.dos_args.push_back(*roll);
    } else {
      form.dos_args = {dos_file_specification(reach_from_deep_start(name, deep))};
      if (roll) form.dos_args.push_back(*roll);
    }
    return form;
  }
  ListGatherer gatherer(machine, deep);
  for (const auto& name : names) gatherer.add(name, &form);
  if (form.files.empty()) {
    form.nothing_to_show = true;
    return form;
  }
  form.dos_args = {std::string(1, file_drive) + ":\\*.*"};
  if (roll) form.dos_args.push_back(*roll);
  return form;
}

}  // namespace vistaro
