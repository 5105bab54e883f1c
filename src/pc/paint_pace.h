// Painting at a set pace (--paint-rate): the program reports each image
// row it has drawn into video memory (paint_row_drawn, pc/far_memory.h), and the machine lets the host show
// the screen and waits on its clock whenever the pixels drawn so far are
// due at a later moment than now, so that a picture appears row by row (an
// interlaced one in its four passes) as on a PC of that speed.
//
// The host sees the screen once per 1/60 s of painting (a monitor's frame),
// and at once after a palette load. The clock is the machine's: the real
// clock sleeps, the virtual one moves on without waiting, so the same
// screens come out at once.
#pragma once

#include <atomic>
#include <cstdint>

namespace pc {

class Adapter;
class Clock;
class Host;

class PaintPacer {
 public:
  static constexpr uint32_t kFramesPerSecond = 60;

  // `stop_requested`: once set (Ctrl-C, a closed window), the rest paints
  // without waiting, so that the program soon reaches the DOS call that
  // notices the break.
  PaintPacer(uint32_t pixels_per_second, Clock& clock, Host& host, const Adapter& adapter,
             const std::atomic<bool>& stop_requested);
  ~PaintPacer();
  PaintPacer(const PaintPacer&) = delete;
  PaintPacer& operator=(const PaintPacer&) = delete;

  // `pixels` more pixels are drawn.
  void drawn(uint32_t pixels);
  // The colours changed: show them now.
  void palette_loaded();
  // Painting begins afresh from now (a mode set, or the end of a pause):
  // time spent waiting is not owed to the picture.
  void restart();

 private:
  uint32_t rate_;
  Clock& clock_;
  Host& host_;
  const Adapter& adapter_;
  const std::atomic<bool>& stop_requested_;
  uint64_t start_us_ = 0;  // on the machine's clock
  uint64_t pixels_ = 0;    // drawn since start_us_
  uint64_t frames_ = 0;    // frames shown since start_us_
};

}  // namespace pc
