// Between the files of GIF input only.
#pragma once

// Puts the reader's state (buffer, position, count) back to program start.
void reset_read_file_state();
// Puts the image descriptor and the local colour table back to program start.
void reset_image_state();
// The decoder's start for an image whose LZW minimum code size is in
// code_size: the bit buffer emptied and the table set up, or nothing decoded
// when the table cannot hold the roots (lzw/open_choices.h).
void start_decoder();
