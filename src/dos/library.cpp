// What the compiled code needs of a C and C++ library: the memory and string
// functions, operator new and delete on the far heap, and the C++ library's
// failure calls.
#include <cstddef>
#include <cstdint>
#include <new>

#include "viewer/seam/dos.h"

extern "C" {

void* memset(void* to, int value, size_t count) {
  auto* p = static_cast<uint8_t*>(to);
  for (size_t i = 0; i < count; ++i) p[i] = static_cast<uint8_t>(value);
  return to;
}

// Copies upwards only; overlapping ranges belong to memmove.
void* memcpy(void* to, const void* from, size_t count) {
  auto* d = static_cast<uint8_t*>(to);
  const auto* s = static_cast<const uint8_t*>(from);
  for (size_t i = 0; i < count; ++i) d[i] = s[i];
  return to;
}

void* memmove(void* to, const void* from, size_t count) {
  auto* d = static_cast<uint8_t*>(to);
  const auto* s = static_cast<const uint8_t*>(from);
  // The direction keeps overlapping source bytes from being overwritten before they are read:
  // moving "abcd" up by one in ascending order would smear the 'a' over the rest.
  if (d < s) {
    for (size_t i = 0; i < count; ++i) d[i] = s[i];
  } else {
    for (size_t i = count; i > 0; --i) d[i - 1] = s[i - 1];
  }
  return to;
}

int memcmp(const void* a, const void* b, size_t count) {
  const auto* x = static_cast<const uint8_t*>(a);
  const auto* y = static_cast<const uint8_t*>(b);
  for (size_t i = 0; i < count; ++i) {
    // Bytes compare as unsigned, so 80h sorts after 7Fh.
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  return 0;
}

size_t strlen(const char* text) {
  size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

char* strrchr(const char* text, int c) {
  const char* last = nullptr;
  for (;; ++text) {
    // Checked before the end test, so searching for '\0' finds the terminator; without a match the
    // result is null.
    if (*text == static_cast<char>(c)) last = text;
    if (*text == '\0') return const_cast<char*>(last);
  }
}

int strcasecmp(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int x = static_cast<uint8_t>(*a);
    int y = static_cast<uint8_t>(*b);
    // Only ASCII letters are folded; other bytes compare by their unsigned value.
    if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
    if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
    if (x != y || x == 0) return x - y;
  }
}

}  // extern "C"

namespace {

// The message needs no heap, as dos::printf formats through a buffer on the stack.
[[noreturn]] void out_of_memory() {
  dos::printf("*** Out of memory ***\n");
  dos::terminate(1);
}

}  // namespace

// Each object is a DOS memory block of its own, in whole 16-byte paragraphs, and even 0 bytes
// takes one. Callers never see null: failure ends the program with status 1.
void* operator new(size_t bytes) {
  void* block = dos::farmalloc(bytes);
  if (block == nullptr) out_of_memory();
  return block;
}

void operator delete(void* block) noexcept { dos::farfree(block); }
void operator delete(void* block, size_t) noexcept { dos::farfree(block); }

namespace std {

void __throw_bad_alloc() { out_of_memory(); }
// An oversized container request is reported as lack of memory too.
void __throw_length_error(const char*) { out_of_memory(); }

}  // namespace std
