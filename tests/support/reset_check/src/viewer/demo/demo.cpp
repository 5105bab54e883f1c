// A viewer module with a planted fault, for the reset check's own test: one
// global put back by the module's reset, one listed as kept, one forgotten.
#include <cstdint>

uint16_t put_back = 7;
uint8_t kept_table[64];
uint32_t forgotten = 3;

void use_them(uint8_t byte) {
  put_back = static_cast<uint16_t>(put_back + byte);
  kept_table[byte & 63] = byte;
  forgotten += byte;
}

void reset_demo_state() { put_back = 7; }
