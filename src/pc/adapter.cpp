#include "pc/adapter.h"

namespace pc {

// TODO(pc-video): the whole adapter.
Adapter::Adapter(Card card) : card_(std::move(card)), vram_(card_.video_memory_bytes + 65536) {}
bool Adapter::set_bios_mode(uint8_t) { return false; }
bool Adapter::set_vbe_mode(uint16_t) { return false; }
bool Adapter::set_window(uint8_t, uint16_t) { return false; }
void Adapter::set_dac(uint8_t, const uint8_t*, uint16_t) {}
void Adapter::set_palette_register(uint8_t, uint8_t) {}
void Adapter::pixel_aspect(uint32_t* x, uint32_t* y) const { *x = *y = 1; }
uint8_t* Adapter::window_for_segment(uint16_t) { return nullptr; }
std::vector<uint8_t> Adapter::visible_screen() const { return {}; }

}  // namespace pc
