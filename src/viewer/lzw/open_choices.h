// The places where the decoder's behaviour on corrupt data was ours to choose,
// each with its reason. The tests that pin them are in
// tests/lzw_open_choices_test.cpp.
#pragma once

#include <cstdint>

// The largest minimum code size the table can hold: a reset writes
// 2^code_size + 2 entries, which fit in 4,096 only up to 11. An image with a
// larger one is not decoded at all (nothing is drawn); its sub-blocks are
// still read to the terminator and the run goes on (see display_image).
constexpr uint16_t kMaxDecodableCodeSize = 11;

// A prefix chain that does not reach a root within the output stack can only
// come from corrupt codes (a code above next_code followed by entries that
// point at stale ones, possibly in a cycle). The walk stops when the stack is
// full, and the rest of the image is abandoned as if its end-of-information
// code had come: that code yields no pixel and no later code does.
