// An in-process host for the DOS tests: scripted keys, captured standard
// output, tones, sleeps and pauses; and a temporary host folder.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pc/dos.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "support/test_host.h"

namespace dostest {

using TestHost = harness::TestHost;

// A folder under /tmp, removed with everything in it.
class Folder {
 public:
  Folder() {
    char name[] = "/tmp/vistaro-dos-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const std::string& path() const { return path_; }
  std::string at(const std::string& relative) const { return path_ + "/" + relative; }
  // Writes `bytes` to a file, making its folders.
  std::string file(const std::string& relative, const std::string& bytes = "x") const {
    const std::string full = at(relative);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream(full, std::ios::binary) << bytes;
    return full;
  }
  std::string dir(const std::string& relative) const {
    std::filesystem::create_directories(at(relative));
    return at(relative);
  }
  std::string fifo(const std::string& relative) const {
    mkfifo(at(relative).c_str(), 0600);
    return at(relative);
  }

 private:
  std::string path_;
};

// A machine with C: over `folder`, current there, calls logged.
inline pc::MachineConfig config_in(const Folder& folder) {
  pc::MachineConfig config;
  config.drives['C'] = folder.path();
  config.start_directory = folder.path();
  config.virtual_clock = true;
  config.log_calls = true;
  return config;
}

// The names Find First/Next report for `filespec`, in order.
inline std::vector<std::string> found_names(const char* filespec, uint8_t attrib = 0) {
  std::vector<std::string> names;
  dos::ffblk record{};
  for (bool found = dos::find_first(filespec, &record, attrib); found; found = dos::find_next(&record))
    names.emplace_back(record.ff_name);
  return names;
}

}  // namespace dostest
