// What the emulated PC needs from the outside world: a place to show the
// screen, keys, a sound for the speaker, standard output, and a way to sleep.
// The front ends (window, terminal, none) and the test harness implement it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace pc {

class Screen;

// The machine's stop request as its host holds it: Ctrl-C, Ctrl-Break, a
// closed window or a signal passed on become request(), which sets DOS's
// break flag; requested() lets a wait end early. Unconnected (before the
// machine exists or after it is gone) a request goes nowhere. Cheap to copy;
// request() is safe from a signal handler.
class StopChannel {
 public:
  StopChannel() = default;
  explicit StopChannel(std::atomic<bool>& flag) : flag_(&flag) {}

  void request() const {
    if (flag_ != nullptr) flag_->store(true);
  }
  // True from a request until DOS notices the break.
  bool requested() const { return flag_ != nullptr && flag_->load(); }

 private:
  std::atomic<bool>* flag_ = nullptr;
};

class Host {
 public:
  virtual ~Host() = default;

  // The display changed mode (text or graphics): open, resize or close.
  // Each call shows the machine's screen, read only (pc/screen.h).
  virtual void mode_changed(const Screen& /*screen*/) {}
  // A chance to show progress: the machine calls this at BIOS and DOS calls,
  // at most every few milliseconds of wall time, and always at a pause.
  virtual void refresh(const Screen& /*screen*/) {}
  // The program begins to wait: for a key, or a timed wait.
  virtual void pause(const Screen& /*screen*/) {}

  // A key if one is waiting, without blocking.
  virtual std::optional<uint8_t> poll_key() = 0;
  // Blocks for a key. Returns nothing at the end of input (the machine then
  // hands the program a carriage return) and returns at once with nothing
  // when a stop has been requested.
  virtual std::optional<uint8_t> wait_key() = 0;

  // The speaker sounds `hz` for `ms` milliseconds (reported when it stops).
  virtual void tone(uint16_t /*hz*/, uint16_t /*ms*/) {}
  // The program's standard output, byte for byte.
  virtual void write_stdout(const char* bytes, size_t count) = 0;
  // Real clock only: let `ms` milliseconds pass (a window keeps its events
  // flowing meanwhile).
  virtual void sleep_ms(uint32_t ms) = 0;

  // The program opened a file: the name it gave DOS and the host file behind
  // it (a window names it in its title and saves screenshots beside it).
  virtual void file_opened(const std::string& /*dos_name*/, const std::string& /*host_path*/) {}
  // The program began a search for files (DOS Find First): a rolling demo
  // begins each round with one.
  virtual void search_begun() {}

  // The machine hands its host the stop channel when it is built, and an
  // unconnected one when it goes. A host that wraps another passes it on.
  virtual void connect(StopChannel stop) { stop_ = stop; }

 protected:
  const StopChannel& stop() const { return stop_; }

 private:
  StopChannel stop_;
};

}  // namespace pc
