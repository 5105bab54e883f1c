// The calls that change or report the console, in the order the program made
// them, as short words: "mode 3", "vesa 101", "write <text>", "break 1",
// "drive 2", "chdir C:\PICS". The stops are checked for their order by these.
#pragma once

#include <string>
#include <vector>

#include "support/harness.h"

namespace harness {

std::vector<std::string> console_events(const Outcome& outcome);

// Only the events from the first one that starts with `first` on.
std::vector<std::string> events_from(const std::vector<std::string>& events, const std::string& first);

// The smallest GIF stream: header, logical screen descriptor, trailer.
std::vector<uint8_t> empty_gif(uint16_t width = 320, uint16_t height = 200);

}  // namespace harness
