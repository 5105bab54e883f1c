// A card described in a TOML file: the controller's VBE version, OEM string,
// memory and mode list, and each mode's record field by field (the names
// are those of the VBE records, in lower case with underscores). Fields a
// mode leaves out take the values of a 256-colour packed-pixel mode with
// window A read/write at A000h, 64 KB in 64 KB steps.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "pc/card.h"

namespace vistaro {

struct CardFile {
  std::optional<pc::Card> card;  // empty when the file is refused
  std::string description;       // the file's one-line description
  // The NumberOfImagePages that the file sets itself, by mode number (the
  // others follow from the memory, see fit_modes_to_memory).
  std::map<uint16_t, uint8_t> image_pages;
  // Why the file is refused: "NAME:LINE: FIELD: what is wrong".
  std::string error;
};

// Reads the card file at `path`.
CardFile read_card_file(const std::string& path);
// The same for a description in memory; `name` stands for the file in
// messages.
CardFile parse_card_text(std::string_view text, const std::string& name);

}  // namespace vistaro
