// The places where the behaviour of video output was ours to choose, each with
// the reason. The tests that pin them are named after them
// (tests/video_open_choices_test.cpp).
#pragma once

#include <cstdint>

// A VESA mode whose window granularity is reported as 0 KB would make every
// bank computation divide by zero. Such a mode is left out of the mode table,
// like a mode that fails the attribute tests.
constexpr bool granularity_usable(uint16_t granularity_kb) { return granularity_kb != 0; }

// A logical screen of width 0 leaves the horizontal mapping (the left edge and
// the decimation) without a divisor. It is mapped as a screen 1 pixel wide:
// an image at left 0 starts at column 0 and its pixels follow one to one.
constexpr uint16_t mapping_width(uint16_t scr_width) { return scr_width == 0 ? 1 : scr_width; }

// The walk over the VBE mode list stops at 0FFFFh or a full table. A list
// without terminator whose words are all rejected would never reach either:
// the 16-bit offset wraps and the walk would go round the segment for ever.
// It is bounded to one segment's worth of words; by then every word the
// pointer can reach has been seen.
constexpr uint32_t kMaxModeListWords = 32768;

// The decimation term px and its two steps const1 and const2 are kept in 32
// bits (see video.h), so that logical screens more than 16,384 pixels wider
// than the mode, and modes 16,384 pixels wide or more, thin out correctly.
// Within the 16-bit limits the results are those of a 16-bit term.
