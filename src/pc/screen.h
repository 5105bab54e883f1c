// What a host sees of the emulated card: the visible screen, its mode and
// its colours, read only. The adapter is the one implementation; the front
// ends are handed nothing more, so nothing they do can change the machine.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

class Screen {
 public:
  virtual ~Screen() = default;

  virtual bool graphics() const = 0;
  virtual uint16_t mode() const = 0;    // 3, 13h or a VBE mode number
  virtual uint16_t width() const = 0;   // visible pixels per row
  virtual uint16_t height() const = 0;  // visible rows
  // Pixel aspect (width:height) of the mode on a 4:3 monitor, which shows
  // every mode across the same glass: 5:6 for 320x200 and 640x400, 16:15 for
  // 1280x1024, square for 640x480, 800x600 and 1024x768; 1:1 in text mode.
  virtual void pixel_aspect(uint32_t* x, uint32_t* y) const = 0;
  // Row `y` (< height) of the visible screen: width() bytes, valid until the
  // next mode set (a black row where the row does not lie wholly inside
  // video memory).
  virtual const uint8_t* screen_row(uint16_t y) const = 0;
  // The visible screen, row by row (width x height bytes). In text mode the
  // character codes (80 x 25).
  virtual std::vector<uint8_t> visible_screen() const = 0;
  // The DAC's 256 entries of 6-bit red, green, blue, and the attribute
  // palette registers.
  virtual const std::array<std::array<uint8_t, 3>, 256>& dac() const = 0;
  virtual const std::array<uint8_t, 16>& palette_registers() const = 0;
};

}  // namespace pc
