#include "frontend/dos_keys.h"

namespace frontend {

namespace {

struct NamedKey {
  std::string_view name;
  uint8_t code;
};
// name          DOS code
constexpr NamedKey kNamedKeys[] = {
    {"Enter", 13},
    {"Escape", 27},
    {"Backspace", 8},
    {"Tab", 9},
};

constexpr uint8_t kDelete = 127;

}  // namespace

std::optional<uint8_t> dos_key_named(std::string_view name, bool ctrl) {
  for (const NamedKey& key : kNamedKeys)
    if (key.name == name) return key.code;
  if (name.size() != 1) return std::nullopt;
  const auto c = static_cast<unsigned char>(name[0]);
  if (ctrl && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return static_cast<uint8_t>((c & 0x1F));
  if (c >= 0x20 && c < kDelete) return c;
  return std::nullopt;
}

uint8_t dos_key_of_byte(uint8_t byte) {
  if (byte == '\n') return '\r';
  if (byte == kDelete) return 8;
  return byte;
}

}  // namespace frontend
