// Video output under load: whole pictures through the program on the emulated
// PC (file, GIF reader, LZW decoder, placement, plotters) in a VESA mode at
// 64 KB and 4 KB window granularity and thinned out to mode 13h, the
// plotters alone, and giflib decoding the same files for comparison.
// Throughput is counted in image pixels.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "gifenc/gifenc.h"
#include "pc/card.h"
#include "pc/machine.h"
#include "support/machine_setups.h"
#include "support/test_host.h"
#include "viewer/driver/driver.h"
#include "viewer/gif/gif.h"
#include "viewer/video/video.h"

namespace {

using test_setups::card_with_granularity;

// A photo-like 1024 x 768 picture with a 256-colour table, written once.
struct BenchFile {
  std::filesystem::path folder;
  std::filesystem::path path;
  BenchFile() {
    folder = std::filesystem::temp_directory_path() / ("vistaro-video-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    path = folder / "PIC.GIF";
    gifenc::Picture p;
    p.width = 1024;
    p.height = 768;
    p.global_table = gifenc::palette(8, 5);
    gifenc::Image image;
    image.width = 1024;
    image.height = 768;
    image.pixels = gifenc::photo_like(1024, 768, 5);
    p.images.push_back(image);
    const auto bytes = gifenc::encode_gif(p);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  ~BenchFile() { std::filesystem::remove_all(folder); }
};
const BenchFile& bench_file() {
  static const BenchFile file;
  return file;
}
constexpr int64_t kPixels = 1024 * 768;

void run_program(benchmark::State& state, pc::Card card, uint16_t want_mode) {
  const BenchFile& file = bench_file();
  pc::MachineConfig config;
  config.card = std::move(card);
  config.virtual_clock = true;
  config.drives['C'] = file.folder.string();
  config.start_directory = file.folder.string();
  harness::QuietHost host;
  for (auto _ : state) {
    // A fresh PC for every run (the program keeps its heap blocks to the
    // end), set up outside the timing.
    state.PauseTiming();
    auto machine = std::make_unique<pc::Machine>(config, host);
    reset_program_state();
    state.ResumeTiming();
    const int status = machine->run(vistaro_main, {"VISTARO", "PIC.GIF"});
    if (status != 0 || video_mode != want_mode) state.SkipWithError("the picture was not shown in the expected mode");
    state.PauseTiming();
    machine.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_Program_Vesa1024x768_64KB(benchmark::State& state) { run_program(state, card_with_granularity(64), 0x105); }
void BM_Program_Vesa1024x768_4KB(benchmark::State& state) { run_program(state, card_with_granularity(4), 0x105); }
void BM_Program_ThinnedToMode13h(benchmark::State& state) { run_program(state, pc::vga_card(), 0x13); }

void BM_Giflib_Slurp(benchmark::State& state) {
  const std::string path = bench_file().path.string();
  for (auto _ : state) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK) state.SkipWithError("giflib failed");
    benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits[kPixels - 1]);
    DGifCloseFile(gif, &error);
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
}

// The plotters alone: a 1024 x 768 image fed through plot_pixel after the
// mode is set and the placement begun, as the decoder would feed it.
void plot_only(benchmark::State& state, pc::Card card, uint16_t want_mode) {
  harness::QuietHost host;
  pc::MachineConfig config;
  config.card = std::move(card);
  config.virtual_clock = true;
  pc::Machine machine(config, host);
  reset_program_state();
  query_video();
  scr_des_width = 1024;
  scr_des_height = 768;
  scr_des_pixel = 8;
  img_des_left = img_des_top = 0;
  img_des_width = 1024;
  img_des_height = 768;
  img_des_interlaced = 0;
  init_video();
  if (video_mode != want_mode) state.SkipWithError("unexpected mode");
  const auto pixels = gifenc::photo_like(1024, 768, 5);
  for (auto _ : state) {
    begin_image_placement();
    for (uint8_t p : pixels) plot_pixel(p);
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_Plotters_Vesa1024x768_64KB(benchmark::State& state) { plot_only(state, card_with_granularity(64), 0x105); }
void BM_Plotters_Vesa1024x768_4KB(benchmark::State& state) { plot_only(state, card_with_granularity(4), 0x105); }
void BM_Plotters_ThinnedToMode13h(benchmark::State& state) { plot_only(state, pc::vga_card(), 0x13); }

}  // namespace

BENCHMARK(BM_Giflib_Slurp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Program_Vesa1024x768_64KB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Program_Vesa1024x768_4KB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Program_ThinnedToMode13h)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plotters_Vesa1024x768_64KB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plotters_Vesa1024x768_4KB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plotters_ThinnedToMode13h)->Unit(benchmark::kMillisecond);
