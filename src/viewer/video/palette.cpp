// Loads a GIF colour table into the DAC and sets the attribute controller's
// palette registers 0-15 each to its own number.
#include <cstring>

#include "viewer/driver/driver.h"
#include "viewer/seam/dos.h"
#include "viewer/seam/far_memory.h"
#include "viewer/video/video.h"

void load_clut(const uint8_t* table, uint16_t count) {
  // 8-bit components become the DAC's 6 bits; the block lives only for the call.
  const auto bytes = static_cast<uint16_t>(count * 3);
  uint8_t* dac_table = check_malloc(bytes);
  // 64 components a step (a table of 2^n entries has 3 x 2^n), the rest one by one.
  using Sixteen = uint8_t __attribute__((vector_size(16)));
  uint32_t i = 0;
  for (; i + 64 <= bytes; i += 64) {
    Sixteen a, b, c, d;
    std::memcpy(&a, table + i, 16);
    std::memcpy(&b, table + i + 16, 16);
    std::memcpy(&c, table + i + 32, 16);
    std::memcpy(&d, table + i + 48, 16);
    a >>= 2;
    b >>= 2;
    c >>= 2;
    d >>= 2;
    std::memcpy(dac_table + i, &a, 16);
    std::memcpy(dac_table + i + 16, &b, 16);
    std::memcpy(dac_table + i + 32, &c, 16);
    std::memcpy(dac_table + i + 48, &d, 16);
  }
  for (; i < bytes; ++i) dac_table[i] = static_cast<uint8_t>(table[i] >> 2);

  // The whole table in one call: DAC registers 0..count-1.
  regs.x.ax = 0x1012;
  regs.x.bx = 0;
  regs.x.cx = count;
  sregs.es = FP_SEG(dac_table);
  regs.x.dx = FP_OFF(dac_table);
  int86x(0x10, &regs, &regs, &sregs);
  dos::farfree(dac_table);

  // BL = register n, BH = value n.
  for (uint16_t n = 0; n < 16; ++n) {
    regs.x.ax = 0x1000;
    regs.x.bx = static_cast<uint16_t>(n * 0x0101);
    int86x(0x10, &regs, &regs, &sregs);
  }
}
