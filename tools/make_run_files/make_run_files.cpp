// Writes the files of the whole-run measurements (bench/whole_runs.sh):
//   make_run_files many DIR COUNT   COUNT small pictures G0000001.GIF ... (32x24,
//                                   256 colours, content by index)
//   make_run_files large DIR        HUGE.GIF: a 65,535 x 65,535 logical screen
//                                   with one 64x64 image; BIG4K.GIF: a 4000x3000
//                                   photo-like picture; SMALL.GIF: 32x24
//   make_run_files bench DIR        the speed benchmark's files (tools/speed_corpus/speed_corpus.h)
//   make_run_files repeat DIR COUNT NAME
//                                   COUNT copies R0000000.GIF ... of the benchmark's
//                                   file NAME (e.g. AREAS.GIF), hard links of one
//                                   file where the file system allows
// The same arguments give the same bytes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "gifenc/gifenc.h"
#include "speed_corpus/speed_corpus.h"

namespace {

using gifenc::Bytes;

void write(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "make_run_files: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

Bytes picture(uint16_t screen_w, uint16_t screen_h, uint16_t left, uint16_t top, uint16_t w, uint16_t h,
              const Bytes& pixels, uint64_t seed) {
  gifenc::Picture p;
  p.width = screen_w;
  p.height = screen_h;
  p.global_table = gifenc::palette(8, seed);
  gifenc::Image image;
  image.left = left;
  image.top = top;
  image.width = w;
  image.height = h;
  image.pixels = pixels;
  p.images.push_back(std::move(image));
  return gifenc::encode_gif(p);
}

int usage() {
  std::fprintf(stderr,
               "usage: make_run_files many DIR COUNT | make_run_files large DIR | make_run_files bench DIR |\n"
               "       make_run_files repeat DIR COUNT NAME\n");
  return 2;
}

int repeat(const std::filesystem::path& dir, long count, const std::string& name) {
  for (const auto& f : speed_corpus::benchmark_files()) {
    if (f.name != name) continue;
    std::filesystem::path first;
    for (long i = 0; i < count; ++i) {
      char file[32];
      std::snprintf(file, sizeof file, "R%07ld.GIF", i);
      const std::filesystem::path path = dir / file;
      if (i > 0) {
        std::error_code error;
        std::filesystem::create_hard_link(first, path, error);
        if (!error) continue;
      }
      write(path, f.bytes);
      if (i == 0) first = path;
    }
    return 0;
  }
  std::fprintf(stderr, "make_run_files: the benchmark has no file %s\n", name.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string what = argv[1];
  const std::filesystem::path dir = argv[2];
  std::filesystem::create_directories(dir);
  if (what == "many" && argc == 4) {
    const long count = std::strtol(argv[3], nullptr, 10);
    for (long i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "G%07ld.GIF", i);
      write(dir / name,
            picture(32, 24, 0, 0, 32, 24, gifenc::mixed_content(32, 24, 8, uint64_t(i) + 1), uint64_t(i) + 1));
    }
    return 0;
  }
  if (what == "large" && argc == 3) {
    write(dir / "HUGE.GIF", picture(65535, 65535, 1000, 1000, 64, 64, gifenc::mixed_content(64, 64, 8, 7), 7));
    write(dir / "BIG4K.GIF", picture(4000, 3000, 0, 0, 4000, 3000, gifenc::photo_like(4000, 3000, 5), 5));
    write(dir / "SMALL.GIF", picture(32, 24, 0, 0, 32, 24, gifenc::mixed_content(32, 24, 8, 9), 9));
    return 0;
  }
  if (what == "bench" && argc == 3) {
    for (const auto& f : speed_corpus::benchmark_files()) write(dir / f.name, f.bytes);
    return 0;
  }
  if (what == "repeat" && argc == 5) return repeat(dir, std::strtol(argv[3], nullptr, 10), argv[4]);
  return usage();
}
