// Video output: the table of usable modes, the current mode and its hooks,
// palette loading, image placement and the pixel plotters.
#pragma once

#include <cstdint>

#include "viewer/seam/regs.h"

using PlotInitFn = void (*)();
using PlotPixelFn = void (*)(uint8_t);

// One usable 256-colour mode.
struct VideoModeEntry {
  uint16_t physical_width;      // visible pixels per row
  uint16_t logical_width;       // bytes per scan line
  uint16_t physical_height;     // visible rows
  uint16_t colors;              // 256 in every entry
  uint16_t video_mode;          // < 100h: BIOS mode; from 100h: VESA mode
  uint16_t video_segment;       // segment of the video memory window
  uint16_t window_number;       // 0 = window A, 1 = window B
  uint16_t window_size;         // KB
  uint16_t window_granularity;  // KB
  PlotInitFn plot_init;
  PlotPixelFn plot_pixel;
};

extern VideoModeEntry ModeList[16];
extern uint16_t ModeCount;  // 1..16 once query_video has run

// The VBE records, in the program's data segment where the BIOS writes them.
extern uint8_t* const VgaInfoBlock;   // 256 bytes, 4F00h
extern uint8_t* const ModeInfoBlock;  // 256 bytes, 4F01h

// --- the current mode ------------------------------------------------------
extern uint16_t physical_width;
extern uint16_t logical_width;
extern uint16_t physical_height;
extern uint16_t video_mode;
extern uint16_t video_segment;
extern uint16_t window_number;
extern uint32_t window_size;         // bytes (the entry's KB x 1,024)
extern uint32_t window_granularity;  // bytes (the entry's KB x 1,024)
extern PlotInitFn plot_init;
extern PlotPixelFn plot_pixel;

// --- PlotState -------------------------------------------------------------
struct FarAddress {
  uint16_t offset;
  uint16_t segment;
};

// pw is the mode's physical_width, W the logical screen's width (at least 1).
extern uint32_t plot_x;      // logical column of the next pixel; img_des_left at every row start
extern uint32_t plot_y;      // logical row of the current image row
extern uint32_t physical_x;  // screen column of the write position
extern uint32_t physical_y;  // screen row of the current image row
extern uint16_t max_x;       // first logical column past the image: img_des_left + img_des_width (mod 65,536)
extern uint16_t max_y;       // first logical row past the image: img_des_top + img_des_height (mod 65,536)
extern uint8_t plot_pass;    // interlace pass 0..3; 0 for an image not interlaced
extern int32_t px;           // decision term of the decimation (kept wide): row_start_term() at every row start
extern int32_t const1;       // 2*pw: added while px < 0 (the position stays)
extern int32_t const2;       // 2*(pw - W) when narrower, else 0: added while px >= 0 (the position advances)
extern FarAddress frame_buffer_ptr;
extern uint16_t bytes_til_eow;  // VESA: bytes to the window's end; 0 = 65,536

// The segment of mode 13h's video memory.
constexpr uint16_t kVgaSegment = 0xA000;

// The registers of every video BIOS and VBE call.
extern REGS regs;
extern SREGS sregs;

void query_video();
void init_video();
void load_clut(const uint8_t* table, uint16_t count);
void begin_image_placement();
void new_video_line();
// px at the start of every row: Bresenham with the image pixels on the major
// axis (dx = W) and the screen columns on the minor one (dy = pw), so
// 2*pw - W where the mode is narrower; 0 when nothing needs thinning out.
int32_t row_start_term();
// True when every image row has a screen row of its own (physical_y is
// plot_y): the mode has at least as many rows as the logical screen.
bool rows_one_to_one();
// The screen column (physical_x) and the decision term (px) at which every
// row of the current image starts, as begin_image_placement worked them out
// and new_video_line sets them.
uint32_t image_row_start_column();
int32_t image_row_start_term();

// The 64 KB window behind frame_buffer_ptr.segment as the last of the two
// init functions mapped it: what the plot functions store into.
uint8_t* plot_window();

void InitVga8bitPacked();
void PlotVga8bitPacked(uint8_t color);
void InitVesa8bitPacked();
// What InitVesa8bitPacked does once it has the write position's address in
// video memory, physical_y x logical_width + physical_x (mod 2^32): the
// window call for its bank, the offset in the window and the bytes left.
void vesa_window_at(uint32_t linear);
void PlotVesa8bitPacked(uint8_t color);

// Runs of pixels for the two plot functions (run_plotters.cpp): true when
// plot_pixel is PlotVga8bitPacked or PlotVesa8bitPacked. plot_run then
// stores `count` pixels with exactly the effect of that many plot_pixel
// calls (the same bytes, PlotState, window selections and row changes),
// copying whole stretches of a row where nothing is thinned out.
bool plot_run_applies();
void plot_run(const uint8_t* pixels, uint32_t count);

void reset_video_state();
