// --paint-rate: how many pixels per second the program paints, as a number
// or by the name of a kind of PC.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vistaro {

// Pixels per second: a whole number from 1 to 1,000,000,000, or one of the
// names (xt, at, isa, vlb); "fast" or 0 is as fast as the host can (0).
std::optional<uint32_t> parse_paint_rate(const std::string& text);

}  // namespace vistaro
