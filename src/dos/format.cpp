/*
 * Turns a printf format and its arguments into pieces of text for a TextSink, without building the
 * whole result in memory. format_text walks the format once: literal runs go out as they are, and
 * a conversion's flags, width and precision are gathered in a Spec. Strings and characters go
 * straight to put_field for padding; numbers first become digits in put_number and then take the
 * same path.
 */
#include "dos/format.h"

#include <cstdint>

namespace dos_runtime {
namespace {

struct Spec {
  bool left = false;
  bool zeros = false;
  uint32_t width = 0;
  int32_t precision = -1;  // -1: none
};

void pad(TextSink& sink, char fill, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) sink.put(&fill, 1);
}

// Left alignment overrides zero fill, and text longer than the width goes out uncut. Zeros go
// between the sign and the digits: -42 under "%05d" has length 3 and padding 2, giving "-0042".
void put_field(TextSink& sink, const Spec& spec, const char* text, uint32_t length, bool zero_fill_allowed) {
  const uint32_t padding = spec.width > length ? spec.width - length : 0;
  if (spec.left) {
    sink.put(text, length);
    pad(sink, ' ', padding);
    return;
  }
  const bool zeros = spec.zeros && zero_fill_allowed;
  if (zeros && length > 0 && text[0] == '-') {
    sink.put(text, 1);
    pad(sink, '0', padding);
    sink.put(text + 1, length - 1);
    return;
  }
  pad(sink, zeros ? '0' : ' ', padding);
  sink.put(text, length);
}

void put_number(TextSink& sink, const Spec& spec, uint32_t magnitude, bool negative, uint32_t base, bool upper) {
  // Filled from the back; the longest case is a sign and ten decimal digits, 11 characters.
  char digits[12];
  char* end = digits + sizeof digits;
  char* p = end;
  const char* symbols = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // Tested at the end so that a magnitude of 0 still gives one digit.
  do {
    *--p = symbols[magnitude % base];
    magnitude /= base;
  } while (magnitude != 0);
  if (negative) *--p = '-';
  put_field(sink, spec, p, static_cast<uint32_t>(end - p), true);
}

}  // namespace

void format_text(TextSink& sink, const char* format, va_list args) {
  const char* p = format;
  while (*p != '\0') {
    const char* literal = p;
    while (*p != '\0' && *p != '%') ++p;
    if (p != literal) sink.put(literal, static_cast<size_t>(p - literal));
    if (*p == '\0') break;
    const char* conversion_start = p++;
    Spec spec;
    // Zeros count as a flag only before the width's first other digit, so "%010d" is zero fill
    // with width 10.
    for (;; ++p) {
      if (*p == '-') {
        spec.left = true;
      } else if (*p == '0') {
        spec.zeros = true;
      } else {
        break;
      }
    }
    while (*p >= '0' && *p <= '9') spec.width = spec.width * 10 + static_cast<uint32_t>(*p++ - '0');
    // Parsed for every conversion but used by s alone; a '.' without digits means 0, so "%.s"
    // prints no text.
    if (*p == '.') {
      ++p;
      spec.precision = 0;
      while (*p >= '0' && *p <= '9') spec.precision = spec.precision * 10 + (*p++ - '0');
    }
    while (*p == 'l' || *p == 'h') ++p;
    switch (*p) {
      case '%': sink.put("%", 1); break;
      case 'c': {
        const char c = static_cast<char>(va_arg(args, int));
        put_field(sink, spec, &c, 1, false);
        break;
      }
      case 's': {
        const char* text = va_arg(args, const char*);
        if (text == nullptr) text = "(null)";
        uint32_t length = 0;
        while (text[length] != '\0' && (spec.precision < 0 || length < static_cast<uint32_t>(spec.precision))) {
          ++length;
        }
        put_field(sink, spec, text, length, false);
        break;
      }
      case 'd':
      case 'i': {
        const int32_t value = va_arg(args, int32_t);
        // Negated as unsigned, since -2147483648 has no positive int32_t; its magnitude comes out
        // as 2147483648.
        const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
        put_number(sink, spec, magnitude, value < 0, 10, false);
        break;
      }
      case 'u': put_number(sink, spec, va_arg(args, uint32_t), false, 10, false); break;
      case 'x':
      case 'X': put_number(sink, spec, va_arg(args, uint32_t), false, 16, *p == 'X'); break;
      default:
        // Not a conversion of this formatter: the text as it stands.
        if (*p == '\0') {
          // The format ended inside a conversion, as in "50%"; returning here keeps the step below
          // from passing the terminator.
          sink.put(conversion_start, static_cast<size_t>(p - conversion_start));
          return;
        }
        // The letter is included, and no argument is taken from args.
        sink.put(conversion_start, static_cast<size_t>(p + 1 - conversion_start));
        break;
    }
    ++p;
  }
}

}  // namespace dos_runtime
