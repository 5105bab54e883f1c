// What one drawing of the terminal front end costs: the sixel image of a
// full screen, and half blocks in truecolor and in dithered 256 colours.
// While the program decodes, the terminal is drawn every 300 ms, so this is
// time taken from decoding.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "frontend/terminal_render.h"

namespace {

// A 640x480 frame of all 256 colours in a pattern that changes every pixel.
frontend::Frame busy_frame() {
  frontend::Frame f;
  f.mode = 0x101;
  f.width = 640;
  f.height = 480;
  f.aspect_x = f.aspect_y = 1;
  f.pixels.resize(size_t(f.width) * size_t(f.height));
  uint32_t seed = 12345;
  for (auto& p : f.pixels) {
    seed = seed * 1103515245u + 12345u;
    p = uint8_t(seed >> 24);
  }
  for (int i = 0; i < 256; ++i) f.rgb[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
  return f;
}

void BM_SixelFullScreen(benchmark::State& state) {
  const frontend::Frame f = busy_frame();
  for (auto _ : state) benchmark::DoNotOptimize(frontend::sixel_image(f, 1000, 750));
}
BENCHMARK(BM_SixelFullScreen)->Unit(benchmark::kMillisecond);

void BM_Blocks(benchmark::State& state) {
  const frontend::Frame f = busy_frame();
  const frontend::CellGrid grid{200, 80, 6, 13};
  for (auto _ : state) {
    frontend::BlockPainter painter(state.range(0) != 0);
    benchmark::DoNotOptimize(painter.paint(f, true, grid, true));
  }
}
BENCHMARK(BM_Blocks)->Arg(1)->Arg(0)->ArgName("truecolor")->Unit(benchmark::kMillisecond);

}  // namespace
