/*
 * Reduces the call log of a finished run to short words that a test can compare as one list. The
 * log is walked once in its own order, and calls without a word here are dropped; a second step
 * cuts the list at a chosen event. A GIF stream without an image is built apart from these.
 */
#include "support/console_events.h"

#include <cstdio>

namespace harness {

std::vector<std::string> console_events(const Outcome& outcome) {
  std::vector<std::string> events;
  char text[64];
  for (const auto& c : outcome.calls) {
    if (c.interrupt == 0x10 && (c.ax >> 8) == 0x00) {
      // AH holds the function and AL the mode, printed in hex without a prefix: AX 0x0013 gives
      // "mode 13".
      std::snprintf(text, sizeof text, "mode %X", c.ax & 0xFF);
      events.emplace_back(text);
    } else if (c.interrupt == 0x10 && c.ax == 0x4F02) {
      std::snprintf(text, sizeof text, "vesa %X", c.bx);
      events.emplace_back(text);
    } else if (c.interrupt == 0x21 && (c.ax >> 8) == 0x40) {
      events.push_back("write " + c.detail);
    } else if (c.interrupt == 0x21 && c.ax == 0x3301) {
      std::snprintf(text, sizeof text, "break %d", c.dx & 0xFF);
      events.emplace_back(text);
    } else if (c.interrupt == 0x21 && (c.ax >> 8) == 0x0E) {
      std::snprintf(text, sizeof text, "drive %d", c.dx & 0xFF);
      events.emplace_back(text);
    } else if (c.interrupt == 0x21 && (c.ax >> 8) == 0x3B) {
      events.push_back("chdir " + c.detail);
    }
  }
  return events;
}

std::vector<std::string> events_from(const std::vector<std::string>& events, const std::string& first) {
  for (size_t i = 0; i < events.size(); ++i) {
    // A prefix match: "mode 1" also finds "mode 13", and an empty word finds the first event.
    if (events[i].compare(0, first.size(), first) == 0)
      return {events.begin() + static_cast<std::ptrdiff_t>(i), events.end()};
  }
  return {};
}

std::vector<uint8_t> empty_gif(uint16_t width, uint16_t height) {
  // Sizes go low byte first: 320 is 0x0140, stored as 0x40, 0x01.
  return {'G',
          'I',
          'F',
          '8',
          '9',
          'a',
          static_cast<uint8_t>(width),
          static_cast<uint8_t>(width >> 8),
          static_cast<uint8_t>(height),
          static_cast<uint8_t>(height >> 8),
          0x00,
          0x00,
          0x00,  // no global colour table, background, aspect
          0x3B};
}

}  // namespace harness
