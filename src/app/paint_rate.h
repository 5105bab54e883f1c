// --paint-rate: how many pixels per second the program paints, as a number
// or by the name of a kind of PC.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vistaro {

constexpr uint32_t kMaxPaintRate = 1000000000;

// Pixels per second: a whole number from 1 to kMaxPaintRate, or one of the
// names (xt, at, isa, vlb); "fast" is as fast as the host can (0). A rate of
// 0 is refused rather than taken for "fast", which it does not say.
std::optional<uint32_t> parse_paint_rate(const std::string& text);

// The names that parse_paint_rate takes, in its order.
std::vector<std::string> paint_rate_names();

}  // namespace vistaro
