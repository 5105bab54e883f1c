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

int coordinate(int cell, size_t axis) { return (cell >> (12 - 6 * int(axis))) & 63; }

struct Entry {
  int cell = 0;
  double count = 0;
  std::array<double, 3> sum{};
};

struct Box {
  int begin = 0, end = 0;  // entries
  double count = 0;
  std::array<double, 3> sum{}, squares{};
  // The squared error of the box's pixels about its mean along an axis, the
  // pixels of a cell taken at the cell's mean.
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
      box.squares[a] += e.sum[a] * e.sum[a] / e.count;
    }
  }
  return box;
}

// Splits `box` between two levels of cells along the axis of its largest
// spread (that has cells on two levels), where the two halves' squared
// errors add up to the least. False when the box is a single cell.
bool split(std::vector<Entry>& entries, const Box& box, Box& low, Box& high) {
  struct Level {
    double count = 0;
    std::array<double, 3> sum{};
  };
  std::array<size_t, 3> axes{0, 1, 2};
  std::sort(axes.begin(), axes.end(), [&](size_t a, size_t b) { return box.spread(a) > box.spread(b); });
  for (const size_t axis : axes) {
    std::array<Level, 64> levels{};
    for (int i = box.begin; i < box.end; ++i) {
      const Entry& e = entries[size_t(i)];
      Level& l = levels[size_t(coordinate(e.cell, axis))];
      l.count += e.count;
      for (size_t c = 0; c < 3; ++c) l.sum[c] += e.sum[c];
    }
    // A half's error is its squares less |sum|^2 / count: the best split
    // makes the halves' |sum|^2 / count add up to the most.
    double count = 0, best = -1;
    std::array<double, 3> sum{};
    int at = -1;
    for (int k = 0; k + 1 < 64; ++k) {
      count += levels[size_t(k)].count;
      for (size_t c = 0; c < 3; ++c) sum[c] += levels[size_t(k)].sum[c];
      if (count == 0 || count == box.count) continue;
      double left = 0, right = 0;
      for (size_t c = 0; c < 3; ++c) {
        left += sum[c] * sum[c];
        right += (box.sum[c] - sum[c]) * (box.sum[c] - sum[c]);
      }
      const double kept = left / count + right / (box.count - count);
      if (kept > best) {
        best = kept;
        at = k + 1;
      }
    }
    if (at < 0) continue;  // all on one level along this axis
    const auto middle = std::partition(entries.begin() + box.begin, entries.begin() + box.end,
                                       [&](const Entry& e) { return coordinate(e.cell, axis) < at; });
    const int m = int(middle - entries.begin());
    low = box_of(entries, box.begin, m);
    high = box_of(entries, m, box.end);
    return true;
  }
  return false;
}

// The image's own colours as the palette when there are at most
// `max_colours` of them; false (and `out` untouched) when there are more.
bool exact_colours(const RgbImage& image, int max_colours, IndexedImage& out) {
  constexpr size_t kSlots = 1024;      // a hash table more than half empty at 256 colours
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

  if (exact_colours(image, max_colours, out)) return out;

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

  std::vector<Box> boxes{box_of(entries, 0, int(entries.size()))};
  std::vector<bool> whole(1, false);  // a box of one cell, that no split divides
  while (boxes.size() < size_t(max_colours)) {
    size_t worst = boxes.size();
    double worst_error = 0;
    for (size_t b = 0; b < boxes.size(); ++b)
      if (!whole[b] && boxes[b].error() > worst_error) {
        worst = b;
        worst_error = boxes[b].error();
      }
    if (worst == boxes.size()) break;  // no box holds more than one colour's cell
    Box low, high;
    if (!split(entries, boxes[worst], low, high)) {
      whole[worst] = true;
      continue;
    }
    boxes[worst] = low;
    boxes.push_back(high);
    whole.push_back(false);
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
