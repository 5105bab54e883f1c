// The emulated VGA/VESA adapter: video memory, the bank windows, the DAC and
// the attribute palette registers, and the mode that is set. BIOS services
// (bios.cpp) are thin over it.
//
// Choices where the hardware leaves room, in one place:
// - A mode set loads the default DAC palette and sets the palette registers
//   to identity in every mode (the 256-colour DAC table also gives the CGA
//   colours in text mode); the keep-memory bit only keeps video memory.
// - A VBE mode's windows come from its record. A window exists when its
//   attributes have bit 0 and its segment lies in A000h-B000h (so that its
//   64 KB stay in the video range); other windows are absent. Its extent is
//   WinSize KB, taken as 64 KB when WinSize is 0 or above 64.
// - A window position selects the bank at position x WinGranularity KB
//   (a granularity of 0 keeps every position at bank 0: nothing divides).
//   A bank whose start lies past video memory maps to scratch; a bank that
//   starts inside but runs past the end runs into a 64 KB overrun area that
//   is never shown. Either way writes stay inside memory of our own.
// - 4F02h refuses a mode whose XResolution or YResolution is 0 or whose
//   screen exceeds 4096 x 4096 pixels: no card of this kind shows such a
//   screen, and the front ends must not be asked to allocate one.
// - Screen rows that do not lie wholly inside video memory show black.
// - A mode set's clear is owed, not made at once: the pages of video memory
//   it would clear are zeroed when a window first hands out a pointer into
//   them, or when the host reads video memory. A picture that fills the
//   screen then writes each byte into a page that is already in the cache,
//   instead of clearing megabytes that the next rows write over again.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "pc/card.h"
#include "pc/screen.h"
#include "pc/zero_pages.h"

namespace pc {

// Video memory whose never-written pages are never touched.
using VideoMemory = ZeroPageBuffer;

class Adapter final : public Screen {
 public:
  explicit Adapter(Card card);

  const Card& card() const { return card_; }

  // --- what the BIOS does --------------------------------------------------
  // Function 00h: mode 3 (80x25 text) or 13h (320x200x256); others refused.
  // Loads the default VGA palette and, unless `keep_memory`, clears video
  // memory. False if refused.
  bool set_bios_mode(uint8_t mode, bool keep_memory = false);
  // Function 4F02h: a mode with a mode record on this card (see above for
  // the records that are refused).
  bool set_vbe_mode(uint16_t mode, bool keep_memory = false);
  // Function 4F05h: window 0 (A) or 1 (B) to `position` granules. Refused
  // outside VBE modes, for an absent window, and for a bank past video
  // memory where the card refuses those (Card::bank_past_memory).
  bool set_window(uint8_t window, uint16_t position) {
    if (!vbe_ || window > 1 || !windows_[window].enabled) return false;
    if (card_.bank_position_bits < 16) position &= static_cast<uint16_t>((1u << card_.bank_position_bits) - 1);
    if (card_.bank_past_memory == Card::BankPastMemory::refuse &&
        uint64_t{position} * windows_[window].granularity_bytes >= card_.video_memory_bytes) {
      return false;
    }
    if (windows_[window].position != position) span_ = nullptr;
    windows_[window].position = position;
    ++generation_;
    return true;
  }
  // Function 4F05h, get: the window's position, false for an absent window.
  bool get_window(uint8_t window, uint16_t* position) const;
  // DAC registers first.. first+count-1, 3 bytes each (masked to 6 bits);
  // registers past 255 are ignored.
  void set_dac(uint8_t first, const uint8_t* rgb, uint16_t count);
  // Palette registers 0-15 (6-bit values); other indexes are ignored.
  void set_palette_register(uint8_t index, uint8_t value) {
    if (index > 15) return;
    palette_[index] = value & 0x3F;
    ++generation_;
  }

  // --- the current mode ----------------------------------------------------
  // --- the current mode, as a Screen shows it (pc/screen.h) ----------------
  bool graphics() const override { return graphics_; }
  uint16_t mode() const override { return mode_; }
  uint16_t width() const override { return width_; }
  uint16_t height() const override { return height_; }
  uint16_t bytes_per_line() const { return bytes_per_line_; }
  void pixel_aspect(uint32_t* x, uint32_t* y) const override;

  // --- memory --------------------------------------------------------------
  // The bytes of video memory: the card's memory followed by the 64 KB
  // overrun area (never shown). A host pointer into it (from
  // window_for_segment or resolve_video) is valid until the next mode set or
  // window move: a mode set clears only what such pointers can have reached.
  const VideoMemory& video_memory() const {
    settle_all();
    return vram_;
  }
  uint32_t video_memory_bytes() const { return card_.video_memory_bytes; }
  // Host pointer for 64 KB at a window's segment as currently mapped, or null
  // when `segment` is not the start of an enabled window of this mode. In
  // mode 13h segment A000h is the first 64 KB of video memory; in mode 3,
  // B800h is the text buffer.
  uint8_t* window_for_segment(uint16_t segment);
  // Host pointer for the byte at linear address `linear` (in A0000h-BFFFFh):
  // inside a window's extent its bank's byte, elsewhere scratch. At least the
  // rest of the window (or 64 KB of scratch) is valid behind it.
  uint8_t* resolve_video(uint32_t linear);
  // A scratch 64 KB whose contents are ignored.
  uint8_t* scratch() { return scratch_.data(); }

  const std::array<std::array<uint8_t, 3>, 256>& dac() const override { return dac_; }
  const std::array<uint8_t, 16>& palette_registers() const override { return palette_; }

  // Row y starts at y x bytes_per_line in video memory.
  const uint8_t* screen_row(uint16_t y) const override;
  std::vector<uint8_t> visible_screen() const override;
  // Changes with every BIOS call that can change what is shown.
  uint64_t generation() const { return generation_; }

 private:
  struct Window {
    bool enabled = false;
    bool writable = false;
    uint16_t segment = 0;
    uint32_t extent_bytes = 0;       // 1..65,536
    uint32_t granularity_bytes = 0;  // 0 keeps the bank at 0
    uint16_t position = 0;
  };
  void reset_for_mode(bool keep_memory);
  uint8_t* window_memory(const Window& window);
  // Video memory below dirty_end_ may be non-zero; everything above is 0.
  void mark_dirty(uint64_t end);
  // Makes the owed clear of the pages that bytes start..end-1 touch (all
  // pages for settle_all): from then on they hold what they show.
  void settle(uint64_t start, uint64_t end) const {
    if (owed_pages_ != 0) settle_pages(start, end);
  }
  void settle_all() const { settle(0, vram_.size()); }
  void settle_pages(uint64_t start, uint64_t end) const;
  uint8_t* find_window_for_segment(uint16_t segment);

  Card card_;
  // Card memory plus 64 KB of dropped overrun. Mutable for the owed clear,
  // which readers make first: it changes no byte that anyone can see.
  mutable VideoMemory vram_;
  static constexpr uint32_t kPageBytes = 4096;
  // Per page of vram_: 1 where a mode set's clear is owed (the page reads as
  // zero, whatever it holds), and their number.
  mutable std::vector<uint8_t> owed_clear_;
  mutable size_t owed_pages_ = 0;
  // Twice 64 KB, so that a pointer anywhere in its first half has 64 KB behind it.
  VideoMemory scratch_ = VideoMemory(2 * 65536);
  std::vector<uint8_t> black_row_;
  std::array<std::array<uint8_t, 3>, 256> dac_{};
  std::array<uint8_t, 16> palette_{};
  bool graphics_ = false;
  bool vbe_ = false;
  uint16_t mode_ = 3;
  uint16_t width_ = 80, height_ = 25, bytes_per_line_ = 160;
  std::array<Window, 2> windows_{};
  uint64_t generation_ = 0;
  // The end of the bytes handed out (a bank plus its 64 KB) or written since
  // the last clear: a mode set clears only below it, which keeps memory
  // all zeros after the clear without touching megabytes never written.
  size_t dirty_end_ = 0;
  // The last pointer window_for_segment handed out, for span_segment_: a
  // plotter asks for the same window at every image row, mostly at the
  // position it had. Dropped by a mode set and by a move of either window.
  uint8_t* span_ = nullptr;
  uint16_t span_segment_ = 0;
};

// The IBM VGA's default 256-entry DAC table (6-bit red, green, blue).
const std::array<std::array<uint8_t, 3>, 256>& default_vga_palette();

// Inline: a plotter resolves its window once per image row.
inline void Adapter::mark_dirty(uint64_t end) {
  if (end <= dirty_end_) return;
  dirty_end_ = static_cast<size_t>(std::min<uint64_t>(end, vram_.size()));
}

inline uint8_t* Adapter::window_memory(const Window& window) {
  const uint64_t bank_start = uint64_t{window.position} * window.granularity_bytes;
  if (bank_start >= card_.video_memory_bytes) return scratch_.data();
  // Whatever pointer is made from the bank reaches at most 64 KB past its start.
  settle(bank_start, bank_start + 65536);
  mark_dirty(bank_start + 65536);
  return vram_.data() + bank_start;
}

inline uint8_t* Adapter::window_for_segment(uint16_t segment) {
  if (span_ != nullptr && segment == span_segment_) return span_;
  return find_window_for_segment(segment);
}

inline uint8_t* Adapter::find_window_for_segment(uint16_t segment) {
  // A writable window wins where both sit at one segment: it is the one a
  // program writes through.
  const Window& a = windows_[0];
  const Window& b = windows_[1];
  const bool at_a = a.enabled && a.segment == segment;
  const bool at_b = b.enabled && b.segment == segment;
  const Window* chosen = at_a && (!at_b || a.writable || !b.writable) ? &a : at_b ? &b : nullptr;
  if (chosen == nullptr) return nullptr;
  span_ = window_memory(*chosen);
  span_segment_ = segment;
  return span_;
}

}  // namespace pc
