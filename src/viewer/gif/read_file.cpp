// Buffered input: the open file is read into one large buffer with as few DOS
// calls as memory allows, and handed out as pointers into it.
#include <cassert>
#include <cstring>

#include "viewer/driver/driver.h"
#include "viewer/gif/gif.h"
#include "viewer/gif/gif_internal.h"

namespace {

// The buffer sizes tried at the first request: 65,280 (within one 64 KB
// segment) down by 1,024 while above 1,024, so 63 sizes, the smallest 1,792.
constexpr uint16_t kLargestBuffer = 65280;
constexpr uint16_t kBufferStep = 1024;

uint8_t* read_buffer = nullptr;  // null until the first request
uint8_t* read_ptr = nullptr;     // the next byte not handed out
uint16_t read_buffer_size = 0;   // 1,792..65,280 once allocated
uint16_t read_count = 0;         // bytes from read_ptr on, read and not handed out

[[noreturn]] void no_file_buffer() {
  dos::printf("*** Unable to allocate file buffer ***\n");
  restore_dos_state();  // the display is still in text mode (open_choices.h)
  dos::terminate(1);
}

[[noreturn]] void unexpected_end_of_file() {
  restore_console_state();
  dos::printf("\a*** Unexpected end of file, or disk read error! ***\n");
  dos::terminate(1);
}

void allocate_read_buffer() {
  for (uint32_t size = kLargestBuffer; size > kBufferStep; size -= kBufferStep) {
    read_buffer = static_cast<uint8_t*>(dos::farmalloc(size));
    if (read_buffer != nullptr) {
      read_buffer_size = static_cast<uint16_t>(size);
      read_ptr = read_buffer;
      return;
    }
  }
  no_file_buffer();
}

}  // namespace

uint8_t* read_file(uint16_t n) {
  if (read_buffer == nullptr) allocate_read_buffer();
  assert(n >= 1 && n <= read_buffer_size);

  if (read_count < n) {
    // Refill: the unread bytes move to the front, and one read fills the rest.
    if (read_count > 0) std::memmove(read_buffer, read_ptr, read_count);
    read_ptr = read_buffer;
    const int32_t got =
        dos::read(file_handle, read_buffer + read_count, static_cast<uint16_t>(read_buffer_size - read_count));
    if (got < 0) unexpected_end_of_file();
    read_count = static_cast<uint16_t>(read_count + got);
    if (read_count < n) unexpected_end_of_file();
  }

  uint8_t* result = read_ptr;
  read_ptr += n;
  read_count = static_cast<uint16_t>(read_count - n);
  return result;
}

void discard_read_ahead() {
  read_ptr = read_buffer;
  read_count = 0;
}

void reset_read_file_state() {
  read_buffer = nullptr;
  read_ptr = nullptr;
  read_buffer_size = 0;
  read_count = 0;
}
