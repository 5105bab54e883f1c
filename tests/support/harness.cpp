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

#include "driver/driver.h"
#include "pc/adapter.h"
#include "pc/dos_machine.h"
#include "pc/heap.h"

namespace harness {
namespace {

// Ends a child whose run never finishes.
constexpr unsigned kChildSeconds = 120;

struct Hang {};

// The host of a scripted run: keys from the scenario, output captured, a
// frame kept at each pause that shows a changed screen.
class ScriptedHost : public pc::Host {
 public:
  ScriptedHost(const Scenario& scenario, Outcome& outcome) : scenario_(scenario), outcome_(outcome) {}

  void pause(const pc::Adapter& adapter) override {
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
  std::optional<uint8_t> wait_key() override { return poll_key(); }

  void tone(uint16_t hz, uint16_t ms) override { outcome_.tones.emplace_back(hz, ms); }
  void write_stdout(const char* bytes, size_t count) override { outcome_.output.append(bytes, count); }
  void sleep_ms(uint32_t) override {}

 private:
  void keep_frame(const pc::Adapter& adapter) {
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

  const Scenario& scenario_;
  Outcome& outcome_;
  size_t next_key_ = 0;
};

// --- a small binary encoding for the way back from the child ---------------
class Writer {
 public:
  void u32(uint32_t v) { bytes_.append(reinterpret_cast<const char*>(&v), sizeof v); }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void str(const std::string& s) {
    u32(static_cast<uint32_t>(s.size()));
    bytes_ += s;
  }
  void bytes(const std::vector<uint8_t>& b) { str(std::string(b.begin(), b.end())); }
  const std::string& data() const { return bytes_; }

 private:
  std::string bytes_;
};

class Reader {
 public:
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}
  uint32_t u32() {
    need(4);
    uint32_t v;
    std::memcpy(&v, bytes_.data() + at_, 4);
    at_ += 4;
    return v;
  }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  std::string str() {
    const uint32_t n = u32();
    need(n);
    std::string s = bytes_.substr(at_, n);
    at_ += n;
    return s;
  }
  std::vector<uint8_t> bytes() {
    const std::string s = str();
    return {s.begin(), s.end()};
  }

 private:
  void need(size_t n) const {
    if (bytes_.size() - at_ < n) throw std::runtime_error("truncated outcome");
  }
  const std::string& bytes_;
  size_t at_ = 0;
};

std::string encode(const Outcome& o) {
  Writer w;
  w.i32(o.status);
  w.str(o.output);
  w.u32(o.drive);
  w.u32(static_cast<uint32_t>(o.directories.size()));
  for (const auto& [letter, dir] : o.directories) {
    w.u32(static_cast<uint8_t>(letter));
    w.str(dir);
  }
  w.u32(o.break_check);
  w.i32(o.open_handles);
  w.u32(o.mode);
  w.u32(o.graphics);
  w.u32(o.width);
  w.u32(o.height);
  w.u32(o.bytes_per_line);
  w.bytes(o.screen);
  w.bytes(o.video_memory);
  w.bytes(o.dac);
  w.bytes(o.palette);
  w.u32(static_cast<uint32_t>(o.calls.size()));
  for (const auto& c : o.calls) {
    w.u32(c.interrupt);
    w.u32(c.ax);
    w.u32(c.bx);
    w.u32(c.cx);
    w.u32(c.dx);
    w.u32(c.es);
    w.u32(c.di);
    w.str(c.detail);
  }
  w.u32(static_cast<uint32_t>(o.frames.size()));
  for (const auto& f : o.frames) {
    w.u32(f.mode);
    w.u32(f.width);
    w.u32(f.height);
    w.bytes(f.pixels);
    w.bytes(f.dac);
  }
  w.u32(o.heap_blocks_in_use);
  w.u32(o.heap_allocations);
  w.u32(o.pauses);
  w.u32(static_cast<uint32_t>(o.tones.size()));
  for (const auto& [hz, ms] : o.tones) {
    w.u32(hz);
    w.u32(ms);
  }
  w.str(o.crash);
  return w.data();
}

void decode(const std::string& bytes, Outcome& o) {
  Reader r(bytes);
  o.status = r.i32();
  o.output = r.str();
  o.drive = static_cast<uint8_t>(r.u32());
  for (uint32_t n = r.u32(); n > 0; --n) {
    const char letter = static_cast<char>(r.u32());
    o.directories[letter] = r.str();
  }
  o.break_check = static_cast<uint8_t>(r.u32());
  o.open_handles = r.i32();
  o.mode = static_cast<uint16_t>(r.u32());
  o.graphics = r.u32() != 0;
  o.width = static_cast<uint16_t>(r.u32());
  o.height = static_cast<uint16_t>(r.u32());
  o.bytes_per_line = static_cast<uint16_t>(r.u32());
  o.screen = r.bytes();
  o.video_memory = r.bytes();
  o.dac = r.bytes();
  o.palette = r.bytes();
  for (uint32_t n = r.u32(); n > 0; --n) {
    pc::CallRecord c;
    c.interrupt = static_cast<uint8_t>(r.u32());
    c.ax = static_cast<uint16_t>(r.u32());
    c.bx = static_cast<uint16_t>(r.u32());
    c.cx = static_cast<uint16_t>(r.u32());
    c.dx = static_cast<uint16_t>(r.u32());
    c.es = static_cast<uint16_t>(r.u32());
    c.di = static_cast<uint16_t>(r.u32());
    c.detail = r.str();
    o.calls.push_back(std::move(c));
  }
  for (uint32_t n = r.u32(); n > 0; --n) {
    Outcome::Frame f;
    f.mode = static_cast<uint16_t>(r.u32());
    f.width = static_cast<uint16_t>(r.u32());
    f.height = static_cast<uint16_t>(r.u32());
    f.pixels = r.bytes();
    f.dac = r.bytes();
    o.frames.push_back(std::move(f));
  }
  o.heap_blocks_in_use = r.u32();
  o.heap_allocations = r.u32();
  o.pauses = r.u32();
  for (uint32_t n = r.u32(); n > 0; --n) {
    const auto hz = static_cast<uint16_t>(r.u32());
    const auto ms = static_cast<uint16_t>(r.u32());
    o.tones.emplace_back(hz, ms);
  }
  o.crash = r.str();
}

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
  if (o.graphics) o.screen = adapter.visible_screen();
  if (scenario.capture_video_memory)
    o.video_memory.assign(adapter.video_memory().begin(), adapter.video_memory().end());
  for (const auto& entry : adapter.dac()) o.dac.insert(o.dac.end(), entry.begin(), entry.end());
  o.palette.assign(adapter.palette_registers().begin(), adapter.palette_registers().end());
  o.calls = machine.call_log();
  o.heap_blocks_in_use = machine.heap().blocks_in_use();
  o.heap_allocations = machine.heap().allocations();
}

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
  alarm(kChildSeconds);
  Outcome outcome;
  {
    ScriptedHost host(scenario, outcome);
    pc::Machine machine(scenario.config, host);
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
  _exit(0);
}

}  // namespace

Outcome run(const Scenario& scenario) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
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
    outcome.exited = outcome.crash.empty();
  } else if (WIFSIGNALED(wstatus)) {
    outcome.crash = std::string("killed by signal ") + strsignal(WTERMSIG(wstatus));
  } else {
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

}  // namespace harness
