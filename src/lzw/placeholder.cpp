// Placeholder until the decoder lands.
#include "lzw/lzw.h"

uint32_t accumulator;
uint8_t bitcount;
uint16_t code_size, clear_code, end_of_data;
uint8_t decompression;
uint8_t* stack_pointer;

void reset_decompression() {}
void decom_plot(uint8_t) {}
void reset_lzw_state() {}
