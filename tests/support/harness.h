// Runs the whole program on a scripted machine, in a child process of its
// own (a fresh program each time, and a crash fails only its own test), and
// reports what a user and the tests can see afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace harness {

struct Scenario {
  // The DOS command line after the program's name.
  std::vector<std::string> args;
  pc::MachineConfig config = default_config();
  // Keys waiting in the keyboard buffer from the start; after them, the end
  // of input (every further key read gives a carriage return).
  std::string keys;
  // Ends the run after this many DOS Get Time calls (a rolling demo never
  // ends by itself); 0: no limit.
  uint32_t stop_after_get_time_calls = 0;

  static pc::MachineConfig default_config() {
    pc::MachineConfig config;
    config.virtual_clock = true;
    config.log_calls = true;
    return config;
  }
};

struct Outcome {
  bool exited = false;      // false: the child crashed or was killed
  std::string crash;        // how, when it did not exit
  int status = -1;          // the program's exit status
  std::string output;       // standard output, byte for byte
  // DOS state after the run.
  uint8_t drive = 0;                          // A = 0
  std::map<char, std::string> directories;    // every configured drive's current directory
  uint8_t break_check = 0;
  int open_handles = 0;
  // The adapter after the run.
  uint16_t mode = 0;
  bool graphics = false;
  uint16_t width = 0, height = 0, bytes_per_line = 0;
  std::vector<uint8_t> video_memory;  // the first width x ... bytes: see screen()
  std::vector<uint8_t> dac;           // 768 bytes
  std::vector<uint8_t> palette;       // 16 bytes
  std::vector<pc::CallRecord> calls;
  // Snapshots of the visible screen taken at each pause (mode, DAC, pixels).
  struct Frame {
    uint16_t mode = 0, width = 0, height = 0;
    std::vector<uint8_t> pixels;  // width x height
    std::vector<uint8_t> dac;     // 768
  };
  std::vector<Frame> frames;
  uint32_t heap_blocks_in_use = 0;
  uint32_t key_reads = 0;
  std::vector<std::pair<uint16_t, uint16_t>> tones;  // hz, ms

  // Calls of one interrupt, and of one AX value (or AH for DOS calls).
  std::vector<pc::CallRecord> calls_of(uint8_t interrupt) const;
};

Outcome run(const Scenario& scenario);

// A temporary host folder, removed with its contents at the end of scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // Writes a file (creating folders) and returns its host path.
  std::string write(const std::string& relative, const std::vector<uint8_t>& bytes) const;
  std::string mkdir(const std::string& relative) const;

 private:
  std::string path_;
};

}  // namespace harness
