// The speed benchmark's files and cards, shared by the benchmark
// (bench/decode_bench.cpp) and the test that runs both decoding paths over
// them (tests/speed_differential_test.cpp). Everything is made by our own
// GIF writer from fixed seeds, so the bytes are the same in every run.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gifenc/gifenc.h"
#include "pc/card.h"

namespace speed_corpus {

using gifenc::Bytes;

struct BenchFile {
  std::string name;                // 8.3, as the program is given it
  std::string what;                // for the table
  uint16_t width = 0, height = 0;  // the logical screen
  Bytes bytes;
  uint64_t pixels = 0;  // image pixels, all images
};

// A 256-colour picture of one image, its data as `encode` gives it.
template <typename Encode>
Bytes one_image(uint16_t w, uint16_t h, uint8_t bits, const Bytes& pixels, bool interlaced, Encode encode) {
  gifenc::Builder b;
  b.header("89a").screen(w, h, static_cast<uint8_t>(0x80 | 0x70 | (bits - 1)));
  b.color_table(bits == 1 ? gifenc::grey_palette(1) : gifenc::palette(bits, 5));
  b.image_descriptor(0, 0, w, h, interlaced ? 0x40 : 0x00);
  Bytes rows;
  if (interlaced) {
    for (uint16_t y : gifenc::row_order(h, true))
      rows.insert(rows.end(), pixels.begin() + size_t{y} * w, pixels.begin() + size_t{y + 1u} * w);
  }
  const uint8_t min = gifenc::min_code_size_for(bits);
  b.image_data(min, encode(interlaced ? rows : pixels, min));
  b.trailer();
  return b.bytes();
}

inline BenchFile still(std::string name, std::string what, uint16_t w, uint16_t h, uint8_t bits, const Bytes& pixels,
                       bool interlaced = false, const gifenc::LzwOptions& options = {}) {
  BenchFile f{std::move(name), std::move(what), w, h, {}, uint64_t{w} * h};
  f.bytes = one_image(w, h, bits, pixels, interlaced,
                      [&](const Bytes& p, uint8_t min) { return gifenc::lzw_encode(p, min, options); });
  return f;
}

// Frames of 256 x 192 moving over a 640 x 480 screen, each with a local
// 256-colour table and a graphic control extension.
inline BenchFile animation(uint16_t frames) {
  constexpr uint16_t kW = 640, kH = 480, kFw = 256, kFh = 192;
  BenchFile f{"ANIM.GIF", "animation, 200 frames 256x192, local tables", kW, kH, {}, 0};
  gifenc::Builder b;
  b.header("89a").screen(kW, kH, 0x70);  // no global table
  for (uint16_t i = 0; i < frames; ++i) {
    const auto left = static_cast<uint16_t>((i * 37) % (kW - kFw));
    const auto top = static_cast<uint16_t>((i * 23) % (kH - kFh));
    b.graphic_control(4, 0x04);
    b.image_descriptor(left, top, kFw, kFh, 0x87).color_table(gifenc::palette(8, 100 + i));
    b.image_data(8, gifenc::lzw_encode(gifenc::photo_like(kFw, kFh, 1000 + i), 8));
    f.pixels += uint64_t{kFw} * kFh;
  }
  b.trailer();
  f.bytes = b.bytes();
  return f;
}

// Content of the changed-area animation: flat areas with one pixel in 64
// nudged, as in a cartoon or a screen recording reduced to 256 colours; it
// compresses so that giflib decodes it at about 0.85 of its speed on the
// flat 16-colour picture, as it does a real animation of this shape.
inline Bytes cartoon(uint16_t w, uint16_t h, uint64_t seed) {
  Bytes p = gifenc::flat(w, h, 8, seed);
  gifenc::Random r(seed * 7919 + 1);
  for (uint8_t& px : p)
    if (r.below(64) == 0) px = static_cast<uint8_t>(px + r.below(3));
  return p;
}

// An animation as a viewer meets it: one global 256-colour table, a first
// image of the whole 472x298 screen, then `changes` images of changed areas
// with a graphic control extension each: most of them a few hundred pixels
// (a sprite moving, a cursor, a digit), two in eleven large (a third to all of
// the screen).
inline BenchFile changed_areas(uint16_t changes = 379) {
  constexpr uint16_t kW = 472, kH = 298;
  BenchFile f{"AREAS.GIF", "animation 472x298, 1+379 changed areas", kW, kH, {}, 0};
  gifenc::Builder b;
  b.header("89a").screen(kW, kH, 0xF7).color_table(gifenc::palette(8, 21));
  gifenc::Random r(33);
  for (uint16_t i = 0; i <= changes; ++i) {
    uint16_t w = kW, h = kH;
    if (i != 0 && r.below(11) < 2) {
      w = static_cast<uint16_t>(160 + r.below(kW - 160 + 1));
      h = static_cast<uint16_t>(100 + r.below(kH - 100 + 1));
    } else if (i != 0) {
      w = static_cast<uint16_t>(8 + r.below(25));
      h = static_cast<uint16_t>(8 + r.below(20));
    }
    const auto left = static_cast<uint16_t>(r.below(kW - w + 1u));
    const auto top = static_cast<uint16_t>(r.below(kH - h + 1u));
    b.graphic_control(4, 0x04);
    b.image_descriptor(left, top, w, h, 0x00);
    b.image_data(8, gifenc::lzw_encode(cartoon(w, h, 500 + i), 8));
    f.pixels += uint64_t{w} * h;
  }
  b.trailer();
  f.bytes = b.bytes();
  return f;
}

// The benchmark's case list.
inline std::vector<BenchFile> benchmark_files() {
  std::vector<BenchFile> files;
  const Bytes photo1k = gifenc::photo_like(1024, 768, 5);
  files.push_back(still("PHOTO1K.GIF", "photo-like 1024x768", 1024, 768, 8, photo1k));
  gifenc::LzwOptions every512;
  every512.clear_every = 512;
  files.push_back(
      still("CLEAR1K.GIF", "  the same, a clear every 512 entries", 1024, 768, 8, photo1k, false, every512));
  BenchFile literal{"LITER1K.GIF", "  the same, one literal code per pixel", 1024, 768, {}, 1024 * 768};
  literal.bytes = one_image(1024, 768, 8, photo1k, false,
                            [](const Bytes& p, uint8_t min) { return gifenc::lzw_encode_uncompressed(p, min); });
  files.push_back(std::move(literal));
  files.push_back(still("PHOTO4K.GIF", "photo-like 4000x3000", 4000, 3000, 8, gifenc::photo_like(4000, 3000, 5)));
  files.push_back(
      still("MONO4K.GIF", "2-colour 4000x3000, code size 2", 4000, 3000, 1, gifenc::two_colour(4000, 3000, 5)));
  files.push_back(
      still("INTER2K.GIF", "photo-like 2048x1536 interlaced", 2048, 1536, 8, gifenc::photo_like(2048, 1536, 7), true));
  files.push_back(still("FLAT2K.GIF", "flat 2048x1536, 16 colours", 2048, 1536, 4, gifenc::flat(2048, 1536, 4, 3)));
  files.push_back(animation(200));
  files.push_back(changed_areas());
  files.push_back(still("PHOTOS.GIF", "small photo-like 312x442", 312, 442, 8, gifenc::photo_like(312, 442, 9)));
  return files;
}

// A card whose 256-colour modes all have the given window and granularity:
// the default card's, and (with large_modes) packed modes of 2048x1536 and
// 4000x3000 so that the large files are shown one to one.
inline pc::Card vesa_card(uint16_t granularity_kb, uint16_t window_kb = 64, uint32_t memory_bytes = 16u << 20,
                          bool large_modes = true) {
  pc::Card card = pc::default_vesa_card();
  card.video_memory_bytes = memory_bytes;
  if (large_modes) {
    card.mode_list.pop_back();  // the terminator
    const std::pair<uint16_t, std::pair<uint16_t, uint16_t>> extra[] = {{0x120, {2048, 1536}}, {0x121, {4000, 3000}}};
    for (const auto& [number, size] : extra) {
      card.mode_list.push_back(number);
      card.mode_records[number] = pc::packed_mode_record(size.first, size.second, size.first);
    }
    card.mode_list.push_back(0xFFFF);
  }
  for (auto& [number, record] : card.mode_records) {
    pc::set_record_word(record, pc::mode_info::kWinGranularity, granularity_kb);
    pc::set_record_word(record, pc::mode_info::kWinSize, window_kb);
  }
  return card;
}

// Video memory for a screen: a power of two, 1 MiB at least.
inline uint32_t memory_for(uint16_t w, uint16_t h) {
  uint32_t bytes = 1u << 20;
  while (bytes < uint32_t{w} * h) bytes *= 2;
  return bytes;
}

// A VGA without VBE, with the VGA's 256 KB.
inline pc::Card vga_256k() {
  pc::Card card = pc::vga_card();
  card.video_memory_bytes = 256u << 10;
  return card;
}

}  // namespace speed_corpus
