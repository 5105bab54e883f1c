// The fuzz target as a plain program: runs every file of the folders (or the
// files) named on the command line through LLVMFuzzerTestOneInput, as the
// fuzzer would, and guards against hangs: each run must end within a time
// that grows with the input's size and with the pixels its data produce.
// The time is the process's CPU time, so that a machine loaded by other
// work (a parallel ctest, a shared CI host) does not count against a run.
// A failed check inside the run aborts with the input's name.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

// Loose on purpose: a guard against runs that do not end, never a speed test.
constexpr double kBaseSeconds = 4.0;
constexpr double kSecondsPerByte = 1e-6;
constexpr double kSecondsPerPixel = 1e-7;

std::vector<fs::path> inputs_of(int argc, char** argv) {
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    const fs::path arg = argv[i];
    if (fs::is_directory(arg)) {
      for (const auto& entry : fs::recursive_directory_iterator(arg))
        if (entry.is_regular_file()) files.push_back(entry.path());
    } else {
      files.push_back(arg);
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER_OR_FILE...\n", argv[0]);
    return 2;
  }
  const std::vector<fs::path> files = inputs_of(argc, argv);
  if (files.empty()) {
    std::fprintf(stderr, "no inputs found\n");
    return 2;
  }
  int slow = 0;
  double total = 0;
  uint64_t total_pixels = 0;
  int normal_ends = 0;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    fuzz::set_input_name(file.string());
    const std::clock_t start = std::clock();
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    const fuzz::RunFigures& figures = fuzz::last_figures();
    const double bound =
        kBaseSeconds + kSecondsPerByte * double(bytes.size()) + kSecondsPerPixel * double(figures.pixels);
    if (seconds > bound) {
      std::fprintf(stderr, "%s: %.3f CPU s, more than the %.3f s allowed for %zu bytes and %llu pixels\n", file.c_str(),
                   seconds, bound, bytes.size(), static_cast<unsigned long long>(figures.pixels));
      ++slow;
    }
    total += seconds;
    total_pixels += figures.pixels;
    if (figures.status == 0) ++normal_ends;
  }
  std::printf("%zu inputs (%d normal ends, %zu stops), %llu pixels, %.2f s; %d over their time bound\n", files.size(),
              normal_ends, files.size() - size_t(normal_ends), static_cast<unsigned long long>(total_pixels), total,
              slow);
  return slow == 0 ? 0 : 1;
}
