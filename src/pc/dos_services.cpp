// The program-facing DOS functions of dos.h: each forwards to the machine's
// DOS. The heap, speaker and delay are not DOS calls and are not counted.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "pc/dos_machine.h"
#include "pc/heap.h"
#include "pc/machine.h"

namespace dos {

namespace {
// Looked up afresh at each call, so a call reaches whichever machine is current at that moment.
pc::Dos& the_dos() { return pc::Machine::current().dos(); }
}  // namespace

bool find_first(const char* filespec, ffblk* record, uint8_t attrib) {
  return the_dos().find_first(filespec, record, attrib);
}
bool find_next(ffblk* record) { return the_dos().find_next(record); }
uint8_t get_current_drive() { return the_dos().get_current_drive(); }
// Drive 0 means the current drive and 1 means A, whereas select_disk() and get_current_drive()
// count A as 0. The text has no leading backslash, and `capacity` must cover its terminating null
// too.
bool get_current_directory(uint8_t drive, char* path, size_t capacity) {
  return the_dos().get_current_directory(drive, path, capacity);
}
uint8_t select_disk(uint8_t drive) { return the_dos().select_disk(drive); }
int change_directory(const char* path) { return the_dos().change_directory(path); }
uint8_t get_break_check() { return the_dos().get_break_check(); }
void set_break_check(uint8_t state) { the_dos().set_break_check(state); }
void set_break_handler(BreakHandler handler) { the_dos().set_break_handler(handler); }
int16_t open_file(const char* name, uint8_t mode) { return the_dos().open_file(name, mode); }
int32_t read(int16_t handle, void* buffer, uint16_t count) { return the_dos().read(handle, buffer, count); }
void close_file(int16_t handle) { the_dos().close_file(handle); }
// Gives 13, a carriage return, when a stop is requested or the host supplies no key.
uint8_t key_without_echo() { return the_dos().key_without_echo(); }
void get_time(time* now) { the_dos().get_time(now); }

void printf(const char* format, ...) {
  // Formatted whole, however long: one write of all of it.
  char small[512];
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up `args`, so a second pass needs its own copy.
  va_copy(again, args);
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  // A formatting error writes nothing and so makes no DOS call.
  if (n < 0) {
    va_end(again);
    return;
  }
  // 511 characters and the null just fill the buffer; 512 need the longer path, with 513 bytes.
  if (static_cast<size_t>(n) < sizeof small) {
    va_end(again);
    write(small, static_cast<size_t>(n));
    return;
  }
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  write(text.data(), static_cast<size_t>(n));
}

void write(const char* bytes, size_t count) { the_dos().write(bytes, count); }
void terminate(uint8_t status) { the_dos().terminate(status); }
// The host gets the tone only when it ends: sound(440), delay(100), delay(50), nosound() plays 440
// Hz once for 150 ms.
void sound(uint16_t hz) { the_dos().sound(hz); }
void nosound() { the_dos().nosound(); }
void delay(uint16_t ms) { the_dos().delay(ms); }
// A block must be freed while the machine that supplied it is current, since farfree() looks the
// heap up again.
void* farmalloc(uint32_t bytes) { return pc::Machine::current().heap().allocate(bytes); }
void farfree(void* block) { pc::Machine::current().heap().release(block); }

}  // namespace dos
