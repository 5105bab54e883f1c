// The places where the behaviour of GIF input was ours to choose, each with
// its reason. The tests that pin them are named after them
// (tests/gif_open_choices_test.cpp).
#pragma once

// Bytes read ahead and not handed out when a file is closed (whatever
// followed the trailer in the same buffer load) are discarded when the next
// file is opened (discard_read_ahead, called by the file loop right after
// each open): a stream never sees the bytes of the previous file.

// With no read buffer at the first request, the message is written and the
// Ctrl-Break checking, drive and directory found at start-up are put back
// before the program ends, so that it does not leave DOS in the state the run
// changed it to. The display is still in text mode then and is not switched.

// An image without a local colour table in a stream without a global one has
// no table to load: the palette that is loaded stays, and load_clut is not
// called. No table of an earlier stream, or one that was released, is read.

// An image whose LZW minimum code size is above kMaxDecodableCodeSize
// (lzw/open_choices.h) is not decoded; see display_image.
