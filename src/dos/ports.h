// The processor's I/O ports.
#pragma once

#include <cstdint>

namespace dos_runtime {

// Volatile keeps the compiler from dropping port accesses or changing their order relative to one
// another.
inline void out_byte(uint16_t port, uint8_t value) { asm volatile("outb %0, %1" : : "a"(value), "Nd"(port)); }

inline uint8_t in_byte(uint16_t port) {
  uint8_t value;
  asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

}  // namespace dos_runtime
