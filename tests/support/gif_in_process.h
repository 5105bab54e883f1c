// The program's GIF input in the test's own process: a machine whose drive C:
// is a temporary folder, the program state at its start values, and a mode
// table whose one entry records what the decoder hands to its hooks.
#pragma once

#include <optional>
#include <string>

#include "pc/card.h"
#include "pc/machine.h"
#include "support/gif_lzw_test_support.h"
#include "support/harness.h"
#include "support/test_host.h"
#include "viewer/gif/gif.h"

namespace gif_lzw_test {

inline pc::MachineConfig in_folder_config(const std::string& folder) {
  pc::MachineConfig config;
  config.card = pc::vga_card();
  config.virtual_clock = true;
  config.log_calls = true;
  config.drives['C'] = folder;
  config.start_directory = folder;
  return config;
}

class InProcess {
 public:
  InProcess() : machine_(in_folder_config(dir_.path()), host_) {
    reset_program_state();
    CurrentWorkingDirectory = reinterpret_cast<char*>(check_malloc(128));
    std::strcpy(CurrentWorkingDirectory, "C:\\");
    allocate_stack_area();
    // One mode, the built-in one, with hooks that record.
    ModeList[0] = VideoModeEntry{320, 320, 200, 256, 0x13, 0xA000, 0, 64, 64, record_init, record_pixel};
    ModeCount = 1;
  }
  ~InProcess() { reset_program_state(); }

  const harness::TempDir& dir() const { return dir_; }
  pc::Machine& machine() { return machine_; }

  // Shows one file as the file loop does; the pixels handed to plot_pixel.
  // A stop ends it early; its status is in `stopped`.
  std::vector<uint8_t> show(const Bytes& file, std::optional<int>* stopped = nullptr) {
    dir_.write("A.GIF", file);
    recorded_pixels.clear();
    recorded_inits = 0;
    file_handle = dos::open_file("A.GIF", 0);
    EXPECT_GE(file_handle, 0);
    discard_read_ahead();
    try {
      display_file();
    } catch (const pc::ProgramExit& exit) {
      if (stopped)
        *stopped = exit.status;
      else
        ADD_FAILURE() << "the run stopped with status " << int(exit.status) << ": " << host_.output;
    }
    dos::close_file(file_handle);
    return recorded_pixels;
  }

 private:
  harness::TempDir dir_;
  harness::TestHost host_;
  pc::Machine machine_;
};

}  // namespace gif_lzw_test
