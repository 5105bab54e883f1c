/*
 * Escapes and writes the program's output, keeping the first failure for the whole process.
 */
#include "frontend/program_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frontend/fd_io.h"
#include "frontend/printable_text.h"

namespace frontend {

namespace {
int first_error = 0;
}

void write_program_output(int fd, const char* bytes, size_t count) {
  const std::string shown = printable_output(std::string_view(bytes, count));
  // After a failure, later writes are still tried, but their errors are neither printed nor
  // stored.
  if (write_all(fd, shown) || first_error != 0) return;
  first_error = errno != 0 ? errno : EIO;
  std::fprintf(stderr, "vistaro: cannot write to standard output: %s\n", std::strerror(first_error));
}

int program_output_error() { return first_error; }

}  // namespace frontend
