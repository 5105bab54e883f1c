// The emulated PC as one object: address space, heap, DOS over the host file
// system, adapter and BIOS, keyboard, clock and speaker, and the log of the
// calls the program makes. There is one machine per process (the program's
// DOS and BIOS calls reach it through Machine::current()).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/card.h"
#include "pc/host.h"

namespace pc {

class Adapter;
class Dos;
class Heap;
class PaintPacer;

// Thrown by DOS function 4Ch (and by the Ctrl-Break exit): unwinds the
// program to the host entry, so nothing above the call runs.
struct ProgramExit {
  uint8_t status;
};

// Thrown by a DOS service when the host itself fails under it (no file
// descriptor or memory left, a folder the host may not read): such a failure
// is not the program's to explain, so the run ends and the host entry names
// it on standard error, with kHostFailureStatus.
struct HostFailure {
  std::string message;
};
constexpr uint8_t kHostFailureStatus = 1;

// How a host whose call stack cannot carry a C++ exception ends a run (the
// browser build suspends the stack at every wait, and such a stack cannot be
// unwound by one): called with the status, and for a failure of the host
// with its message (empty otherwise). It must not return.
using ProgramEnding = void (*)(uint8_t status, std::string_view host_failure);
void set_program_ending(ProgramEnding ending);

// Ends the program from wherever it is with `status`: through the installed
// ending, else by throwing ProgramExit.
[[noreturn]] void end_program(uint8_t status);

// Ends the run for a failure of the host under a DOS service: through the
// installed ending (kHostFailureStatus and the message), else by throwing
// HostFailure.
[[noreturn]] void fail_host(std::string message);

// One BIOS or DOS call as the program made it.
struct CallRecord {
  uint8_t interrupt = 0;  // 10h or 21h (23h for the Ctrl-Break exit)
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, es = 0, di = 0;
  std::string detail;  // a DOS call's name argument, or what was unhandled
};

struct MachineConfig {
  Card card = default_vesa_card();
  bool virtual_clock = false;
  // Free far heap in bytes, in conventional memory.
  uint32_t heap_bytes = 400u * 1024;
  // Faults for tests, counted from 1; 0 for none.
  uint32_t fail_allocation_at = 0;  // the n-th heap allocation is refused
  uint32_t fail_read_at = 0;        // the n-th DOS read fails
  uint32_t break_at_dos_call = 0;   // Ctrl-Break is pressed before the n-th DOS call
  // Drive letter (upper case) to host folder; C: is the host root unless set.
  std::map<char, std::string> drives;
  // Drive letter (upper case) to host files: a drive whose root holds exactly
  // these files, in this order, under their own names (aliases where a name is
  // not 8.3), and no folders. A letter in `drives` as well is a folder drive.
  std::map<char, std::vector<std::string>> file_drives;
  // The host folder that is current at start (its drive becomes current);
  // empty: the host's current directory, on drive C:.
  std::string start_directory;
  uint8_t break_check_at_start = 0;
  // A stop requested before the program has a Ctrl-Break handler of its own
  // waits for one instead of taking DOS's default exit, which says nothing:
  // a user break asked for in the first moments of a run (a signal) is then
  // the program's, with its message. A program that ends before it
  // installs one ends its own way.
  bool stops_wait_for_break_handler = false;
  // Keep the log of calls (tests); off for ordinary runs.
  bool log_calls = false;
  // Pixels per second that the program paints at (pc/paint_pace.h); 0: as
  // fast as the host can.
  uint32_t paint_rate = 0;
};

class Machine {
 public:
  Machine(MachineConfig config, Host& host);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The machine of this process; exists from construction to destruction.
  static Machine& current() { return *current_; }

  // Runs the DOS program `entry` with its argument strings (argv[0] is the
  // program's name) and returns its exit status, normal end or terminate.
  int run(int (*entry)(int, char**), const std::vector<std::string>& args);

  const MachineConfig& config() const { return config_; }
  Host& host() { return host_; }
  Adapter& adapter() { return *adapter_; }
  Dos& dos() { return *dos_; }
  Heap& heap() { return *heap_; }
  // The pace of painting, or null when the program paints as fast as it can.
  PaintPacer* pacer() { return pacer_.get(); }

  // A stop request, as the host makes it through its StopChannel: sets DOS's
  // break flag. Safe to call from a signal handler.
  void request_stop() { stop_requested_.store(true); }
  bool stop_requested() const { return stop_requested_.load(); }
  // DOS takes the flag when it notices the break.
  bool take_stop_request() { return stop_requested_.exchange(false); }

  void log(CallRecord record);
  const std::vector<CallRecord>& call_log() const { return log_; }

 private:
  friend class MachineCalls;
  // Called by BIOS and DOS entry points: lets the host show progress
  // (rate-limited; while painting at a set pace, the pace shows it), and
  // tells it when the program begins to wait.
  void tick() {
    if (count_call()) [[unlikely]]
      refresh_if_due();
  }
  // tick in two halves, for an entry point that takes the refresh on a path
  // of its own: counts the call; true when refresh_if_due is to follow.
  bool count_call() { return --calls_to_clock_read_ == 0; }
  void refresh_if_due();
  void pausing();
  // Called by the BIOS: a mode set, and a change of the DAC's colours.
  void mode_set();
  void palette_loaded();

  MachineConfig config_;
  Host& host_;
  std::unique_ptr<Adapter> adapter_;
  std::unique_ptr<Heap> heap_;
  std::unique_ptr<Dos> dos_;
  std::unique_ptr<PaintPacer> pacer_;
  std::atomic<bool> stop_requested_{false};
  // The clock is read at every kCallsPerClockRead-th call of tick (one per
  // image row, in VESA modes), not at every one: a refresh is due every 16 ms.
  static constexpr uint32_t kCallsPerClockRead = 16;

  std::vector<CallRecord> log_;
  uint64_t last_refresh_ns_ = 0;
  uint32_t calls_to_clock_read_ = 1;
  // Inline, so that every BIOS, DOS and memory call reaches it without a call.
  inline static Machine* current_ = nullptr;
};

// The side of the machine that the BIOS and DOS entry points call as the
// program calls them (bios.cpp, dos_machine.cpp): progress, pauses, mode
// sets. Hosts and front ends have no reason to, so it is kept off Machine's
// public face.
class MachineCalls {
 public:
  static void tick(Machine& machine) { machine.tick(); }
  static bool count_call(Machine& machine) { return machine.count_call(); }
  static void refresh_if_due(Machine& machine) { machine.refresh_if_due(); }
  static void pausing(Machine& machine) { machine.pausing(); }
  static void mode_set(Machine& machine) { machine.mode_set(); }
  static void palette_loaded(Machine& machine) { machine.palette_loaded(); }
};

}  // namespace pc
