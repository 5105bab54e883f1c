// Register records and the software-interrupt call of the emulated PC, in the
// style of the DOS compilers' int86x(): the caller fills the registers that
// the function reads, and the BIOS answers in the same records.
#pragma once

#include <cstdint>

union REGS {
  struct {
    uint16_t ax, bx, cx, dx, si, di, cflag, flags;
  } x;
  struct {
    uint8_t al, ah, bl, bh, cl, ch, dl, dh;
  } h;
};

struct SREGS {
  uint16_t es, cs, ss, ds;
};

// Calls software interrupt `intno` (only 10h, the video BIOS and its VBE, is
// served) with the registers in `in` and `seg`; the results land in `out`.
// Returns AX as the BIOS left it. An interrupt or function the emulated BIOS
// does not know is logged as unhandled and leaves the registers unchanged.
int int86x(int intno, REGS* in, REGS* out, SREGS* seg);
