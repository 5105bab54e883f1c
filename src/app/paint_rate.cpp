#include "app/paint_rate.h"

#include <charconv>

namespace vistaro {

namespace {

struct NamedRate {
  const char* name;
  uint32_t pixels_per_second;
};
// Roughly what a GIF decoder of the time drew on each kind of PC.
constexpr NamedRate kNamedRates[] = {
    {"xt", 15000},     // 8088 at 4.77 MHz: 320x200 in about 4 s
    {"at", 50000},     // 286: 640x480 in about 6 s
    {"isa", 200000},   // 386 with an ISA card: 640x480 in about 1.5 s
    {"vlb", 1000000},  // 486 with a local-bus card: 1024x768 in under a second
    {"fast", 0},
};

}  // namespace

std::optional<uint32_t> parse_paint_rate(const std::string& text) {
  for (const NamedRate& named : kNamedRates)
    if (text == named.name) return named.pixels_per_second;
  uint32_t rate = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), rate);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() || rate == 0 || rate > kMaxPaintRate)
    return std::nullopt;
  return rate;
}

std::vector<std::string> paint_rate_names() {
  std::vector<std::string> names;
  for (const NamedRate& named : kNamedRates) names.push_back(named.name);
  return names;
}

}  // namespace vistaro
