// Placeholder until video output lands: the built-in mode only, no plotting.
#include "video/video.h"

#include "pc/memory.h"

// Gives every video global and function a definition, but only query_video changes state: it
// enters one mode in the table, and the other functions return at once.
VideoModeEntry ModeList[16];
uint16_t ModeCount;
// The records start 0x100 bytes apart, so the first has 256 bytes before it would run into the
// second.
uint8_t* const VgaInfoBlock = pc::program_data(0x000);
uint8_t* const ModeInfoBlock = pc::program_data(0x100);
uint16_t physical_width, logical_width, physical_height, video_mode, video_segment, window_number;
uint32_t window_size, window_granularity;
PlotInitFn plot_init;
PlotPixelFn plot_pixel;
uint32_t plot_x, plot_y, physical_x, physical_y;
uint16_t max_x, max_y;
uint8_t plot_pass;
int32_t px, const1, const2;
FarAddress frame_buffer_ptr;
uint16_t bytes_til_eow;
REGS regs;
SREGS sregs;

void query_video() {
  // The three zeros are window number, size and granularity: this mode has no bank switching.
  ModeList[0] = VideoModeEntry{320, 320, 200, 256, 0x13, 0xA000, 0, 0, 0, InitVga8bitPacked, PlotVga8bitPacked};
  ModeCount = 1;
}
void init_video() {}
void load_clut(const uint8_t*, uint16_t) {}
void begin_image_placement() {}
void new_video_line() {}
void InitVga8bitPacked() {}
void PlotVga8bitPacked(uint8_t) {}
void InitVesa8bitPacked() {}
void PlotVesa8bitPacked(uint8_t) {}
// ModeList and ModeCount keep their values here; a repeated query_video writes the same entry
// again.
void reset_video_state() {}
