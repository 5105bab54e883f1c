// Placeholder until the GIF reader lands: the module's state and entry points.
#include "gif/gif.h"

uint16_t scr_des_width, scr_des_height;
uint8_t scr_des_m, scr_des_cr, scr_des_pixel, scr_des_background;
uint16_t img_des_left, img_des_top, img_des_width, img_des_height;
uint8_t img_des_m, img_des_interlaced, img_des_pixel;
uint8_t* global_color_map;
uint8_t* local_color_map;
uint8_t* file_buffer;

uint8_t* read_file(uint16_t) { return nullptr; }
void display_file() {}
void display_image() {}
void reset_gif_state() {}
void discard_read_ahead() {}
