// Decoding speed: every image of the benchmark's files (tools/speed_corpus/speed_corpus.h)
// read by our reader and decoded into the emulated video memory (display_file
// on the emulated PC, in the mode it chooses), against giflib's DGifSlurp on
// the same bytes in memory, in one run. Each file is shown one to one in a
// VESA mode at 64 KB and at 4 KB window granularity, thinned out to mode 13h
// on a VGA, and on the default card as users run it (one to one up to
// 1280x1024, thinned out beyond); each also by the plain path (lzw_fast_path off: every byte
// through decom_plot, every pixel through plot_pixel). Throughput in image
// pixels; the table at the end gives Mpixel/s, the ratio to giflib and the
// aim.
//
//   vistaro_bench --benchmark_filter=Decode --benchmark_repetitions=7
//                 --benchmark_enable_random_interleaving=true
//       the table's measurements only, best of 7, the repetitions of every
//       case in random order: giflib's and ours then spread over the same
//       minutes, so that a slow stretch of a shared machine weighs on both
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

#include "pc/card.h"
#include "pc/machine.h"
#include "speed_corpus/speed_corpus.h"
#include "support/giflib_reference.h"
#include "support/test_host.h"
#include "viewer/driver/driver.h"
#include "viewer/gif/gif.h"
#include "viewer/lzw/lzw.h"
#include "viewer/video/video.h"

namespace {

using speed_corpus::BenchFile;

using harness::QuietHost;

// The files, written once into a folder that is drive C:.
struct Files {
  std::filesystem::path folder;
  std::vector<BenchFile> all;
  Files() {
    folder = std::filesystem::temp_directory_path() / ("vistaro-decode-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    all = speed_corpus::benchmark_files();
    for (const BenchFile& f : all)
      std::ofstream(folder / f.name, std::ios::binary)
          .write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
  }
  ~Files() { std::filesystem::remove_all(folder); }
};
Files& files() {
  static Files f;
  return f;
}

enum class Display { vesa_64k, vesa_4k, mode_13h, default_card };
constexpr Display kDisplays[] = {Display::vesa_64k, Display::vesa_4k, Display::mode_13h, Display::default_card};
const char* display_name(Display d) {
  switch (d) {
    case Display::vesa_64k: return "VESA 64K";
    case Display::vesa_4k: return "VESA 4K";
    case Display::mode_13h: return "13h";
    case Display::default_card: return "default";
  }
  return "";
}

pc::Card card_for(Display d, const BenchFile& f) {
  const uint32_t memory = speed_corpus::memory_for(f.width, f.height);
  switch (d) {
    case Display::vesa_64k: return speed_corpus::vesa_card(64, 64, memory);
    case Display::vesa_4k: return speed_corpus::vesa_card(4, 64, memory);
    case Display::mode_13h: return speed_corpus::vga_256k();
    case Display::default_card: return pc::default_vesa_card();
  }
  return {};
}

// Seconds per iteration of each measurement, for the table: the best of
// the repetitions (--benchmark_repetitions=N), so that a moment of load on a
// shared machine does not decide the ratio.
std::map<std::string, double> seconds;
std::map<std::string, uint16_t> modes;

void record(const std::string& key, std::chrono::steady_clock::duration total, int64_t iterations) {
  if (iterations == 0) return;
  const double s = std::chrono::duration<double>(total).count() / static_cast<double>(iterations);
  const auto it = seconds.find(key);
  if (it == seconds.end() || s < it->second) seconds[key] = s;
}

std::string key(const BenchFile& f, const char* who) { return f.name + " " + who; }

void run_ours(benchmark::State& state, size_t which, Display display, bool fast) {
  const BenchFile& f = files().all[which];
  pc::MachineConfig config;
  config.card = card_for(display, f);
  config.virtual_clock = true;
  config.drives['C'] = files().folder.string();
  config.start_directory = files().folder.string();
  QuietHost host;
  pc::Machine machine(config, host);
  reset_program_state();
  lzw_fast_path = fast;
  // What start-up provides: the mode table, the saved directory, the stack.
  query_video();
  CurrentWorkingDirectory = reinterpret_cast<char*>(check_malloc(128));
  std::strcpy(CurrentWorkingDirectory, "C:\\");
  stack_area = check_malloc(kStackAreaBytes);

  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    file_handle = dos::open_file(f.name.c_str(), 0);
    discard_read_ahead();
    display_file();
    dos::close_file(file_handle);
  }
  const std::string k = key(f, display_name(display)) + (fast ? "" : " plain");
  record(k, std::chrono::steady_clock::now() - start, state.iterations());
  modes[key(f, display_name(display))] = video_mode;
  const bool one_to_one = physical_width >= f.width && physical_height >= f.height;
  const bool fits_default = f.width <= 1280 && f.height <= 1024;
  const bool planned = display == Display::mode_13h       ? f.width <= 320 && f.height <= 200
                       : display == Display::default_card ? fits_default
                                                          : true;
  if (one_to_one != planned) state.SkipWithError("the file was not shown as planned");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.pixels));
  char label[32];
  std::snprintf(label, sizeof label, "mode %Xh", video_mode);
  state.SetLabel(label);
  reset_program_state();
}

void run_giflib(benchmark::State& state, size_t which) {
  const BenchFile& f = files().all[which];
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const giflib_reference::Slurped slurped(f.bytes);
    if (!slurped.ok()) {
      state.SkipWithError("giflib failed");
      break;
    }
    const GifFileType& gif = slurped.gif();
    benchmark::DoNotOptimize(gif.SavedImages[gif.ImageCount - 1].RasterBits[0]);
  }
  record(key(f, "giflib"), std::chrono::steady_clock::now() - start, state.iterations());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.pixels));
}

// The ratio to giflib aimed at: a quarter above the best we have seen
// another decoder reach on the kind of file, or (photo-like pictures) what
// the display path held before.
double aim_for(const BenchFile& f) {
  static const std::map<std::string, double> aims = {{"LITER1K.GIF", 3.9}, {"CLEAR1K.GIF", 2.8}, {"MONO4K.GIF", 6.9},
                                                     {"FLAT2K.GIF", 14.7}, {"AREAS.GIF", 9.3},   {"PHOTOS.GIF", 3.0}};
  const auto it = aims.find(f.name);
  return it == aims.end() ? 2.9 : it->second;
}

void print_table() {
  bool header = false;
  for (const BenchFile& f : files().all) {
    const auto theirs = seconds.find(key(f, "giflib"));
    if (theirs == seconds.end()) continue;
    const double giflib = static_cast<double>(f.pixels) / theirs->second / 1e6;
    for (Display d : kDisplays) {
      const auto ours = seconds.find(key(f, display_name(d)));
      if (ours == seconds.end()) continue;
      if (!header) {
        std::printf("\n%-12s %-44s %-9s %5s %9s %9s %9s %7s %5s\n", "file", "content", "display", "mode", "ours",
                    "plain", "giflib", "ratio", "aim");
        std::printf("%-12s %-44s %-9s %5s %9s %9s %9s %7s %5s\n", "", "", "", "", "Mpix/s", "Mpix/s", "Mpix/s", "", "");
        header = true;
      }
      const double a = static_cast<double>(f.pixels) / ours->second / 1e6;
      const auto plain = seconds.find(key(f, display_name(d)) + " plain");
      const double p = plain == seconds.end() ? 0.0 : static_cast<double>(f.pixels) / plain->second / 1e6;
      std::printf("%-12s %-44s %-9s %4Xh %9.1f %9.1f %9.1f %6.2fx %4.1fx\n", f.name.c_str(), f.what.c_str(),
                  display_name(d), modes[key(f, display_name(d))], a, p, giflib, a / giflib, aim_for(f));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (size_t i = 0; i < files().all.size(); ++i) {
    const std::string name = files().all[i].name.substr(0, files().all[i].name.find('.'));
    benchmark::RegisterBenchmark(("Decode/" + name + "/giflib").c_str(), run_giflib, i)->Unit(benchmark::kMillisecond);
    for (Display d : kDisplays) {
      const std::string base = "Decode/" + name + "/" + display_name(d);
      benchmark::RegisterBenchmark(base.c_str(), run_ours, i, d, true)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark((base + "/plain").c_str(), run_ours, i, d, false)->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_table();
  return 0;
}
