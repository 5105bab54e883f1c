// Between the files of GIF input only.
#pragma once

// Puts the reader's state (buffer, position, count) back to program start.
void reset_read_file_state();
// Puts the image descriptor and the local colour table back to program start.
void reset_image_state();
