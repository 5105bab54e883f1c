// An in-process host for the DOS tests: scripted keys, captured standard
// output, tones, sleeps and pauses; and the temporary host folder.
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

#include "pc/host.h"
#include "pc/machine.h"
#include "support/temp_dir.h"
#include "support/test_host.h"
#include "viewer/seam/dos.h"

namespace dostest {

using TestHost = harness::TestHost;

using Folder = harness::TempDir;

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
