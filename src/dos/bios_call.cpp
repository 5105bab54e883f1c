// The program's BIOS call (viewer/seam/regs.h) on a real PC: interrupt 10h.
#include "dos/interrupt.h"
#include "viewer/seam/regs.h"

int int86x(int intno, REGS* in, REGS* out, SREGS* seg) {
  if (intno != 0x10) {
    // The program calls only the video BIOS; any other number is left unserved.
    if (out != in) *out = *in;
    return in->x.ax;
  }
  dos_runtime::Registers r;
  r.eax = in->x.ax;
  r.ebx = in->x.bx;
  r.ecx = in->x.cx;
  r.edx = in->x.dx;
  r.esi = in->x.si;
  r.edi = in->x.di;
  r.es = seg->es;
  const dos_runtime::Registers result = dos_runtime::call(dos_runtime::Interrupt::video, r);
  out->x.ax = static_cast<uint16_t>(result.eax);
  out->x.bx = static_cast<uint16_t>(result.ebx);
  out->x.cx = static_cast<uint16_t>(result.ecx);
  out->x.dx = static_cast<uint16_t>(result.edx);
  out->x.si = static_cast<uint16_t>(result.esi);
  out->x.di = static_cast<uint16_t>(result.edi);
  out->x.flags = result.flags;
  out->x.cflag = result.flags & 1;
  return out->x.ax;
}
