// Runs the whole program on a scripted machine, in a child process of its
// own (a fresh program each time, and a crash fails only its own test), and
// reports what a user and the tests can see afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "support/temp_dir.h"

namespace harness {

struct Scenario {
  // The DOS command line after the program's name.
  std::vector<std::string> args;
  pc::MachineConfig config = default_config();
  // Keys waiting in the keyboard buffer from the start; after them, the end
  // of input (every further key read gives a carriage return).
  std::string keys;
  // Ctrl-Break is pressed at the n-th pause (a key wait or a Get Time call of
  // a timed wait), counted from 1; 0: never. A rolling demo ends no other way.
  uint32_t break_at_pause = 0;
  // Runs in the child at every pause, with the pause's number: a test can
  // change the host's files while the program waits.
  std::function<void(uint32_t pause)> at_pause;
  // A run that pauses more often than this is taken to hang: the child is
  // ended and the outcome says so.
  uint32_t max_pauses = 200000;
  // Copy the card's whole video memory into the outcome, not only the
  // visible screen.
  bool capture_video_memory = false;
  // Runs in the child after the program's state is put to its start values
  // and before the program starts: a test can set a switch of the program
  // (lzw_fast_path) for this run only.
  std::function<void()> before_run;

  static pc::MachineConfig default_config() {
    pc::MachineConfig config;
    config.virtual_clock = true;
    config.log_calls = true;
    return config;
  }
};

struct Outcome {
  bool exited = false;  // false: the child crashed or was killed
  std::string crash;    // how, when it did not exit
  int status = -1;      // the program's exit status
  std::string output;   // standard output, byte for byte
  // DOS state after the run.
  uint8_t drive = 0;                        // A = 0
  std::map<char, std::string> directories;  // every configured drive's current directory
  uint8_t break_check = 0;
  int open_handles = 0;
  // The adapter after the run.
  uint16_t mode = 0;
  bool graphics = false;
  uint16_t width = 0, height = 0, bytes_per_line = 0;
  std::vector<uint8_t> screen;        // the visible screen, width x height, row by row
  std::vector<uint8_t> video_memory;  // all of it, with Scenario::capture_video_memory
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
  uint32_t heap_allocations = 0;  // allocations asked for, granted or refused
  uint32_t pauses = 0;
  std::vector<std::pair<uint16_t, uint16_t>> tones;  // hz, ms

  // Calls of one interrupt, and of one interrupt and AX value.
  std::vector<pc::CallRecord> calls_of(uint8_t interrupt) const;
  std::vector<pc::CallRecord> calls_of(uint8_t interrupt, uint16_t ax) const;
  // The names the program gave DOS Open (3Dh, any access mode), in order.
  std::vector<std::string> opened() const;
  // The byte of the visible screen at column x, row y.
  uint8_t pixel(uint16_t x, uint16_t y) const { return screen.at(size_t{y} * width + x); }
};

Outcome run(const Scenario& scenario);

// A scenario whose drive C: is `folder`, current at start (so the program
// sees C:\ and the files in it).
Scenario in_folder(const std::string& folder, std::vector<std::string> args);

}  // namespace harness
