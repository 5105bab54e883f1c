#include "frontend/colour_quantise.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace frontend {

namespace {

// Colours are counted in cells of 4 x 4 x 4 values (64 levels a channel),
// each with the exact sum of its pixels' colours.
constexpr int kCells = 1 << 18;
int cell_of(const uint8_t* p) { return (p[0] >> 2) << 12 | (p[1] >> 2) << 6 | (p[2] >> 2); }

struct Entry {
  int cell = 0;
  double count = 0;
  std::array<double, 3> sum{};
  std::array<double, 3> mean{};
};

struct Box {
  int begin = 0, end = 0;  // entries
  double count = 0;
  std::array<double, 3> sum{}, squares{};
  // The squared error of the box's pixels about its mean, along each axis.
  double spread(size_t axis) const { return std::max(0.0, squares[axis] - sum[axis] * sum[axis] / count); }
  double error() const { return spread(0) + spread(1) + spread(2); }
};

Box box_of(const std::vector<Entry>& entries, int begin, int end) {
  Box box;
  box.begin = begin;
  box.end = end;
  for (int i = begin; i < end; ++i) {
    const Entry& e = entries[size_t(i)];
    box.count += e.count;
    for (size_t a = 0; a < 3; ++a) {
      box.sum[a] += e.sum[a];
      box.squares[a] += e.sum[a] * e.mean[a];
    }
  }
  return box;
}

// Splits `box` across its widest axis where the two halves' squared errors
// add up to the least; the entries are left sorted along that axis.
std::pair<Box, Box> split(std::vector<Entry>& entries, const Box& box) {
  size_t axis = 0;
  for (size_t a = 1; a < 3; ++a)
    if (box.spread(a) > box.spread(axis)) axis = a;
  std::sort(entries.begin() + box.begin, entries.begin() + box.end,
            [axis](const Entry& a, const Entry& b) { return a.mean[axis] < b.mean[axis]; });
  // The halves' error is the whole's squares less |sum|^2 / count of each
  // half: the best split makes that sum of the halves' largest.
  double count = 0, best = -1;
  std::array<double, 3> sum{};
  int at = box.begin + 1;
  for (int i = box.begin; i + 1 < box.end; ++i) {
    const Entry& e = entries[size_t(i)];
    count += e.count;
    double left = 0, right = 0;
    for (size_t a = 0; a < 3; ++a) {
      sum[a] += e.sum[a];
      left += sum[a] * sum[a];
      right += (box.sum[a] - sum[a]) * (box.sum[a] - sum[a]);
    }
    const double kept = left / count + right / (box.count - count);
    if (kept > best) {
      best = kept;
      at = i + 1;
    }
  }
  return {box_of(entries, box.begin, at), box_of(entries, at, box.end)};
}

// The image's own colours as the palette when there are at most
// `max_colours` of them; false (and `out` untouched) when there are more.
bool exact_colours(const RgbImage& image, int max_colours, IndexedImage& out) {
  constexpr size_t kSlots = 1024;  // a hash table more than half empty at 256 colours
  std::array<uint32_t, kSlots> key{};  // colour | 1 << 24, or 0 for free
  std::array<uint8_t, kSlots> index{};
  std::vector<std::array<uint8_t, 3>> palette;
  std::vector<uint8_t> pixels(size_t(image.width) * size_t(image.height));
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint8_t* p = image.rgb.data() + i * 3;
    const uint32_t k = 1u << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    size_t at = (k * 2654435761u) >> 22;
    while (key[at] != 0 && key[at] != k) at = (at + 1) % kSlots;
    if (key[at] == 0) {
      if (palette.size() == size_t(max_colours)) return false;
      key[at] = k;
      index[at] = uint8_t(palette.size());
      palette.push_back({p[0], p[1], p[2]});
    }
    pixels[i] = index[at];
  }
  out.palette = std::move(palette);
  out.pixels = std::move(pixels);
  return true;
}

}  // namespace

IndexedImage quantise(const RgbImage& image, int max_colours) {
  IndexedImage out;
  out.width = image.width;
  out.height = image.height;
  const size_t pixels = size_t(image.width) * size_t(image.height);
  if (pixels == 0) return out;
  max_colours = std::clamp(max_colours, 1, 256);

  std::vector<int> slot(kCells, -1);  // per cell: its entry, later its palette index
  std::vector<Entry> entries;
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* p = image.rgb.data() + i * 3;
    int& s = slot[size_t(cell_of(p))];
    if (s < 0) {
      s = int(entries.size());
      entries.push_back({});
      entries.back().cell = cell_of(p);
    }
    Entry& e = entries[size_t(s)];
    e.count += 1;
    for (size_t c = 0; c < 3; ++c) e.sum[c] += p[c];
  }
  if (entries.size() <= size_t(max_colours) && exact_colours(image, max_colours, out)) return out;

  for (Entry& e : entries)
    for (size_t c = 0; c < 3; ++c) e.mean[c] = e.sum[c] / e.count;
  std::vector<Box> boxes{box_of(entries, 0, int(entries.size()))};
  while (boxes.size() < size_t(max_colours)) {
    size_t worst = boxes.size();
    double worst_error = 0;
    for (size_t b = 0; b < boxes.size(); ++b)
      if (boxes[b].end - boxes[b].begin >= 2 && boxes[b].error() > worst_error) {
        worst = b;
        worst_error = boxes[b].error();
      }
    if (worst == boxes.size()) break;  // every box one cell
    auto [low, high] = split(entries, boxes[worst]);
    boxes[worst] = low;
    boxes.push_back(high);
  }
  for (size_t b = 0; b < boxes.size(); ++b) {
    const Box& box = boxes[b];
    std::array<uint8_t, 3> colour{};
    for (size_t c = 0; c < 3; ++c) colour[c] = uint8_t(std::lround(box.sum[c] / box.count));
    out.palette.push_back(colour);
    for (int i = box.begin; i < box.end; ++i) slot[size_t(entries[size_t(i)].cell)] = int(b);
  }

  out.pixels.resize(pixels);
  for (size_t i = 0; i < pixels; ++i) out.pixels[i] = uint8_t(slot[size_t(cell_of(image.rgb.data() + i * 3))]);
  return out;
}

}  // namespace frontend
