#include "frontend/printable_text.h"

#include <cstdio>

namespace frontend {

namespace {

void append_hex(std::string& out, unsigned char byte) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(byte));
  out += escape;
}

// The length of the well-formed UTF-8 sequence at the start of `text`, 0 when
// there is none.
size_t utf8_length(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  size_t length = 0;
  uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3Fu);
  }
  const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code >= 0x80 && code <= 0x9F) return 0;  // a C1 control, written as UTF-8
  return length;
}

// `text` escaped as printable() says; the bytes of `kept` stay as they are,
// and a backslash is doubled where the escapes must read back unambiguously.
std::string escaped_except(std::string_view text, std::string_view kept, bool double_backslash = false) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text[0]);
    size_t taken = 1;
    if (c == '\\' && double_backslash) {
      out += "\\\\";
    } else if ((c >= 0x20 && c < 0x7F) || (c != 0 && kept.find(static_cast<char>(c)) != std::string_view::npos)) {
      out += static_cast<char>(c);
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == 0x1B) {
      out += "\\e";
    } else if (c >= 0x80 && (taken = utf8_length(text)) != 0) {
      out.append(text.substr(0, taken));
    } else {
      taken = 1;
      append_hex(out, c);
    }
    text.remove_prefix(taken);
  }
  return out;
}

}  // namespace

std::string printable(std::string_view text) { return escaped_except(text, {}); }

std::string printable_output(std::string_view text) { return escaped_except(text, "\a\t\n"); }

std::string escaped_field(std::string_view field) { return escaped_except(field, {}, true); }

}  // namespace frontend
