// The LZW decoder: fed one data byte at a time, it hands every colour index
// to the current mode's plot_pixel hook the moment it is decoded.
#pragma once

#include <cstdint>

// --- DecoderState: the start values that display_image sets ---------------
extern uint32_t accumulator;   // bits not yet consumed; the oldest is bit 0
extern uint8_t bitcount;       // valid bits in accumulator
extern uint16_t code_size;     // the image's LZW minimum code size
extern uint16_t clear_code;    // 2^code_size
extern uint16_t end_of_data;   // clear_code + 1
extern uint8_t decompression;  // 1 until the end-of-information code
extern uint8_t* stack_pointer; // next free byte of stack_area

// Sets up the code table and width from code_size, clear_code, end_of_data.
void reset_decompression();
// Decodes one data byte.
void decom_plot(uint8_t byte);

void reset_lzw_state();
