/*
 * Splits DOS's counted command tail into an argv-style array whose words live in the Arguments'
 * own text buffer.
 */
#include "dos/command_line.h"

namespace dos_runtime {

void split_command_tail(const uint8_t* tail, char* program, Arguments& arguments) {
  arguments.count = 0;
  arguments.values[arguments.count++] = program;
  size_t length = tail[0];
  // Keeps the reads within the 128 bytes of the tail.
  if (length > 127) length = 127;
  size_t out = 0;
  size_t i = 1;
  while (i <= length && tail[i] != '\r') {
    while (i <= length && (tail[i] == ' ' || tail[i] == '\t')) ++i;
    if (i > length || tail[i] == '\r') break;
    // Words past the 64th value, the program's name included, are dropped; the null still has its
    // slot.
    if (arguments.count == static_cast<int>(Arguments::kMax)) break;
    arguments.values[arguments.count++] = arguments.text + out;
    while (i <= length && tail[i] != ' ' && tail[i] != '\t' && tail[i] != '\r') {
      arguments.text[out++] = static_cast<char>(tail[i++]);
    }
    arguments.text[out++] = '\0';
  }
  arguments.values[arguments.count] = nullptr;
}

}  // namespace dos_runtime
