// The keys the front ends hand the program, as DOS's key read without echo
// gives them: one table for the window, the terminal, standard input and the
// page. The program acts on Enter (13, also Ctrl-M) alone and reads every
// other key only to discard it; Ctrl-C and Ctrl-Break are stop requests, not
// keys, and each front end makes them so.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace frontend {

// The keys with a name of more than one character, as dos_key_named takes them.
inline constexpr std::string_view kDosKeyNames[] = {"Enter", "Escape", "Backspace", "Tab"};

// A key by the name a browser's KeyboardEvent.key gives it ("Enter",
// "Escape", "Backspace", "Tab", or one printable ASCII character such as
// "a", "A" or " "), with Ctrl held or not: its DOS character code, or
// nothing for a key that has none (a function key, an arrow, a character
// past ASCII). Ctrl with a letter gives 1 to 26 (Ctrl-M is Enter).
std::optional<uint8_t> dos_key_named(std::string_view name, bool ctrl);

// A byte read from a terminal or a pipe, as the key it stands for: LF ends a
// line there where the program waits for CR, and a terminal's Backspace
// sends DEL (127) where DOS gives 8.
uint8_t dos_key_of_byte(uint8_t byte);

}  // namespace frontend
