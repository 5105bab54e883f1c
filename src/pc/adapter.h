// The emulated VGA/VESA adapter: video memory, the bank windows, the DAC and
// the attribute palette registers, and the mode that is set. BIOS services
// (bios.cpp) are thin over it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/card.h"

namespace pc {

class Adapter {
 public:
  explicit Adapter(Card card);

  const Card& card() const { return card_; }

  // --- what the BIOS does --------------------------------------------------
  // Function 00h: mode 3 (80x25 text) or 13h (320x200x256); others refused.
  // Loads the default VGA palette and clears video memory. False if refused.
  bool set_bios_mode(uint8_t mode);
  // Function 4F02h: a mode of the card's list with a mode record.
  bool set_vbe_mode(uint16_t mode);
  // Function 4F05h: window 0 (A) or 1 (B) to `position` granules.
  bool set_window(uint8_t window, uint16_t position);
  void set_dac(uint8_t first, const uint8_t* rgb, uint16_t count);
  void set_palette_register(uint8_t index, uint8_t value);

  // --- the current mode ----------------------------------------------------
  bool graphics() const { return graphics_; }
  uint16_t mode() const { return mode_; }      // 3, 13h or a VBE mode number
  uint16_t width() const { return width_; }    // visible pixels per row
  uint16_t height() const { return height_; }  // visible rows
  uint16_t bytes_per_line() const { return bytes_per_line_; }
  // Pixel aspect of the mode on a 4:3 monitor: 5:6 for 320x200 and 640x400.
  void pixel_aspect(uint32_t* x, uint32_t* y) const;

  // --- memory --------------------------------------------------------------
  // The bytes of video memory (the card's whole memory).
  const std::vector<uint8_t>& video_memory() const { return vram_; }
  // Host pointer for 64 KB at a window's segment as currently mapped, or null
  // when `segment` is not the start of an enabled window of this mode.
  uint8_t* window_for_segment(uint16_t segment);
  // A scratch 64 KB whose contents are ignored.
  uint8_t* scratch() { return scratch_.data(); }

  const std::array<std::array<uint8_t, 3>, 256>& dac() const { return dac_; }
  const std::array<uint8_t, 16>& palette_registers() const { return palette_; }

  // The visible screen, row by row (width x height bytes).
  std::vector<uint8_t> visible_screen() const;
  // Changes with every BIOS call that can change what is shown.
  uint64_t generation() const { return generation_; }

 private:
  Card card_;
  std::vector<uint8_t> vram_;  // card memory plus 64 KB of dropped overrun
  std::array<uint8_t, 65536> scratch_{};
  std::array<std::array<uint8_t, 3>, 256> dac_{};
  std::array<uint8_t, 16> palette_{};
  bool graphics_ = false;
  uint16_t mode_ = 3;
  uint16_t width_ = 80, height_ = 25, bytes_per_line_ = 160;
  // Bank windows of the current VBE mode.
  struct Window {
    bool enabled = false;
    uint16_t segment = 0;
    uint32_t size_bytes = 0;
    uint32_t granularity_bytes = 0;
    uint16_t position = 0;
  };
  std::array<Window, 2> windows_{};
  uint64_t generation_ = 0;
};

}  // namespace pc
