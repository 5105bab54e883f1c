// The DOS services (interrupt 21h), the Ctrl-Break exit (interrupt 23h), the
// PC speaker, a millisecond delay and the far heap, as the program sees them.
// Each function is named after the DOS function it stands for; a service that
// DOS checks Ctrl-Break in does so while checking is on, calls the installed
// handler, and ends the program when the handler returns 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dos {

// The find record of functions 4Eh and 4Fh, in DOS's layout (43 bytes).
struct __attribute__((packed)) ffblk {
  uint8_t ff_reserved[21];  // DOS's search state: where Find Next continues
  uint8_t ff_attrib;
  uint16_t ff_ftime;
  uint16_t ff_fdate;
  uint32_t ff_fsize;
  char ff_name[13];  // 8.3 name without drive or directory, zero-terminated
};
static_assert(sizeof(ffblk) == 43);

// Time of day as function 2Ch reports it.
struct time {
  uint8_t hour;
  uint8_t minute;
  uint8_t second;
  uint8_t hundredths;
};

using BreakHandler = int (*)();

// 4Eh: first match of `filespec` (drive, directory, wild cards) with attribute mask
// `attrib` (0: ordinary files only). True when a file was found.
bool find_first(const char* filespec, ffblk* record, uint8_t attrib);
// 4Fh: the next match, continuing from the record's reserved bytes.
bool find_next(ffblk* record);

// 19h: current drive, A = 0.
uint8_t get_current_drive();
// 47h: current directory of `drive` (0 = default, 1 = A), without drive and
// without leading or trailing backslash, into `path` of `capacity` bytes.
// False when the drive does not exist or the path does not fit.
bool get_current_directory(uint8_t drive, char* path, size_t capacity);
// 0Eh: select drive `drive` (A = 0). Returns the number of drives.
uint8_t select_disk(uint8_t drive);
// 3Bh: change directory; the path may start with a drive prefix. 0 on
// success, -1 on failure.
int change_directory(const char* path);

// 33h/00h and 33h/01h: Ctrl-Break checking, 0 off, 1 on.
uint8_t get_break_check();
void set_break_check(uint8_t state);
// Interrupt 23h: the program's Ctrl-Break handler.
void set_break_handler(BreakHandler handler);

// 3Dh: open for reading with access mode `mode` (0: read only). The handle,
// or a negative value on failure.
int16_t open_file(const char* name, uint8_t mode);
// 3Fh: read up to `count` bytes into the far buffer. The number of bytes
// read (fewer at the end of the file), or -1 on failure.
int32_t read(int16_t handle, void* buffer, uint16_t count);
// 3Eh.
void close_file(int16_t handle);

// 07h: one key's character code, waiting for it; no Ctrl-Break check.
uint8_t key_without_echo();
// 2Ch.
void get_time(time* now);

// 40h on standard output: formatted text, byte for byte.
void printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void write(const char* bytes, size_t count);

// 4Ch: ends the program with `status`; nothing after it runs.
[[noreturn]] void terminate(uint8_t status);

// PC speaker (timer channel 2 and port 61h) and a delay.
void sound(uint16_t hz);
void nosound();
void delay(uint16_t ms);

// Far heap in conventional memory: null when the heap cannot grant `bytes`.
void* farmalloc(uint32_t bytes);
void farfree(void* block);

}  // namespace dos
