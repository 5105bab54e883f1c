// Keys for the program's waits (function 07h).
#pragma once

#include <cstdint>

namespace dos_runtime {

// One key's character code. From the keyboard (standard input a device)
// through function 07h; from a redirected file byte by byte, and at its end
// (or a read error) Enter, as the program gets when its input runs out on
// Linux: DOS's 07h would otherwise hand out a stale byte at once, forever.
uint8_t read_key();

}  // namespace dos_runtime
