/*
 * Assembles the emulated PC, runs a DOS program on it and carries the program's end back to the
 * caller as a status or an exception. The address space is zeroed before the adapter, heap and DOS
 * are built, and the host then gets a channel to the stop flag. While the program runs, refreshes
 * for the host are limited by a call countdown and a clock.
 */
#include "pc/machine.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "pc/adapter.h"
#include "pc/dos_machine.h"
#include "pc/heap.h"
#include "pc/memory.h"
#include "pc/paint_pace.h"
#include "pc/zero_pages.h"

namespace pc {

namespace {
ProgramEnding program_ending = nullptr;
// The far heap starts above the program's data segment.
constexpr uint32_t kHeapBase = linear_address(kProgramDataSegment, 0) + kProgramDataBytes;
}  // namespace

Machine::Machine(MachineConfig config, Host& host) : config_(std::move(config)), host_(host) {
  current_ = this;
  zero_pages(address_space, sizeof address_space);
  adapter_ = std::make_unique<Adapter>(config_.card);
  // The heap starts at 8000h + 8000h = 10000h, so at most A0000h - 10000h = 90000h bytes (576 KB)
  // fit below video memory.
  const uint32_t heap_bytes = std::min<uint32_t>(config_.heap_bytes, kConventionalEnd - kHeapBase);
  heap_ = std::make_unique<Heap>(kHeapBase, heap_bytes, config_.fail_allocation_at);
  dos_ = std::make_unique<Dos>(*this);
  host_.connect(StopChannel(stop_requested_));
  // Built last and destroyed first, because it keeps references to DOS's clock and to the adapter.
  if (config_.paint_rate != 0) {
    pacer_ = std::make_unique<PaintPacer>(config_.paint_rate, dos_->clock(), host_, *adapter_, stop_requested_);
  }
}

Machine::~Machine() {
  // DOS first: it closes the files a program left open.
  pacer_.reset();
  dos_.reset();
  // The host may outlive the machine, so its channel must stop pointing at a flag that is about to
  // go.
  host_.connect(StopChannel{});
  if (current_ == this) current_ = nullptr;
}

void set_program_ending(ProgramEnding ending) { program_ending = ending; }

void end_program(uint8_t status) {
  if (program_ending != nullptr) program_ending(status, {});
  throw ProgramExit{status};
}

void fail_host(std::string message) {
  if (program_ending != nullptr) program_ending(kHostFailureStatus, message);
  throw HostFailure{std::move(message)};
}

int Machine::run(int (*entry)(int, char**), const std::vector<std::string>& args) {
  std::vector<std::string> storage = args;
  std::vector<char*> argv;
  for (auto& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  // DOS closes what the program left open, however it ends.
  struct CloseFiles {
    Dos& dos;
    ~CloseFiles() { dos.close_all(); }
  } close_files{*dos_};
  try {
    // Only the low byte survives: 256 becomes 0 and -1 becomes 255. A HostFailure is not caught
    // here and goes on to the caller.
    return entry(static_cast<int>(storage.size()), argv.data()) & 0xFF;
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
}

void Machine::log(CallRecord record) {
  if (config_.log_calls) log_.push_back(std::move(record));
}

namespace {
uint64_t monotonic_ns() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return uint64_t(now.tv_sec) * 1000000000 + uint64_t(now.tv_nsec);
}
// The host sees progress at most this often while the program runs.
constexpr uint64_t kRefreshIntervalNs = 16000000;
}  // namespace

void Machine::refresh_if_due() {
  // Reloaded before either early return: left at 0, the next count_call would wrap the counter,
  // and no refresh would come due for some four billion calls.
  calls_to_clock_read_ = kCallsPerClockRead;
  if (pacer_) return;
  const uint64_t now = monotonic_ns();
  if (now - last_refresh_ns_ < kRefreshIntervalNs) return;
  last_refresh_ns_ = now;
  host_.refresh(*adapter_);
}

void Machine::pausing() {
  last_refresh_ns_ = monotonic_ns();
  host_.refresh(*adapter_);
  host_.pause(*adapter_);
  if (pacer_) pacer_->restart();
}

void Machine::mode_set() {
  if (pacer_) pacer_->restart();
}

void Machine::palette_loaded() {
  if (pacer_) pacer_->palette_loaded();
}

}  // namespace pc
