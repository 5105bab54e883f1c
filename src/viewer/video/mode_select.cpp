// The choice of mode for each GIF data stream, and the current-mode settings
// that the placement and the plotters read.
#include "viewer/driver/driver.h"
#include "viewer/gif/gif.h"
#include "viewer/video/module_reset.h"
#include "viewer/video/video.h"

uint16_t physical_width = 0;
uint16_t logical_width = 0;
uint16_t physical_height = 0;
uint16_t video_mode = 0;
uint16_t video_segment = 0;
uint16_t window_number = 0;
uint32_t window_size = 0;
uint32_t window_granularity = 0;
PlotInitFn plot_init = nullptr;
PlotPixelFn plot_pixel = nullptr;

namespace {

constexpr int kNone = -1;

bool holds_screen(const VideoModeEntry& entry, uint16_t colors) {
  return entry.physical_width >= scr_des_width && entry.physical_height >= scr_des_height && entry.colors >= colors;
}

bool at_most(const VideoModeEntry& entry, const VideoModeEntry& pick) {
  return entry.physical_width <= pick.physical_width && entry.physical_height <= pick.physical_height;
}

// Stage 1: the first entry of exactly the logical screen's size.
int exact_size_entry(uint16_t colors) {
  for (int i = 0; i < ModeCount; ++i) {
    const VideoModeEntry& entry = ModeList[i];
    if (entry.physical_width == scr_des_width && entry.physical_height == scr_des_height && entry.colors >= colors)
      return i;
  }
  return kNone;
}

// Stage 2: the smallest entry that holds the logical screen; a later entry
// of the same size or smaller in both dimensions displaces the pick.
int smallest_holding_entry(uint16_t colors) {
  int pick = kNone;
  for (int i = 0; i < ModeCount; ++i) {
    const VideoModeEntry& entry = ModeList[i];
    if (!holds_screen(entry, colors)) continue;
    if (pick == kNone || at_most(entry, ModeList[pick])) pick = i;
  }
  return pick;
}

// Stage 3: the largest entry, starting from entry 0; a later entry of the
// same size or larger in both dimensions displaces the pick.
int largest_entry(uint16_t colors) {
  int pick = 0;
  for (int i = 0; i < ModeCount; ++i) {
    const VideoModeEntry& entry = ModeList[i];
    if (at_most(ModeList[pick], entry) && entry.colors >= colors) pick = i;
  }
  return pick;
}

void install(const VideoModeEntry& entry) {
  physical_width = entry.physical_width;
  logical_width = entry.logical_width;
  physical_height = entry.physical_height;
  video_mode = entry.video_mode;
  video_segment = entry.video_segment;
  window_number = entry.window_number;
  window_size = uint32_t{entry.window_size} << 10;
  window_granularity = uint32_t{entry.window_granularity} << 10;
  plot_init = entry.plot_init;
  plot_pixel = entry.plot_pixel;
}

}  // namespace

void init_video() {
  const auto colors = static_cast<uint16_t>(1u << scr_des_pixel);  // scr_des_pixel: 1..8
  int chosen = exact_size_entry(colors);
  if (chosen == kNone) chosen = smallest_holding_entry(colors);
  if (chosen == kNone) chosen = largest_entry(colors);
  install(ModeList[chosen]);
  set_video_mode(static_cast<int16_t>(video_mode));
}

void reset_current_mode() {
  physical_width = logical_width = physical_height = 0;
  video_mode = video_segment = window_number = 0;
  window_size = window_granularity = 0;
  plot_init = nullptr;
  plot_pixel = nullptr;
}
