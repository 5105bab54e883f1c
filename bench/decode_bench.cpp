// Decoding speed: every image of a few large GIFs read by our reader and
// decoded by our LZW decoder into the emulated video memory (display_file on
// the emulated PC, in the mode it chooses), against giflib's DGifSlurp on the
// same bytes in memory. Throughput in image pixels; the table at the end gives
// Mpixel/s of each and the ratio.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "driver/driver.h"
#include "gif/gif.h"
#include "gifenc/gifenc.h"
#include "lzw/lzw.h"
#include "pc/card.h"
#include "pc/machine.h"
#include "video/video.h"

namespace {

class QuietHost : public pc::Host {
 public:
  std::optional<uint8_t> poll_key() override { return std::nullopt; }
  std::optional<uint8_t> wait_key() override { return std::nullopt; }
  void write_stdout(const char* bytes, size_t count) override { fwrite(bytes, 1, count, stderr); }
  void sleep_ms(uint32_t) override {}
};

struct Sample {
  std::string name;
  gifenc::Bytes bytes;
  int64_t pixels = 0;
};

Sample make_sample(const std::string& name, uint16_t w, uint16_t h, uint8_t bits) {
  gifenc::Picture p;
  p.width = w;
  p.height = h;
  p.global_bits = bits;
  p.global_table = bits == 1 ? gifenc::grey_palette(1) : gifenc::palette(bits, 5);
  gifenc::Image image;
  image.width = w;
  image.height = h;
  image.bits = bits;
  image.pixels = bits == 1 ? gifenc::two_colour(w, h, 5) : gifenc::photo_like(w, h, 5);
  p.images.push_back(std::move(image));
  return Sample{name, gifenc::encode_gif(p), int64_t{w} * h};
}

// The three benchmark files, written once into a folder that is drive C:.
struct Samples {
  std::filesystem::path folder;
  std::vector<Sample> all;
  Samples() {
    folder = std::filesystem::temp_directory_path() / ("vistaro-decode-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    all.push_back(make_sample("PHOTO1K.GIF", 1024, 768, 8));
    all.push_back(make_sample("PHOTO4K.GIF", 4000, 3000, 8));
    all.push_back(make_sample("MONO4K.GIF", 4000, 3000, 1));
    for (const Sample& s : all)
      std::ofstream(folder / s.name, std::ios::binary).write(reinterpret_cast<const char*>(s.bytes.data()), s.bytes.size());
  }
  ~Samples() { std::filesystem::remove_all(folder); }
};
Samples& samples() {
  static Samples s;
  return s;
}

// Seconds per iteration of each measurement, for the table.
std::map<std::string, std::pair<double, int64_t>> measured;  // name -> (seconds per iteration, pixels)

void record(const std::string& key, std::chrono::steady_clock::duration total, int64_t iterations, int64_t pixels) {
  if (iterations == 0) return;
  measured[key] = {std::chrono::duration<double>(total).count() / static_cast<double>(iterations), pixels};
}

// A hook that only counts: the reader and decoder without the plotters.
uint64_t pixels_counted = 0;
void count_pixel(uint8_t) { ++pixels_counted; }
void no_init() {}

void run_ours(benchmark::State& state, size_t which, bool plotters) {
  const Sample& sample = samples().all[which];
  pc::MachineConfig config;
  config.virtual_clock = true;
  config.drives['C'] = samples().folder.string();
  config.start_directory = samples().folder.string();
  QuietHost host;
  pc::Machine machine(config, host);
  reset_program_state();
  // What start-up provides: the mode table, the saved directory, the stack.
  query_video();
  CurrentWorkingDirectory = reinterpret_cast<char*>(check_malloc(128));
  std::strcpy(CurrentWorkingDirectory, "C:\\");
  stack_area = check_malloc(kStackAreaBytes);
  if (!plotters) {
    for (uint16_t i = 0; i < ModeCount; ++i) {
      ModeList[i].plot_init = no_init;
      ModeList[i].plot_pixel = count_pixel;
    }
  }
  pixels_counted = 0;

  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    file_handle = dos::open_file(sample.name.c_str(), 0);
    discard_read_ahead();
    display_file();
    dos::close_file(file_handle);
  }
  record(sample.name + (plotters ? " ours" : " decoder"), std::chrono::steady_clock::now() - start, state.iterations(),
         sample.pixels);
  if (!plotters && pixels_counted != static_cast<uint64_t>(state.iterations() * sample.pixels))
    state.SkipWithError("the decoder gave the wrong number of pixels");
  state.SetItemsProcessed(state.iterations() * sample.pixels);
  state.SetLabel("mode " + std::to_string(video_mode));
  reset_program_state();
}

void BM_Ours(benchmark::State& state, size_t which) { run_ours(state, which, true); }
void BM_OursWithoutPlotters(benchmark::State& state, size_t which) { run_ours(state, which, false); }

void BM_Giflib(benchmark::State& state, size_t which) {
  const Sample& sample = samples().all[which];
  struct Reader {
    const gifenc::Bytes* data;
    size_t at;
  };
  auto read = [](GifFileType* gif, GifByteType* out, int n) -> int {
    auto* r = static_cast<Reader*>(gif->UserData);
    const size_t k = std::min<size_t>(static_cast<size_t>(n), r->data->size() - r->at);
    std::memcpy(out, r->data->data() + r->at, k);
    r->at += k;
    return static_cast<int>(k);
  };
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    Reader reader{&sample.bytes, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, read, &error);
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK) {
      state.SkipWithError("giflib failed");
      break;
    }
    benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits[sample.pixels - 1]);
    DGifCloseFile(gif, &error);
  }
  record(sample.name + " giflib", std::chrono::steady_clock::now() - start, state.iterations(), sample.pixels);
  state.SetItemsProcessed(state.iterations() * sample.pixels);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Ours, photo_1024x768, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Giflib, photo_1024x768, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OursWithoutPlotters, photo_1024x768, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ours, photo_4000x3000, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Giflib, photo_4000x3000, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OursWithoutPlotters, photo_4000x3000, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ours, two_colour_4000x3000, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Giflib, two_colour_4000x3000, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OursWithoutPlotters, two_colour_4000x3000, 2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bool header = false;
  for (const Sample& s : samples().all) {
    const auto ours = measured.find(s.name + " ours");
    const auto theirs = measured.find(s.name + " giflib");
    if (ours == measured.end() || theirs == measured.end()) continue;
    if (!header) {
      std::printf("\n%-14s %10s %14s %16s %8s %22s %8s\n", "file", "bytes", "ours Mpix/s", "giflib Mpix/s", "ratio",
                  "ours, no plot Mpix/s", "ratio");
      header = true;
    }
    const double a = static_cast<double>(s.pixels) / ours->second.first / 1e6;
    const double b = static_cast<double>(s.pixels) / theirs->second.first / 1e6;
    const auto bare = measured.find(s.name + " decoder");
    const double c = bare == measured.end() ? 0.0 : static_cast<double>(s.pixels) / bare->second.first / 1e6;
    std::printf("%-14s %10zu %14.1f %16.1f %8.2f %22.1f %8.2f\n", s.name.c_str(), s.bytes.size(), a, b, a / b, c, c / b);
  }
  return 0;
}
