/*
 * Runs each scenario in a forked child and brings its outcome back to the test as bytes through a
 * pipe. In the child, the scripted host feeds keys and records output, tones and frames while the
 * program runs; the machine's final state is added afterwards and the whole record is encoded. The
 * parent reads the pipe to its end, reaps the child, and then either decodes the record or
 * describes how the child ended. The encoding carries no field names, so both ends depend on
 * walking the same field list in the same order.
 */
#include "support/harness.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <type_traits>

#include "pc/adapter.h"
#include "pc/dos_machine.h"
#include "pc/heap.h"
#include "pc/screen.h"
#include "viewer/driver/driver.h"

namespace harness {
namespace {

// Ends a child whose run never finishes.
constexpr unsigned kChildSeconds = 120;

// Thrown by pause to unwind out of machine.run and caught in run_child. It derives from nothing,
// so a handler for std::exception does not take it.
struct Hang {};

// The host of a scripted run: keys from the scenario, output captured, a
// frame kept at each pause that shows a changed screen.
class ScriptedHost : public pc::Host {
 public:
  ScriptedHost(const Scenario& scenario, Outcome& outcome) : scenario_(scenario), outcome_(outcome) {}

  // The count goes up first, so pauses are numbered from 1. With max_pauses = 3 the fourth pause
  // throws before at_pause or keep_frame runs, and the outcome reports 4 pauses.
  void pause(const pc::Screen& adapter) override {
    ++outcome_.pauses;
    if (scenario_.break_at_pause != 0 && outcome_.pauses == scenario_.break_at_pause) {
      stop().request();
    }
    if (outcome_.pauses > scenario_.max_pauses) throw Hang{};
    if (scenario_.at_pause) scenario_.at_pause(outcome_.pauses);
    keep_frame(adapter);
  }

  std::optional<uint8_t> poll_key() override {
    if (next_key_ >= scenario_.keys.size()) return std::nullopt;
    return static_cast<uint8_t>(scenario_.keys[next_key_++]);
  }
  // Does not block: all scripted keys are there from the start, so an empty result means the end
  // of input, not "no key yet".
  std::optional<uint8_t> wait_key() override { return poll_key(); }

  void tone(uint16_t hz, uint16_t ms) override { outcome_.tones.emplace_back(hz, ms); }
  void write_stdout(const char* bytes, size_t count) override { outcome_.output.append(bytes, count); }
  void sleep_ms(uint32_t) override {}

 private:
  // Text-mode pauses leave no frame. A new frame is compared only with the last one kept: screens
  // A, A, B, A give the three frames A, B, A.
  void keep_frame(const pc::Screen& adapter) {
    if (!adapter.graphics()) return;
    Outcome::Frame frame;
    frame.mode = adapter.mode();
    frame.width = adapter.width();
    frame.height = adapter.height();
    frame.pixels = adapter.visible_screen();
    for (const auto& entry : adapter.dac()) frame.dac.insert(frame.dac.end(), entry.begin(), entry.end());
    if (!outcome_.frames.empty()) {
      const auto& last = outcome_.frames.back();
      if (last.mode == frame.mode && last.pixels == frame.pixels && last.dac == frame.dac) return;
    }
    outcome_.frames.push_back(std::move(frame));
  }

  // Both are references, so the scenario and the outcome must outlive the host; in run_child they
  // do.
  const Scenario& scenario_;
  Outcome& outcome_;
  size_t next_key_ = 0;
};

// --- a small binary encoding for the way back from the child ---------------
// Every field of the outcome is listed once, in outcome_fields; the writer
// and the reader both walk that list, so a field added there travels both ways.
template <class Archive, class Record>
void call_fields(Archive& a, Record& c) {
  // The comma operator evaluates from left to right, which fixes the order of the bytes; arguments
  // of one call would have no such guarantee.
  a(c.interrupt), a(c.ax), a(c.bx), a(c.cx), a(c.dx), a(c.es), a(c.di), a(c.detail);
}

template <class Archive, class Frame>
void frame_fields(Archive& a, Frame& f) {
  a(f.mode), a(f.width), a(f.height), a(f.pixels), a(f.dac);
}

template <class Archive, class O>
void outcome_fields(Archive& a, O& o) {
  // The field exited is not sent: run sets it in the parent from how the child ended.
  a(o.status), a(o.output), a(o.drive), a(o.directories), a(o.break_check), a(o.open_handles);
  a(o.mode), a(o.graphics), a(o.width), a(o.height), a(o.bytes_per_line);
  a(o.screen), a(o.video_memory), a(o.dac), a(o.palette), a(o.calls), a(o.frames);
  a(o.heap_blocks_in_use), a(o.heap_allocations), a(o.pauses), a(o.tones), a(o.crash);
}

// Numbers go out as they lie in memory, which suits a forked child and its parent, since both run
// the same build. Strings and containers start with a 32-bit count.
class Writer {
 public:
  template <class T>
  requires std::is_arithmetic_v<T>
  void operator()(T v) { bytes_.append(reinterpret_cast<const char*>(&v), sizeof v); }
  // "AB" becomes six bytes: the count 2 in four bytes, then the two letters.
  void operator()(const std::string& s) {
    size(s.size());
    bytes_ += s;
  }
  template <class T>
  void operator()(const std::vector<T>& items) {
    size(items.size());
    for (const T& item : items) (*this)(item);
  }
  template <class K, class V>
  void operator()(const std::map<K, V>& items) {
    size(items.size());
    for (const auto& [key, value] : items) (*this)(key), (*this)(value);
  }
  template <class A, class B>
  void operator()(const std::pair<A, B>& p) {
    (*this)(p.first), (*this)(p.second);
  }
  void operator()(const pc::CallRecord& c) { call_fields(*this, c); }
  void operator()(const Outcome::Frame& f) { frame_fields(*this, f); }
  const std::string& data() const { return bytes_; }

 private:
  void size(size_t n) { (*this)(static_cast<uint32_t>(n)); }
  std::string bytes_;
};

// Reads back what Writer wrote, type for type. It keeps a reference to the bytes, so they must
// outlive it.
class Reader {
 public:
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}
  template <class T>
  requires std::is_arithmetic_v<T>
  void operator()(T& v) {
    need(sizeof v);
    std::memcpy(&v, bytes_.data() + at_, sizeof v);
    at_ += sizeof v;
  }
  void operator()(std::string& s) {
    const uint32_t n = size();
    need(n);
    s = bytes_.substr(at_, n);
    at_ += n;
  }
  template <class T>
  void operator()(std::vector<T>& items) {
    items.clear();
    // The count is read once; each element is then added empty and filled in place. A count larger
    // than the data ends in the exception from need.
    for (uint32_t n = size(); n > 0; --n) (*this)(items.emplace_back());
  }
  template <class K, class V>
  void operator()(std::map<K, V>& items) {
    items.clear();
    for (uint32_t n = size(); n > 0; --n) {
      K key{};
      (*this)(key);
      (*this)(items[key]);
    }
  }
  template <class A, class B>
  void operator()(std::pair<A, B>& p) {
    (*this)(p.first), (*this)(p.second);
  }
  void operator()(pc::CallRecord& c) { call_fields(*this, c); }
  void operator()(Outcome::Frame& f) { frame_fields(*this, f); }

 private:
  uint32_t size() {
    uint32_t n = 0;
    (*this)(n);
    return n;
  }
  void need(size_t n) const {
    // The subtraction cannot wrap: at_ moves forward only after need has accepted the same number
    // of bytes, so it never passes the end.
    if (bytes_.size() - at_ < n) throw std::runtime_error("truncated outcome");
  }
  const std::string& bytes_;
  size_t at_ = 0;
};

std::string encode(const Outcome& o) {
  Writer w;
  outcome_fields(w, o);
  return w.data();
}

void decode(const std::string& bytes, Outcome& o) {
  Reader r(bytes);
  outcome_fields(r, o);
}

// Must run while the machine still exists; it also runs after a Hang, so a stopped run still
// reports its state.
void collect(pc::Machine& machine, const Scenario& scenario, Outcome& o) {
  auto& dos = machine.dos();
  o.drive = dos.current_drive();
  o.directories['C'] = dos.current_directory('C');
  for (const auto& [letter, folder] : scenario.config.drives) o.directories[letter] = dos.current_directory(letter);
  o.break_check = dos.break_check();
  o.open_handles = dos.open_handles();
  const auto& adapter = machine.adapter();
  o.mode = adapter.mode();
  o.graphics = adapter.graphics();
  o.width = adapter.width();
  o.height = adapter.height();
  o.bytes_per_line = adapter.bytes_per_line();
  // In text mode the screen stays empty, and Outcome::pixel then throws from at().
  if (o.graphics) o.screen = adapter.visible_screen();
  if (scenario.capture_video_memory)
    o.video_memory.assign(adapter.video_memory().begin(), adapter.video_memory().end());
  for (const auto& entry : adapter.dac()) o.dac.insert(o.dac.end(), entry.begin(), entry.end());
  o.palette.assign(adapter.palette_registers().begin(), adapter.palette_registers().end());
  o.calls = machine.call_log();
  o.heap_blocks_in_use = machine.heap().blocks_in_use();
  o.heap_allocations = machine.heap().allocations();
}

// Loops because one write may take only part of the data.
void write_all(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

[[noreturn]] void run_child(const Scenario& scenario, int fd) {
  // Catches a program that loops without pausing, which max_pauses cannot count. SIGALRM's default
  // action kills the child, and run reports the signal.
  alarm(kChildSeconds);
  Outcome outcome;
  {
    ScriptedHost host(scenario, outcome);
    pc::Machine machine(scenario.config, host);
    // The reset comes before before_run, or it could undo the switches the test sets there.
    reset_program_state();
    if (scenario.before_run) scenario.before_run();
    std::vector<std::string> args{"VISTARO"};
    args.insert(args.end(), scenario.args.begin(), scenario.args.end());
    try {
      outcome.status = machine.run(vistaro_main, args);
    } catch (const Hang&) {
      outcome.crash = "the program did not end: more than " + std::to_string(scenario.max_pauses) + " pauses";
    }
    collect(machine, scenario, outcome);
  }
  write_all(fd, encode(outcome));
  ::close(fd);
  // Leaves without the exit handlers and static destructors copied from the test process.
  _exit(0);
}

}  // namespace

Outcome run(const Scenario& scenario) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  // Empties the stdio buffers before fork copies them, so pending text cannot be printed twice.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(fds[0]);
    run_child(scenario, fds[1]);
  }
  ::close(fds[1]);
  std::string data;
  char chunk[65536];
  // Reading comes before waitpid: a child with more data than the pipe holds blocks in write until
  // it is read. The end arrives only once every write end is closed, the parent's own included.
  for (;;) {
    const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    data.append(chunk, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  Outcome outcome;
  if (WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0 && !data.empty()) {
    decode(data, outcome);
    // A run stopped by Hang also leaves with status 0, but its crash text makes it count as not
    // exited.
    outcome.exited = outcome.crash.empty();
  } else if (WIFSIGNALED(wstatus)) {
    outcome.crash = std::string("killed by signal ") + strsignal(WTERMSIG(wstatus));
  } else {
    // Also reached with status 0 when the child sent nothing.
    outcome.crash = "the child ended with status " + std::to_string(WEXITSTATUS(wstatus));
  }
  return outcome;
}

Scenario in_folder(const std::string& folder, std::vector<std::string> args) {
  Scenario scenario;
  scenario.args = std::move(args);
  scenario.config.drives['C'] = folder;
  scenario.config.start_directory = folder;
  return scenario;
}

std::vector<pc::CallRecord> Outcome::calls_of(uint8_t interrupt) const {
  std::vector<pc::CallRecord> found;
  for (const auto& c : calls)
    if (c.interrupt == interrupt) found.push_back(c);
  return found;
}

std::vector<pc::CallRecord> Outcome::calls_of(uint8_t interrupt, uint16_t ax) const {
  std::vector<pc::CallRecord> found;
  for (const auto& c : calls)
    if (c.interrupt == interrupt && c.ax == ax) found.push_back(c);
  return found;
}

std::vector<std::string> Outcome::opened() const {
  std::vector<std::string> names;
  // The high byte of AX is the DOS function, the low byte the access mode: 3D00h and 3D02h both
  // shift down to 3Dh.
  for (const auto& c : calls_of(0x21))
    if ((c.ax >> 8) == 0x3D) names.push_back(c.detail);
  return names;
}

}  // namespace harness
