#include "app/card_choice.h"

#include <cctype>
#include <charconv>

namespace vistaro {

std::optional<uint32_t> parse_memory_size(const std::string& text) {
  uint32_t number = 0;
  const char* end = text.data() + text.size();
  const auto [unit, ec] = std::from_chars(text.data(), end, number);
  if (ec != std::errc() || unit == text.data()) return std::nullopt;
  std::string suffix(unit, end);
  for (char& c : suffix) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  uint64_t bytes = 0;
  if (suffix == "K" || suffix == "KB")
    bytes = uint64_t{number} << 10;
  else if (suffix == "M" || suffix == "MB")
    bytes = uint64_t{number} << 20;
  else
    return std::nullopt;
  if (bytes < 65536 || bytes > (16u << 20) || bytes % 65536 != 0) return std::nullopt;
  return static_cast<uint32_t>(bytes);
}

BuiltCard build_card(const CardChoice& choice) {
  const uint32_t memory = choice.video_memory_bytes.value_or(pc::kDefaultVideoMemory);
  if (choice.adapter == "vesa") return {pc::default_vesa_card(memory), ""};
  if (choice.adapter == "vga") {
    pc::Card card = pc::vga_card();
    card.video_memory_bytes = memory;
    return {std::move(card), ""};
  }
  return {std::nullopt, "vistaro: --adapter takes vesa or vga, not '" + choice.adapter + "'"};
}

}  // namespace vistaro
