// The program's standard output as the front ends write it. A write that
// fails (a full disk, a closed descriptor) is named on standard error the
// first time, and the run ends with status 1 as GNU tools do; the program
// itself goes on. Control characters other than the bell, tab and line feed
// the program's messages are made of are written as escapes
// (printable_output()), so that a name it repeats cannot work the terminal.
#pragma once

#include <cstddef>

namespace frontend {

void write_program_output(int fd, const char* bytes, size_t count);

// errno's value of the first failed write of the program's output; 0: none.
int program_output_error();

}  // namespace frontend
