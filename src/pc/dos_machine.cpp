#include "pc/dos_machine.h"

#include <cstdarg>
#include <cstdio>

#include "pc/heap.h"
#include "pc/machine.h"

// TODO(pc-dos): the whole of DOS. These stand-ins only let the rest build.
namespace pc {

struct Dos::Impl {};
Dos::Dos(Machine&) : impl_(std::make_unique<Impl>()) {}
Dos::~Dos() = default;
uint8_t Dos::current_drive() const { return 2; }
std::string Dos::current_directory(char) const { return "\\"; }
uint8_t Dos::break_check() const { return 0; }
int Dos::open_handles() const { return 0; }

}  // namespace pc

namespace dos {

bool find_first(const char*, ffblk*, uint8_t) { return false; }
bool find_next(ffblk*) { return false; }
uint8_t get_current_drive() { return 2; }
bool get_current_directory(uint8_t, char* path, size_t) {
  path[0] = 0;
  return true;
}
uint8_t select_disk(uint8_t) { return 26; }
int change_directory(const char*) { return 0; }
uint8_t get_break_check() { return 0; }
void set_break_check(uint8_t) {}
void set_break_handler(BreakHandler) {}
int16_t open_file(const char*, uint8_t) { return -1; }
int32_t read(int16_t, void*, uint16_t) { return -1; }
void close_file(int16_t) {}
uint8_t key_without_echo() { return 13; }
void get_time(time* now) { *now = time{}; }

void printf(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n > 0) write(text, static_cast<size_t>(n) < sizeof text ? n : sizeof text - 1);
}

void write(const char* bytes, size_t count) { pc::Machine::current().host().write_stdout(bytes, count); }
void terminate(uint8_t status) { throw pc::ProgramExit{status}; }
void sound(uint16_t) {}
void nosound() {}
void delay(uint16_t) {}
void* farmalloc(uint32_t bytes) { return pc::Machine::current().heap().allocate(bytes); }
void farfree(void* block) { pc::Machine::current().heap().release(block); }

}  // namespace dos
