/*
 * Refreshes a Frame from the adapter and reports whether mode, size, pixels or colours changed.
 * The pixel aspect is copied without being compared.
 */
#include "frontend/screen_frame.h"

#include "pc/screen.h"

namespace frontend {

bool capture(const pc::Screen& adapter, Frame* frame) {
  if (!adapter.graphics()) {
    // Leaving graphics counts as a change once; later calls in text mode find the frame empty
    // already.
    const bool changed = !frame->empty();
    *frame = Frame{};
    frame->mode = adapter.mode();
    return changed;
  }
  bool changed = frame->mode != adapter.mode() || frame->width != adapter.width() || frame->height != adapter.height();
  frame->mode = adapter.mode();
  frame->width = adapter.width();
  frame->height = adapter.height();
  adapter.pixel_aspect(&frame->aspect_x, &frame->aspect_y);

  std::vector<uint8_t> pixels = adapter.visible_screen();
  // Forces exactly width x height bytes, padding with index 0, so the pixels always match the
  // stated size.
  pixels.resize(size_t(frame->width) * size_t(frame->height), 0);
  if (pixels != frame->pixels) {
    frame->pixels.swap(pixels);
    changed = true;
  }
  const auto& dac = adapter.dac();
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) {
      const uint8_t v = expand_dac(dac[i][c]);
      if (frame->rgb[i][c] != v) {
        frame->rgb[i][c] = v;
        changed = true;
      }
    }
  }
  return changed;
}

}  // namespace frontend
