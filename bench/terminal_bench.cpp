// What one drawing of the terminal front end costs: the sixel image of a
// full screen, enlarged and shrunk (averaged in linear light and given a
// palette of its own), and half blocks in truecolor and in dithered 256
// colours.
// While the program decodes, the terminal is drawn every 300 ms, so this is
// time taken from decoding.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "frontend/terminal_render.h"

namespace {

// A frame of all 256 colours in a pattern that changes every pixel (640x480
// unless given).
frontend::Frame busy_frame(int width = 640, int height = 480) {
  frontend::Frame f;
  f.mode = 0x101;
  f.width = width;
  f.height = height;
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

// The largest mode (1280x1024, where a 4000x3000 picture is shown) in
// xterm's largest sixel image: noise, the most colours a shrink can make.
void BM_SixelShrunkNoise(benchmark::State& state) {
  const frontend::Frame f = busy_frame(1280, 1024);
  for (auto _ : state) benchmark::DoNotOptimize(frontend::sixel_image(f, 1000, 750));
}
BENCHMARK(BM_SixelShrunkNoise)->Unit(benchmark::kMillisecond);

// The same size as a test card draws it: white grid lines a pixel wide on
// blue, bars of eight colours and fine black and white stripes.
void BM_SixelShrunkTestCard(benchmark::State& state) {
  frontend::Frame f = busy_frame(1280, 1024);
  f.rgb[0] = {0, 65, 130};
  f.rgb[1] = {255, 255, 255};
  f.rgb[2] = {0, 0, 0};
  for (uint8_t i = 0; i < 8; ++i)
    f.rgb[size_t(3 + i)] = {uint8_t(i & 1 ? 255 : 0), uint8_t(i & 2 ? 255 : 0), uint8_t(i & 4 ? 255 : 0)};
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      uint8_t c = x % 80 == 40 || y % 80 == 40 ? 1 : 0;
      if (y >= 200 && y < 360 && x >= 320 && x < 960) c = uint8_t(3 + (x - 320) / 80);
      if (y >= 360 && y < 600 && x >= 240 && x < 1040) c = x % (x < 640 ? 2 : 3) == 0 ? 1 : 2;
      f.pixels[size_t(y) * size_t(f.width) + size_t(x)] = c;
    }
  for (auto _ : state) benchmark::DoNotOptimize(frontend::sixel_image(f, 1000, 750));
}
BENCHMARK(BM_SixelShrunkTestCard)->Unit(benchmark::kMillisecond);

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
