// The program's memory seam (viewer/seam/far_memory.h) on a real DOS: pointers are
// offsets from the program's segment, with 4 GB limits (start.S).
#include "viewer/seam/far_memory.h"

#include "dos/interrupt.h"

namespace {

// The records the BIOS fills for the program (the VBE's), addressed by
// offset as the program's data segment: 512 bytes for the controller
// information, 256 for a mode's, and room for a BIOS that writes more.
alignas(16) uint8_t program_records[1024];

}  // namespace

uint8_t* program_data(uint16_t offset) { return program_records + (offset & 0x3FF); }

uint8_t* MK_FP(uint16_t segment, uint16_t offset) { return dos_runtime::pointer_to(segment, offset); }

uint16_t FP_SEG(const void* far_pointer) { return dos_runtime::real_address(far_pointer).segment; }

uint16_t FP_OFF(const void* far_pointer) { return dos_runtime::real_address(far_pointer).offset; }

uint8_t* window_span(uint16_t segment) { return dos_runtime::pointer_to(segment, 0); }

void paint_row_drawn(uint32_t) {}
