/*
 * Turns key names and raw input bytes into DOS character codes through two stateless lookups that
 * agree on Enter (13) and Backspace (8).
 */
#include "frontend/dos_keys.h"

#include <cstddef>
#include <iterator>

namespace frontend {

namespace {

// The DOS code of each of kDosKeyNames, in its order.
constexpr uint8_t kNamedKeyCodes[] = {13, 27, 8, 9};
static_assert(std::size(kNamedKeyCodes) == std::size(kDosKeyNames));

constexpr uint8_t kDelete = 127;

}  // namespace

std::optional<uint8_t> dos_key_named(std::string_view name, bool ctrl) {
  for (size_t i = 0; i < std::size(kDosKeyNames); ++i)
    if (kDosKeyNames[i] == name) return kNamedKeyCodes[i];
  // An empty name, or a longer one not matched above, has no code.
  if (name.size() != 1) return std::nullopt;
  const auto c = static_cast<unsigned char>(name[0]);
  // The mask drops the case bit: 'm' (6Dh) and 'M' (4Dh) both give 13.
  if (ctrl && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return static_cast<uint8_t>((c & 0x1F));
  // Ctrl with a non-letter also lands here and gives the plain character.
  if (c >= 0x20 && c < kDelete) return c;
  return std::nullopt;
}

uint8_t dos_key_of_byte(uint8_t byte) {
  if (byte == '\n') return '\r';
  if (byte == kDelete) return 8;
  return byte;
}

}  // namespace frontend
