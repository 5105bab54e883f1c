// Writes the sample pictures of samples/: one for mode 13h, one interlaced
// 640x480, one 1024x768, one larger than every mode (it is shown thinned),
// and one made of several images with local colour tables.
//
// Integer arithmetic only, so that every machine writes the same bytes.
// Usage: make_samples OUTPUT_DIR
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gifenc/gifenc.h"

namespace {

using gifenc::Bytes;

// sin(2 pi a / 1024) * 1024 for a in 0..1023, by Bhaskara's approximation
// (error below 0.2%), in integers.
int isin(int a) {
  a &= 1023;
  const bool negative = a >= 512;
  const int x = a % 512;  // 0..511 stands for 0..pi
  // 16x(pi - x) / (5 pi^2 - 4x(pi - x)), with pi = 512.
  const int64_t p = int64_t(x) * (512 - x);
  const int64_t v = 16 * p * 1024 / (5 * 512 * 512 - 4 * p);
  return negative ? int(-v) : int(v);
}
// The angle of (x, y) in 1024ths of a turn, 0..1023, counter-clockwise from
// the x axis: a polynomial arctangent on the first octant (error below 0.3
// degrees) in plain double arithmetic, which gives the same result everywhere.
int turn_of(int x, int y) {
  if (x == 0 && y == 0) return 0;
  const double ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
  const bool steep = ay > ax;
  const double t = steep ? ax / ay : ay / ax;  // 0..1
  // atan(t) / (2 pi) in turns.
  double turns = (0.125 * t) - t * (t - 1) * (0.0389 + 0.0106 * t);
  if (steep) turns = 0.25 - turns;
  if (x < 0) turns = 0.5 - turns;
  if (y < 0) turns = 1.0 - turns;
  const int a = int(turns * 1024);
  return a & 1023;
}

// 0..255 clamp.
uint8_t clamp8(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// The integer square root (floor).
uint32_t isqrt(uint64_t v) {
  uint64_t r = 0, bit = uint64_t(1) << 62;
  while (bit > v) bit >>= 2;
  while (bit != 0) {
    if (v >= r + bit) {
      v -= r + bit;
      r = (r >> 1) + bit;
    } else {
      r >>= 1;
    }
    bit >>= 2;
  }
  return uint32_t(r);
}

Bytes table(int entries) { return Bytes(size_t(entries) * 3, 0); }
void set(Bytes& t, int i, int r, int g, int b) {
  t[size_t(i) * 3] = clamp8(r);
  t[size_t(i) * 3 + 1] = clamp8(g);
  t[size_t(i) * 3 + 2] = clamp8(b);
}

bool write(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// 320x200: a plasma of four waves through a smooth cyclic palette.
gifenc::Picture plasma() {
  gifenc::Picture p;
  p.width = 320;
  p.height = 200;
  Bytes pal = table(256);
  for (int i = 0; i < 256; ++i)
    set(pal, i, 128 + isin(i * 4) / 8, 128 + isin(i * 4 + 341) / 8, 128 + isin(i * 4 + 683) / 8);
  p.global_table = pal;
  gifenc::Image img;
  img.width = p.width;
  img.height = p.height;
  img.pixels.resize(size_t(p.width) * p.height);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const int dx = x - 160, dy = y - 100;
      const int r = int(isqrt(uint64_t(dx * dx + dy * dy)));
      int v = isin(x * 5) + isin(y * 7) + isin((x + y) * 3) + isin(r * 9);
      // v in -4096..4096; in bands of 4 so that LZW finds runs.
      const int index = ((v + 4096) * 255 / 8192) & 0xFC;
      img.pixels[size_t(y) * p.width + x] = uint8_t(index);
    }
  }
  p.images.push_back(std::move(img));
  return p;
}

// 640x480, interlaced: a colour wheel of 12 hues with rings of brightness.
gifenc::Picture wheel() {
  gifenc::Picture p;
  p.width = 640;
  p.height = 480;
  // 12 hues x 16 brightness steps = 192 entries, then greys.
  Bytes pal = table(256);
  const int hues[12][3] = {{255, 0, 0},   {255, 128, 0}, {255, 255, 0}, {128, 255, 0}, {0, 255, 0},   {0, 255, 128},
                           {0, 255, 255}, {0, 128, 255}, {0, 0, 255},   {128, 0, 255}, {255, 0, 255}, {255, 0, 128}};
  for (int h = 0; h < 12; ++h)
    for (int s = 0; s < 16; ++s)
      set(pal, h * 16 + s, hues[h][0] * (s + 1) / 16, hues[h][1] * (s + 1) / 16, hues[h][2] * (s + 1) / 16);
  for (int i = 192; i < 256; ++i) set(pal, i, (i - 192) * 4, (i - 192) * 4, (i - 192) * 4 + 3);
  p.global_table = pal;
  gifenc::Image img;
  img.width = p.width;
  img.height = p.height;
  img.interlaced = true;
  img.pixels.resize(size_t(p.width) * p.height);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const int dx = x - 320, dy = y - 240;
      const uint32_t r = isqrt(uint64_t(dx * dx + dy * dy));
      uint8_t index;
      if (r > 220) {
        index = uint8_t(192 + (y * 63 / 479));  // a grey ramp behind the wheel
      } else {
        const int hue = turn_of(dx, -dy) * 12 / 1024;  // 12 sectors of 30 degrees
        const int ring = 15 - int(r / 15) % 16;
        index = uint8_t(hue * 16 + (r < 12 ? 15 : ring));
      }
      img.pixels[size_t(y) * p.width + x] = index;
    }
  }
  p.images.push_back(std::move(img));
  return p;
}

// 1024x768: a sunset - sky gradient, a sun, two mountain ridges, water.
gifenc::Picture sunset() {
  gifenc::Picture p;
  p.width = 1024;
  p.height = 768;
  Bytes pal = table(256);
  for (int i = 0; i < 128; ++i) set(pal, i, 40 + i * 215 / 127, 20 + i * 100 / 127, 90 - i * 60 / 127);  // sky
  for (int i = 0; i < 32; ++i) set(pal, 128 + i, 255, 200 + i * 55 / 31, 80 + i * 100 / 31);             // sun
  for (int i = 0; i < 32; ++i) set(pal, 160 + i, 30 + i, 15 + i / 2, 50 + i);                            // far ridge
  for (int i = 0; i < 32; ++i) set(pal, 192 + i, 10 + i / 2, 5 + i / 4, 20 + i / 2);                     // near ridge
  for (int i = 0; i < 32; ++i) set(pal, 224 + i, 20 + i * 4, 30 + i * 2, 80 + i * 3);                    // water
  p.global_table = pal;
  gifenc::Image img;
  img.width = p.width;
  img.height = p.height;
  img.pixels.resize(size_t(p.width) * p.height);
  const int horizon = 560;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      uint8_t index;
      const int far_ridge = 430 + isin(x * 3) / 20 + isin(x * 7 + 100) / 40;
      const int near_ridge = 500 + isin(x * 2 + 300) / 14 + isin(x * 11) / 60;
      const int dx = x - 620, dy = y - 400;
      const uint64_t d2 = uint64_t(dx * dx + dy * dy);
      if (y >= horizon) {
        // Water: rows darker towards the shore, a shimmering path below the sun.
        const int depth = (y - horizon) * 31 / (767 - horizon);
        const bool glint = (x > 560 && x < 680) && ((x * 7 + y * 13) % 23 < 8);
        index = uint8_t(glint ? 128 + 16 : 224 + 31 - depth);
      } else if (y >= near_ridge) {
        index = uint8_t(192 + (y - near_ridge) * 31 / 80 % 32);
      } else if (y >= far_ridge) {
        index = uint8_t(160 + (y - far_ridge) * 31 / 140 % 32);
      } else if (d2 < 110 * 110) {
        index = uint8_t(128 + 31 - int(isqrt(d2)) * 31 / 110);
      } else {
        index = uint8_t(y * 127 / horizon);
      }
      img.pixels[size_t(y) * p.width + x] = index;
    }
  }
  p.images.push_back(std::move(img));
  return p;
}

// 1600x1200, larger than every mode: a test card whose one-pixel lines and
// fine gratings show how the screen is thinned.
gifenc::Picture testcard() {
  gifenc::Picture p;
  p.width = 1600;
  p.height = 1200;
  Bytes pal = table(16);
  const int colours[16][3] = {{0, 0, 0},     {255, 255, 255}, {128, 128, 128}, {192, 192, 192},
                              {255, 255, 0}, {0, 255, 255},   {0, 255, 0},     {255, 0, 255},
                              {255, 0, 0},   {0, 0, 255},     {32, 32, 32},    {64, 64, 64},
                              {96, 96, 96},  {160, 160, 160}, {224, 224, 224}, {0, 64, 128}};
  for (int i = 0; i < 16; ++i) set(pal, i, colours[i][0], colours[i][1], colours[i][2]);
  p.global_table = pal;
  p.global_bits = 4;
  gifenc::Image img;
  img.width = p.width;
  img.height = p.height;
  img.bits = 4;
  img.pixels.resize(size_t(p.width) * p.height);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      uint8_t c = 15;                           // blue-grey ground
      if (x % 100 == 0 || y % 100 == 0) c = 1;  // a one-pixel white grid
      const int dx = x - 800, dy = y - 600;
      const uint32_t r = isqrt(uint64_t(dx * dx + dy * dy));
      if (r < 500) {
        if (y >= 250 && y < 450) {
          c = uint8_t(1 + (x - 300) / 125 % 8 + 0);  // colour bars
          if (x < 300 || x >= 1300)
            c = 0;
          else
            c = uint8_t(1 + ((x - 300) / 125) % 8);
        } else if (y >= 450 && y < 750) {
          // Gratings of 1, 2, 3 and 4 pixel stripes.
          const int band = x / 400;
          const int w = band + 1;
          c = ((x / w) % 2 == 0) ? 1 : 0;
        } else if (y >= 750 && y < 900) {
          c = uint8_t(10 + (x * 5 / 1600));  // grey steps
        } else if (r > 490) {
          c = 1;  // the circle's rim
        }
      }
      if ((dx == 0 || dy == 0) && r < 520) c = 8;  // the red cross in the centre
      img.pixels[size_t(y) * p.width + x] = c;
    }
  }
  p.images.push_back(std::move(img));
  return p;
}

// 640x400: six tiles, each an image with a local colour table of its own,
// on a background image in the global colours. Every table is loaded into
// the DAC from register 0 on, so a table also carries the colours of the
// images before it (the background's in 0 and 1, tile t's 16 shades from
// 16 * (t + 1) on): the tables grow from 32 to 128 entries, and the finished
// screen keeps every tile's colours.
gifenc::Picture tiles() {
  gifenc::Picture p;
  p.width = 640;
  p.height = 400;
  const int ground[2][3] = {{16, 16, 24}, {200, 200, 200}};
  const int hues[6][3] = {{255, 64, 64}, {64, 255, 64}, {64, 64, 255}, {255, 255, 64}, {64, 255, 255}, {255, 64, 255}};
  Bytes global = table(2);
  for (int i = 0; i < 2; ++i) set(global, i, ground[i][0], ground[i][1], ground[i][2]);
  p.global_table = global;
  p.global_bits = 1;
  gifenc::Image back;
  back.width = 640;
  back.height = 400;
  back.bits = 1;
  back.pixels.assign(size_t(640) * 400, 0);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x)
      if (x < 4 || x >= 636 || y < 4 || y >= 396) back.pixels[size_t(y) * 640 + x] = 1;
  p.images.push_back(std::move(back));
  for (int t = 0; t < 6; ++t) {
    gifenc::Image img;
    img.left = uint16_t(24 + (t % 3) * 204);
    img.top = uint16_t(24 + (t / 3) * 184);
    img.width = 184;
    img.height = 168;
    const int needed = 16 * (t + 2);  // entries up to this tile's shades
    img.bits = uint8_t(needed <= 32 ? 5 : needed <= 64 ? 6 : 7);
    img.interlaced = (t % 2) == 1;
    Bytes local = table(1 << img.bits);
    for (int i = 0; i < 2; ++i) set(local, i, ground[i][0], ground[i][1], ground[i][2]);
    for (int u = 0; u <= t; ++u)
      for (int s = 0; s < 16; ++s)
        set(local, 16 * (u + 1) + s, hues[u][0] * (s + 1) / 16, hues[u][1] * (s + 1) / 16, hues[u][2] * (s + 1) / 16);
    img.local_table = local;
    img.pixels.resize(size_t(img.width) * img.height);
    for (int y = 0; y < img.height; ++y) {
      for (int x = 0; x < img.width; ++x) {
        // A different pattern per column of tiles: gradients, rings, stripes.
        int v;
        const int dx = x - 92, dy = y - 84;
        switch (t % 3) {
          case 0: v = (x + y) * 15 / (184 + 168); break;
          case 1: v = 15 - int(isqrt(uint64_t(dx * dx + dy * dy)) / 4 % 16); break;
          default: v = ((x + 2 * y) / 12) % 2 == 0 ? 15 : (y * 10 / 168); break;
        }
        img.pixels[size_t(y) * img.width + x] = uint8_t(16 * (t + 1) + v);
      }
    }
    p.images.push_back(std::move(img));
  }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_samples OUTPUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const std::pair<const char*, gifenc::Picture> samples[] = {
      {"plasma.gif", plasma()},     {"wheel.gif", wheel()}, {"sunset.gif", sunset()},
      {"testcard.gif", testcard()}, {"tiles.gif", tiles()},
  };
  for (const auto& [name, picture] : samples) {
    const Bytes bytes = gifenc::encode_gif(picture);
    const std::string path = dir + "/" + name;
    if (!write(path, bytes)) {
      std::fprintf(stderr, "make_samples: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s: %ux%u, %zu images, %zu bytes\n", path.c_str(), picture.width, picture.height,
                picture.images.size(), bytes.size());
  }
  return 0;
}
