// GIF input: the buffered reader and the data stream, image descriptors and
// image data; the two descriptors and the colour tables.
#pragma once

#include <cstdint>

// --- ScreenDescriptor: the current stream's logical screen ------------------
extern uint16_t scr_des_width;      // pixels
extern uint16_t scr_des_height;     // pixels
extern uint8_t scr_des_m;           // 80h: a global colour table follows
extern uint8_t scr_des_cr;          // colour resolution, 1..8
extern uint8_t scr_des_pixel;       // 1..8: the global table has 2^n entries
extern uint8_t scr_des_background;  // colour index

// --- ImageDescriptor: the current image ------------------------------------
extern uint16_t img_des_left;
extern uint16_t img_des_top;
extern uint16_t img_des_width;
extern uint16_t img_des_height;
extern uint8_t img_des_m;           // 80h: a local colour table follows
extern uint8_t img_des_interlaced;  // 40h or 0
extern uint8_t img_des_pixel;       // 1..8: the local table has 2^n entries

// Colour tables: 3 bytes (red, green, blue) per entry, in file order.
extern uint8_t* global_color_map;  // the stream's, or null
extern uint8_t* local_color_map;   // only while an image's palette is loaded

// The pointer of the latest read_file call.
extern uint8_t* file_buffer;

// The next n bytes of the open file (1 <= n <= the buffer's size); valid until
// the next call. Never null: a read error or an early end ends the run.
uint8_t* read_file(uint16_t n);

// Reads one GIF data stream from the open file and shows its images.
void display_file();
// Reads one image, after its separator: descriptor, palette, data.
void display_image();

// Forgets bytes read ahead and not handed out, so that a newly opened file
// never sees the previous file's bytes.
void discard_read_ahead();

void reset_gif_state();
