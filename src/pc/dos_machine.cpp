#include "pc/dos_machine.h"

#include <unistd.h>

#include <cstring>

#include "pc/dos_call.h"
#include "pc/machine.h"

namespace pc {

CallRecord dos_call(DosCallRegisters registers, std::string detail) {
  CallRecord record;
  record.interrupt = 0x21;
  record.ax = registers.ax;
  record.bx = registers.bx;
  record.cx = registers.cx;
  record.dx = registers.dx;
  record.detail = std::move(detail);
  return record;
}

Dos::Dos(Machine& machine)
    : machine_(machine),
      drives_(machine.config().drives, machine.config().start_directory, machine.config().file_drives),
      clock_(machine.config().virtual_clock, machine.host()),
      break_check_(machine.config().break_check_at_start ? 1 : 0) {
  files_.fill(-1);
}

Dos::~Dos() { close_all(); }

uint8_t Dos::current_drive() const { return static_cast<uint8_t>(drives_.current() - 'A'); }

std::string Dos::current_directory(char drive) const {
  if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
  if (!drives_.exists(drive)) return {};
  std::string text = drives_.directory_text(drive);
  text.insert(text.begin(), '\\');  // not "\\" + ...: gcc 12 at -O3 warns falsely on that
  return text;
}

// --- Ctrl-Break --------------------------------------------------------------

void Dos::enter(BreakRule rule, const CallRecord& record) {
  ++calls_;
  if (calls_ == machine_.config().break_at_dos_call) machine_.request_stop();
  machine_.log(record);
  MachineCalls::tick(machine_);
  if (rule == BreakRule::never || in_break_handler_ || !machine_.stop_requested()) return;
  if (rule == BreakRule::checked && break_check_ == 0) return;
  if (break_handler_ == nullptr && machine_.config().stops_wait_for_break_handler) return;
  notice_break();
}

void Dos::notice_break() {
  // The flag is taken first: a DOS call made by the handler does not notice
  // the same break again.
  if (!machine_.take_stop_request()) return;
  CallRecord record;
  record.interrupt = 0x23;
  record.detail = "break";
  machine_.log(record);
  // Without a handler of the program's, DOS's own ends the program at once.
  if (break_handler_ == nullptr) end_program(0);
  in_break_handler_ = true;
  int result = 0;
  try {
    result = break_handler_();
  } catch (...) {
    in_break_handler_ = false;
    throw;
  }
  in_break_handler_ = false;
  if (result == 0) end_program(0);
}

// DOS answers function 33h in its dispatcher, before it looks for Ctrl-Break.
uint8_t Dos::get_break_check() {
  enter(BreakRule::never, dos_call(0x3300));
  return break_check_;
}

void Dos::set_break_check(uint8_t state) {
  enter(BreakRule::never, dos_call({.ax = 0x3301, .dx = state}));
  break_check_ = state != 0 ? 1 : 0;
}

void Dos::set_break_handler(dos::BreakHandler handler) {
  // Set Interrupt Vector (25h) for interrupt 23h.
  enter(BreakRule::checked, dos_call(0x2523, "int 23h"));
  break_handler_ = handler;
}

// --- drive and directory -----------------------------------------------------

uint8_t Dos::get_current_drive() {
  enter(BreakRule::checked, dos_call(0x1900));
  return current_drive();
}

uint8_t Dos::select_disk(uint8_t drive) {
  enter(BreakRule::checked, dos_call({.ax = 0x0E00, .dx = drive}));
  if (drive < 26) drives_.select(static_cast<char>('A' + drive));
  return drives_.last_drive();
}

bool Dos::get_current_directory(uint8_t drive, char* path, size_t capacity) {
  enter(BreakRule::checked, dos_call({.ax = 0x4700, .dx = drive}));
  const char letter = drive == 0 ? drives_.current() : static_cast<char>('A' + drive - 1);
  if (drive > 26 || !drives_.exists(letter) || path == nullptr) return false;
  const std::string text = drives_.directory_text(letter);
  if (text.size() + 1 > capacity) return false;
  std::memcpy(path, text.c_str(), text.size() + 1);
  return true;
}

int Dos::change_directory(const char* path) {
  enter(BreakRule::checked, dos_call(0x3B00, path != nullptr ? path : ""));
  if (path == nullptr) return -1;
  const std::string_view text(path);
  if (text.empty() || (text.size() == 2 && text[1] == ':')) return -1;
  char letter = 0;
  DosDir dir;
  if (!drives_.resolve_directory(text, &letter, &dir)) return -1;
  drives_.set_directory(letter, std::move(dir));
  return 0;
}

// --- keyboard, clock, console, speaker -----------------------------------------

uint8_t Dos::key_without_echo() {
  enter(BreakRule::never, dos_call(0x0700));
  MachineCalls::pausing(machine_);
  // A stop request hands the program a carriage return at once, so that it
  // reaches its next DOS call, which notices the break.
  if (machine_.stop_requested()) return 13;
  std::optional<uint8_t> key = machine_.host().poll_key();
  if (!key) key = machine_.host().wait_key();
  return key.value_or(13);
}

void Dos::get_time(dos::time* now) {
  enter(BreakRule::checked, dos_call(0x2C00));
  MachineCalls::pausing(machine_);
  const dos::time t = clock_.next_tick();
  if (now != nullptr) *now = t;
}

void Dos::write(const char* bytes, size_t count) {
  CallRecord record = dos_call(0x4000, std::string(bytes, count));
  record.bx = 1;
  record.cx = static_cast<uint16_t>(count);
  enter(BreakRule::console, record);
  machine_.host().write_stdout(bytes, count);
}

void Dos::terminate(uint8_t status) {
  enter(BreakRule::checked, dos_call(static_cast<uint16_t>(0x4C00 | status)));
  end_program(status);
}

void Dos::sound(uint16_t hz) {
  if (sound_hz_ != 0) nosound();
  sound_hz_ = hz;
  sound_ms_ = 0;
}

void Dos::nosound() {
  if (sound_hz_ == 0) return;
  // The tone lasts as long as the delays the program made while it sounded,
  // not the wall time those took, so that the beep is exact on a busy host.
  machine_.host().tone(sound_hz_, static_cast<uint16_t>(sound_ms_ > 0xFFFF ? 0xFFFF : sound_ms_));
  sound_hz_ = 0;
}

void Dos::delay(uint16_t ms) {
  MachineCalls::tick(machine_);
  if (sound_hz_ != 0) sound_ms_ += ms;
  clock_.wait(ms);
}

}  // namespace pc
