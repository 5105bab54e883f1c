// The register records through which every video BIOS and VBE function is
// called. The caller fills exactly the registers that the function reads.
#include "viewer/video/module_reset.h"
#include "viewer/video/video.h"

REGS regs{};
SREGS sregs{};

void reset_bios_registers() {
  regs = REGS{};
  sregs = SREGS{};
}
