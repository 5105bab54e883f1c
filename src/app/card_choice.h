// The card the machine gets from --adapter and --video-memory: a built-in
// card (vesa, vga), a profile shipped as a card file (cards/NAME.toml,
// installed under share/vistaro/cards), or a card file of the user's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/card.h"

namespace vistaro {

struct CardChoice {
  std::string adapter = "vesa";  // a name, or a path to a card file
  std::optional<uint32_t> video_memory_bytes;
};

struct BuiltCard {
  std::optional<pc::Card> card;
  std::string error;  // a message for standard error when there is no card
};

// The card of `choice`. A value holding a "/" or ending in ".toml" is a
// path; any other is a name. The memory, when given, replaces the card's own.
BuiltCard build_card(const CardChoice& choice);

struct CardProfile {
  std::string name;
  std::string description;
  std::string path;  // empty for the built-in cards
};

// The built-in cards, then the profiles found in the card folders by name
// (where two folders hold one name, the first folder's).
std::vector<CardProfile> card_profiles();

// Where profiles are looked for, in this order: share/vistaro/cards below
// the executable's prefix (bin/..: an installed copy, wherever it was
// installed), below the executable's own folder (a build tree, where it
// links to the sources' cards/), and the data folder the build was
// configured to install into. No path of the build's own is compiled in.
std::vector<std::string> card_folders();

}  // namespace vistaro
