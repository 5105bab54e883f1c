#include "pc/regs.h"

// TODO(pc-video): the video BIOS and VBE.
int int86x(int, REGS* in, REGS* out, SREGS*) {
  *out = *in;
  return out->x.ax;
}
