// The DOS services of the program (viewer/seam/dos.h) on a real DOS, through
// interrupt 21h, the BIOS and the speaker's ports.
#include <cstdarg>
#include <cstring>

#include "dos/console_input.h"
#include "dos/format.h"
#include "dos/interrupt.h"
#include "dos/ports.h"
#include "dos/program.h"
#include "viewer/seam/dos.h"

// Interrupt 23h's entry (start.S).
extern "C" char break_interrupt_entry[];

using dos_runtime::call;
using dos_runtime::Interrupt;
using dos_runtime::Registers;

namespace dos {
namespace {

Registers dos_call(uint16_t ax) {
  Registers r;
  r.eax = ax;
  return call(Interrupt::dos, r);
}

// Sets the disk transfer area (1Ah) to the find record.
void set_transfer_area(ffblk* record) {
  Registers r;
  r.eax = 0x1A00;
  r.ds_dx(record);
  call(Interrupt::dos, r);
}

BreakHandler break_handler = nullptr;

// Formatted text goes out in pieces of up to 128 bytes, each newline as
// DOS's CR LF (as the C libraries of DOS write text).
class StandardOutput final : public dos_runtime::TextSink {
 public:
  void put(const char* text, size_t count) override {
    for (size_t i = 0; i < count; ++i) {
      if (text[i] == '\n') add('\r');
      add(text[i]);
    }
  }
  void flush() {
    if (used_ != 0) write(buffer_, used_);
    used_ = 0;
  }

 private:
  void add(char c) {
    if (used_ == sizeof buffer_) flush();
    buffer_[used_++] = c;
  }
  char buffer_[128];
  size_t used_ = 0;
};

}  // namespace

bool find_first(const char* filespec, ffblk* record, uint8_t attrib) {
  set_transfer_area(record);
  Registers r;
  r.eax = 0x4E00;
  r.ecx = attrib;
  r.ds_dx(filespec);
  return !call(Interrupt::dos, r).carry();
}

bool find_next(ffblk* record) {
  set_transfer_area(record);
  return !dos_call(0x4F00).carry();
}

uint8_t get_current_drive() { return dos_call(0x1900).al(); }

bool get_current_directory(uint8_t drive, char* path, size_t capacity) {
  char answer[64];
  Registers r;
  r.eax = 0x4700;
  r.edx = drive;
  r.ds_si(answer);
  if (call(Interrupt::dos, r).carry()) return false;
  answer[63] = '\0';
  const size_t length = std::strlen(answer);
  if (length >= capacity) return false;
  std::memcpy(path, answer, length + 1);
  return true;
}

uint8_t select_disk(uint8_t drive) {
  Registers r;
  r.eax = 0x0E00;
  r.edx = drive;
  return call(Interrupt::dos, r).al();
}

int change_directory(const char* path) {
  Registers r;
  r.eax = 0x3B00;
  r.ds_dx(path);
  return call(Interrupt::dos, r).carry() ? -1 : 0;
}

uint8_t get_break_check() { return static_cast<uint8_t>(dos_call(0x3300).edx); }

void set_break_check(uint8_t state) {
  Registers r;
  r.eax = 0x3301;
  r.edx = state;
  call(Interrupt::dos, r);
}

void set_break_handler(BreakHandler handler) {
  break_handler = handler;
  Registers r;
  r.eax = 0x2523;
  // The vector is CS:offset: the handler runs in the program's own segment.
  r.edx = reinterpret_cast<uint32_t>(break_interrupt_entry);
  call(Interrupt::dos, r);
}

int16_t open_file(const char* name, uint8_t mode) {
  Registers r;
  r.eax = 0x3D00u | mode;
  r.ds_dx(name);
  const Registers out = call(Interrupt::dos, r);
  return out.carry() ? -1 : static_cast<int16_t>(out.ax());
}

int32_t read(int16_t handle, void* buffer, uint16_t count) {
  Registers r;
  r.eax = 0x3F00;
  r.ebx = static_cast<uint16_t>(handle);
  r.ecx = count;
  r.ds_dx(buffer);
  const Registers out = call(Interrupt::dos, r);
  return out.carry() ? -1 : int32_t{out.ax()};
}

void close_file(int16_t handle) {
  Registers r;
  r.eax = 0x3E00;
  r.ebx = static_cast<uint16_t>(handle);
  call(Interrupt::dos, r);
}

uint8_t key_without_echo() {
  dos_runtime::before_key_wait();
  return dos_runtime::read_key();
}

void get_time(time* now) {
  const Registers r = dos_call(0x2C00);
  now->hour = static_cast<uint8_t>(r.ecx >> 8);
  now->minute = static_cast<uint8_t>(r.ecx);
  now->second = static_cast<uint8_t>(r.edx >> 8);
  now->hundredths = static_cast<uint8_t>(r.edx);
}

void printf(const char* format, ...) {
  StandardOutput out;
  va_list args;
  va_start(args, format);
  dos_runtime::format_text(out, format, args);
  va_end(args);
  out.flush();
}

void write(const char* bytes, size_t count) {
  Registers r;
  r.eax = 0x4000;
  r.ebx = 1;
  r.ecx = static_cast<uint32_t>(count);
  r.ds_dx(bytes);
  call(Interrupt::dos, r);
}

void terminate(uint8_t status) {
  nosound();
  dos_call(static_cast<uint16_t>(0x4C00u | status));
  __builtin_unreachable();
}

void sound(uint16_t hz) {
  if (hz == 0) return;
  // Timer channel 2, square wave, from its 1,193,182 Hz clock.
  const uint32_t divisor = 1193182u / hz;
  const auto count = static_cast<uint16_t>(divisor > 0xFFFF ? 0xFFFF : divisor);
  dos_runtime::out_byte(0x43, 0xB6);
  dos_runtime::out_byte(0x42, static_cast<uint8_t>(count));
  dos_runtime::out_byte(0x42, static_cast<uint8_t>(count >> 8));
  dos_runtime::out_byte(0x61, dos_runtime::in_byte(0x61) | 3);
}

void nosound() { dos_runtime::out_byte(0x61, dos_runtime::in_byte(0x61) & 0xFC); }

void delay(uint16_t ms) {
  // BIOS 15h/86h waits CX:DX microseconds.
  const uint32_t microseconds = uint32_t{ms} * 1000;
  Registers r;
  r.eax = 0x8600;
  r.ecx = microseconds >> 16;
  r.edx = microseconds & 0xFFFF;
  if (!call(Interrupt::system, r).carry()) return;
  // Without that service: the BIOS tick count at 0040:006Ch (18.2 a second).
  volatile const uint32_t* ticks = reinterpret_cast<volatile const uint32_t*>(dos_runtime::pointer_to(0x40, 0x6C));
  const uint32_t wait = (uint32_t{ms} * 182 + 9999) / 10000;
  const uint32_t start = *ticks;
  while (*ticks - start < wait) {
  }
}

void* farmalloc(uint32_t bytes) {
  uint32_t paragraphs = (bytes + 15) / 16;
  if (paragraphs == 0) paragraphs = 1;
  if (paragraphs > 0xFFFF) return nullptr;
  Registers r;
  r.eax = 0x4800;
  r.ebx = paragraphs;
  const Registers out = call(Interrupt::dos, r);
  if (out.carry()) return nullptr;
  return dos_runtime::pointer_to(out.ax(), 0);
}

void farfree(void* block) {
  if (block == nullptr) return;
  const dos_runtime::RealAddress where = dos_runtime::real_address(block);
  Registers r;
  r.eax = 0x4900;
  r.es = where.segment;
  if (call(Interrupt::dos, r).carry()) {
    // A block DOS does not know: the program's bookkeeping is broken.
    write("\r\n*** Far heap corrupted ***\r\n", 30);
    dos_call(0x4C01);
  }
}

}  // namespace dos

// Interrupt 23h (start.S): the program's handler decides; 0 ends the
// program with status 0, as DOS's own handler would.
extern "C" void break_entry() {
  if (dos::break_handler == nullptr || dos::break_handler() == 0) dos::terminate(0);
}
