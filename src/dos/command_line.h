// The program's arguments from DOS's command tail (PSP offset 80h: a length
// byte, then the text), split at spaces and tabs as the C libraries of DOS
// split them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dos_runtime {

struct Arguments {
  static constexpr size_t kMax = 64;
  int count = 0;
  char* values[kMax + 1] = {};  // null after the last
  char text[130] = {};          // the words, each zero-terminated
};

// `tail` is the PSP's 128 bytes from offset 80h; `program` becomes argv[0].
void split_command_tail(const uint8_t* tail, char* program, Arguments& arguments);

}  // namespace dos_runtime
