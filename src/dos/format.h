// printf's formatting for the DOS runtime, which has no C library: the
// conversions c, s, d, i, u, x, X and %, with the flags '-' and '0', a field
// width, a precision for s, and the length modifiers h and l (ignored: int
// and long are both 32 bits). Any other conversion is copied as it stands.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace dos_runtime {

// Where formatted text goes, a piece at a time.
class TextSink {
 public:
  virtual void put(const char* text, size_t count) = 0;

 protected:
  ~TextSink() = default;
};

void format_text(TextSink& sink, const char* format, va_list args);

}  // namespace dos_runtime
