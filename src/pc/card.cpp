#include "pc/card.h"

namespace pc {

// TODO(pc-video): the default card's list and records.
Card default_vesa_card() { return Card{}; }

Card vga_card() {
  Card card;
  card.has_vbe = false;
  return card;
}

VbeRecord packed_mode_record(uint16_t, uint16_t, uint16_t, uint16_t, uint16_t) { return VbeRecord{}; }

}  // namespace pc
