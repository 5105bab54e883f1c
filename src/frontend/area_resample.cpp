#include "frontend/area_resample.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace frontend {

namespace {

double decode(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

const std::array<float, 256>& linear_table() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int v = 0; v < 256; ++v) t[size_t(v)] = float(decode(v / 255.0));
    return t;
  }();
  return table;
}

// Linear light in 65536 steps to the 8-bit value whose rounding interval
// holds it: value k covers the light from the decoding of k - 0.5 to that
// of k + 0.5. Adjacent 8-bit values lie at least 19 steps apart (at the
// dark end), so each decodes back to itself.
constexpr int kSteps = 65535;
const std::array<uint8_t, kSteps + 1>& encode_table() {
  static const std::array<uint8_t, kSteps + 1> table = [] {
    std::array<uint8_t, kSteps + 1> t{};
    int value = 0;
    double next = decode(0.5 / 255.0);
    for (int i = 0; i <= kSteps; ++i) {
      while (value < 255 && double(i) / kSteps >= next) {
        ++value;
        next = value < 255 ? decode((value + 0.5) / 255.0) : 2.0;
      }
      t[size_t(i)] = uint8_t(value);
    }
    return t;
  }();
  return table;
}

// The source pixels one output pixel takes along an axis, with their shares.
struct Tap {
  int source;
  float weight;
};
struct Taps {
  std::vector<Tap> taps;
  std::vector<int> first;  // per output pixel, and one past the last
};

// `out` pixels over `in`: when shrinking, output i covers [i, i + 1) * in /
// out of the source and each source pixel counts by its overlap (in units of
// 1 / out, so the shares are exact fractions of `in`); otherwise the source
// pixel i * in / out.
Taps axis_taps(int in, int out) {
  Taps t;
  t.first.reserve(size_t(out) + 1);
  for (int i = 0; i < out; ++i) {
    t.first.push_back(int(t.taps.size()));
    if (out >= in) {
      t.taps.push_back({int(int64_t(i) * in / out), 1.0f});
      continue;
    }
    const int64_t from = int64_t(i) * in, to = int64_t(i + 1) * in;
    for (int64_t j = from / out; j * out < to; ++j) {
      const int64_t overlap = std::min(to, (j + 1) * out) - std::max(from, j * out);
      if (overlap > 0) t.taps.push_back({int(j), float(double(overlap) / double(in))});
    }
  }
  t.first.push_back(int(t.taps.size()));
  return t;
}

}  // namespace

float linear_from_srgb(uint8_t value) { return linear_table()[value]; }

uint8_t srgb_from_linear(float linear) {
  return encode_table()[size_t(int(std::clamp(linear, 0.0f, 1.0f) * float(kSteps) + 0.5f))];
}

bool shrinks(const Frame& frame, int width, int height) { return width < frame.width || height < frame.height; }

RgbImage resample(const Frame& frame, int width, int height) {
  RgbImage image;
  if (frame.empty() || width <= 0 || height <= 0) return image;
  image.width = width;
  image.height = height;
  image.rgb.resize(size_t(width) * size_t(height) * 3);
  const Taps across = axis_taps(frame.width, width), down = axis_taps(frame.height, height);

  if (!shrinks(frame, width, height)) {
    // Every output pixel is one source pixel: its colour as it is.
    uint8_t* out = image.rgb.data();
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = frame.pixels.data() + size_t(down.taps[size_t(y)].source) * size_t(frame.width);
      for (int x = 0; x < width; ++x) {
        const auto& c = frame.rgb[row[across.taps[size_t(x)].source]];
        *out++ = c[0];
        *out++ = c[1];
        *out++ = c[2];
      }
    }
    return image;
  }

  std::array<std::array<float, 3>, 256> light{};
  for (size_t i = 0; i < 256; ++i)
    for (size_t c = 0; c < 3; ++c) light[i][c] = linear_from_srgb(frame.rgb[i][c]);

  // Source rows averaged across, each once, in a ring of as many rows as
  // one output row takes at most (the rows an edge between two output rows
  // cuts serve both).
  size_t ring = 1;
  for (int y = 0; y < height; ++y) ring = std::max(ring, size_t(down.first[size_t(y) + 1] - down.first[size_t(y)]));
  const size_t row_size = size_t(width) * 3;
  std::vector<float> rows(ring * row_size);
  std::vector<int> held(ring, -1);
  auto source_row = [&](int y) -> const float* {
    float* out = rows.data() + size_t(y) % ring * row_size;
    int& holds = held[size_t(y) % ring];
    if (holds == y) return out;
    holds = y;
    const uint8_t* src = frame.pixels.data() + size_t(y) * size_t(frame.width);
    for (int x = 0; x < width; ++x, out += 3) {
      float r = 0, g = 0, b = 0;
      for (int k = across.first[size_t(x)]; k < across.first[size_t(x) + 1]; ++k) {
        const Tap& tap = across.taps[size_t(k)];
        const auto& c = light[src[tap.source]];
        r += tap.weight * c[0];
        g += tap.weight * c[1];
        b += tap.weight * c[2];
      }
      out[0] = r;
      out[1] = g;
      out[2] = b;
    }
    return rows.data() + size_t(y) % ring * row_size;
  };

  // The weights add up to one, so the sum never exceeds 1 by more than
  // rounding; it is never negative.
  const auto& encode = encode_table();
  auto encoded = [&](float v) { return encode[size_t(int(std::min(v, 1.0f) * float(kSteps) + 0.5f))]; };
  std::vector<const float*> taken;
  std::vector<float> weights;
  uint8_t* out = image.rgb.data();
  for (int y = 0; y < height; ++y) {
    taken.clear();
    weights.clear();
    for (int k = down.first[size_t(y)]; k < down.first[size_t(y) + 1]; ++k) {
      taken.push_back(source_row(down.taps[size_t(k)].source));
      weights.push_back(down.taps[size_t(k)].weight);
    }
    if (taken.size() == 1) {
      for (size_t i = 0; i < row_size; ++i) *out++ = encoded(taken[0][i]);
    } else if (taken.size() == 2) {
      const float* a = taken[0];
      const float* b = taken[1];
      const float wa = weights[0], wb = weights[1];
      for (size_t i = 0; i < row_size; ++i) *out++ = encoded(wa * a[i] + wb * b[i]);
    } else {
      for (size_t i = 0; i < row_size; ++i) {
        float v = 0;
        for (size_t k = 0; k < taken.size(); ++k) v += weights[k] * taken[k][i];
        *out++ = encoded(v);
      }
    }
  }
  return image;
}

}  // namespace frontend
