// The LZW decoder: fed one data byte at a time, it hands every colour index
// to the current mode's plot_pixel hook the moment it is decoded.
//
// Codes are packed least significant bit first and start code_size + 1 bits
// wide. Worked example, minimum code size 2 (clear 4, end 5, first free
// entry 6, width 3), data bytes 0x8C 0x55:
//
//   bits        code (width)  action                                pixels
//   0x8C        4 (3)         clear: reset                          -
//   0x8C        1 (3)         first code after a reset: a root      1
//   0x8C,0x55   6 (3)         = next_code: last string + its first  1 1
//                             byte; entry 6 = (prefix 1, suffix 1)
//   0x55        2 (3)         root; entry 7 = (6, 2); next_code      2
//                             reaches code_limit 8: width 4
//   0x55        5 (4)         end of information                    -
//
// Entry k > end_of_data stands for the string of its prefix code followed
// by its suffix byte; a string is walked from its last byte to its root,
// pushed on the output stack and popped in string order.
#pragma once

#include <cstdint>

// --- DecoderState ----------------------------------------------------------
// The start values that display_image sets:
extern uint32_t accumulator;    // bits not yet consumed; the oldest is bit 0
extern uint8_t bitcount;        // valid bits in accumulator, 0..19
extern uint16_t code_size;      // the image's LZW minimum code size, 0..11 when decoded
extern uint16_t clear_code;     // 2^code_size
extern uint16_t end_of_data;    // clear_code + 1
extern uint8_t decompression;   // 1 until the end-of-information code
extern uint8_t* stack_pointer;  // next free byte of stack_area
// Set by reset_decompression and the table's growth:
extern uint8_t ccsize;       // current code width, code_size + 1 .. 12
extern uint16_t code_limit;  // 2^ccsize; the width grows when next_code reaches it
extern uint16_t next_code;   // the next free table entry, end_of_data + 1 .. 4,096

// The code table holds 4,096 entries (codes of at most 12 bits); the output
// stack (stack_area, allocated by the driver) holds 4,100 bytes.
constexpr uint16_t kDecomTableEntries = 4096;
constexpr uint16_t kStackAreaBytes = 4100;

// Sets up the code table and width from code_size, clear_code, end_of_data.
void reset_decompression();
// Decodes one data byte.
void decom_plot(uint8_t byte);
// Asserts the ranges of DecoderState documented above (and that the output
// stack is empty between codes); display_image calls it at the end of every
// data sub-block. Nothing without assertions (NDEBUG).
void assert_decoder_ranges();

// The fast paths (this block decoder and the run plotters) are in the program
// unless the build sets VISTARO_FAST_PATHS to 0.
#ifndef VISTARO_FAST_PATHS
#define VISTARO_FAST_PATHS 1
#endif
#if VISTARO_FAST_PATHS
// Decodes a whole data sub-block at once when the installed plot_pixel is one
// of the mode plotters (and lzw_fast_path is on): the pixels go to video
// memory in runs (plot_run), with exactly the effect of feeding the bytes to
// decom_plot one by one. False, having taken nothing, otherwise: the caller
// then feeds the bytes to decom_plot.
bool decom_block(const uint8_t* block, uint16_t size);
// On at program start; off, every block goes byte by byte through decom_plot
// (the tests compare the two paths).
extern bool lzw_fast_path;
#else
// Built without the fast paths: the caller always feeds the bytes to decom_plot.
inline bool decom_block(const uint8_t*, uint16_t) { return false; }
#endif

void reset_lzw_state();
