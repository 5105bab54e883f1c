/*
 * Counts the pixels reported and, at each new frame boundary, waits until they are due, then
 * refreshes the host. The free function reaches the pacer through one file-wide pointer, set on
 * construction.
 */
#include "pc/paint_pace.h"

#include "pc/adapter.h"
#include "pc/dos_clock.h"
#include "pc/host.h"
#include "viewer/seam/far_memory.h"

namespace pc {

namespace {
// The pacer of the machine that paints at a set pace, if any.
PaintPacer* active_pacer = nullptr;
}  // namespace

PaintPacer::PaintPacer(uint32_t pixels_per_second, Clock& clock, Host& host, const Adapter& adapter,
                       const std::atomic<bool>& stop_requested)
    : rate_(pixels_per_second), clock_(clock), host_(host), adapter_(adapter), stop_requested_(stop_requested) {
  restart();
  active_pacer = this;
}

PaintPacer::~PaintPacer() {
  // A pacer constructed later may have taken the pointer, and then keeps it.
  if (active_pacer == this) active_pacer = nullptr;
}

void PaintPacer::restart() {
  start_us_ = clock_.now_us();
  pixels_ = 0;
  frames_ = 0;
}

void PaintPacer::drawn(uint32_t pixels) {
  pixels_ += pixels;
  // At 600,000 pixels per second a frame is 10,000 pixels: 9,999 give 0, 10,000 give 1 and are due
  // 16,666 us after the start.
  const uint64_t frame = pixels_ * kFramesPerSecond / rate_;
  if (frame == frames_) return;
  frames_ = frame;
  const uint64_t due_us = start_us_ + pixels_ * 1000000 / rate_;
  const uint64_t now_us = clock_.now_us();
  if (due_us > now_us && !stop_requested_.load()) clock_.wait_us(due_us - now_us);
  host_.refresh(adapter_);
}

void PaintPacer::palette_loaded() { host_.refresh(adapter_); }

}  // namespace pc

void paint_row_drawn(uint32_t pixels) {
  if (pc::active_pacer != nullptr) pc::active_pacer->drawn(pixels);
}
