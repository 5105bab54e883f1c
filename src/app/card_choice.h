// The card the machine gets from --adapter and --video-memory: a built-in
// card (vesa, vga), a profile shipped as a card file, or a card file of the
// user's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pc/card.h"

namespace vistaro {

struct CardChoice {
  std::string adapter = "vesa";  // a name or a path to a card file
  std::optional<uint32_t> video_memory_bytes;
};

struct BuiltCard {
  std::optional<pc::Card> card;
  std::string error;  // a message for standard error when there is no card
};

// The card of `choice`; the memory, when given, replaces the card's own.
BuiltCard build_card(const CardChoice& choice);

// A size of video memory as users write it: 256K, 512K, 1M, 2M, 4M (any
// multiple of 64K from 64K to 16M; K and M in either case, KB and MB too).
std::optional<uint32_t> parse_memory_size(const std::string& text);

}  // namespace vistaro
