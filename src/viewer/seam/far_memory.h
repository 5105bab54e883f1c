// What the program may use of the emulated PC's memory: far pointers into
// the real-mode address space, its own data segment for records the BIOS
// fills, and the span of a video window for a plotter. The program reaches
// memory only through these (and DOS's far heap); the layout of the address
// space itself is the PC's business (pc/memory.h).
#pragma once

#include <cstdint>

// Host pointer to byte `offset` of the program's data segment: statics that
// the BIOS or DOS must reach through a real-mode address (the VBE records)
// live there.
uint8_t* program_data(uint16_t offset);

// Host pointer for segment:offset. In RAM and ROM it points into the address
// space, with the rest of the segment behind it (ROM is not write protected).
// Inside the video range it returns the adapter's window as the current bank
// maps it, or the adapter's scratch area where no window is.
uint8_t* MK_FP(uint16_t segment, uint16_t offset);

// Real-mode address of a host pointer that lies inside the address space
// (heap blocks, program data), normalised so that the offset is below 16.
// Any other pointer (host memory, video memory) has no real-mode address:
// that is a fault of the caller, reported on stderr, and the program aborts.
uint16_t FP_SEG(const void* far_pointer);
uint16_t FP_OFF(const void* far_pointer);

// Host pointer to 65,536 bytes that stand for segment:0000h to segment:FFFFh,
// for a plotter to resolve once per init (and again after every window move).
// The segment of an enabled window of the current mode gives the window as
// currently mapped (a bank past video memory gives a scratch area whose
// writes are dropped); any other segment whose 64 KB overlap the video range
// or ROM gives scratch as well; RAM segments give RAM.
uint8_t* window_span(uint16_t segment);

// The program has drawn one more image row, of `pixels` pixels, into video
// memory. On a machine that paints at a set pace (pc/paint_pace.h) the host
// may be shown the screen and the clock may move on here; otherwise nothing
// happens.
void paint_row_drawn(uint32_t pixels);
