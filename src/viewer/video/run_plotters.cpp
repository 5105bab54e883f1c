// Runs of pixels for the two plot functions. The block decoder hands over
// what it decoded in stretches of thousands of pixels; each stretch is
// stored here exactly as that many calls of the installed plot function
// would store it: the same bytes at the same places, in the same order, the
// same PlotState after every pixel that a row change or a window move can
// see, and new_video_line and the init function called at the same points.
//
// Where nothing is thinned out (px and const2 both 0, so every pixel
// advances the write position), the part of the run that stays in the
// current row, in the current bank window and below the 16-bit offset's
// wrap is one memcpy.
//
// Where the row is thinned out, the decimation term goes through the same
// values in every row (it starts each row at the same value), so its course
// over a row is worked out once per image (RowPattern): for each pixel of
// the row the term before it and the advances before it, and for each
// advance the pixel that makes it. A pixel whose write position stays is
// overwritten by the next one, so of a stretch of the row only the pixels
// that advance the position need storing, at consecutive bytes, and the
// stretch's last pixel where the position then stands (by 16 pixels at a
// time where the processor has a byte shuffle and the row keeps enough of
// them). The pattern is used
// only where px has the value the pattern gives for the pixel at hand;
// anywhere else the plot functions' steps are taken one by one.
//
// In mode 13h, whole rows of an image that is not interlaced go one after
// another with the row change done by hand (vga_whole_rows): a run of
// thousands of pixels holds many rows of an animation's changed area, and
// the row change would otherwise cost as much as storing a short row.
#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define VISTARO_BYTE_SHUFFLE 1
#define VISTARO_SSSE3 __attribute__((target("ssse3")))
#elif defined(__wasm_simd128__)
#include <tmmintrin.h>  // emscripten's, on WebAssembly SIMD
#define VISTARO_BYTE_SHUFFLE 1
#define VISTARO_SSSE3
#endif

#include "viewer/gif/gif.h"
#include "viewer/seam/far_memory.h"
#include "viewer/video/open_choices.h"
#include "viewer/video/video.h"

namespace {

constexpr uint32_t kSegmentBytes = 65536;

// Pixels up to and including the one that completes the current image row:
// the row ends after the pixel that brings plot_x to max_x or beyond, so it
// is 1 when plot_x is there already (a width of 0, a wrapped max_x).
uint32_t pixels_left_in_row(uint32_t x) { return x < max_x ? max_x - x : 1; }

// The course of the decimation over one image row of `length` pixels (1 to
// 65,535), the term starting at `start` and stepping by `stay` or `advance`.
// A shorter row's course is the first part of a longer one's, so the course
// is kept for the longest row so far (`course` pixels) and shared by the rows
// of every image that starts the same way.
struct RowPattern {
  bool made = false;
  int32_t start = 0, stay = 0, advance = 0;
  uint32_t length = 0;
  uint32_t course = 0;
  bool dense = false;  // 2 or more advances in 16 pixels: shuffles pay
};
RowPattern pattern;
int32_t term_before[65537];       // px when pixel i of the row arrives (i = length: after the row)
uint16_t advances_before[65537];  // write position advances made by pixels 0..i-1
uint16_t advancing_pixel[65536];  // advancing_pixel[k]: the pixel whose step makes advance k

// The same course by blocks of 16 pixels of the row (block j: pixels 16j to
// 16j + 15): which of them advance, as a byte shuffle that gathers them to
// the front, and how many. Where the processor has a byte shuffle, a block
// inside a stretch is stored in one step instead of one step per advance.
constexpr uint32_t kBlock = 16;
uint8_t block_gather[65536 / kBlock + 1][kBlock];
uint8_t block_advances[65536 / kBlock + 1];
#if defined(VISTARO_BYTE_SHUFFLE) && defined(__wasm_simd128__)
constexpr bool byte_shuffle = true;  // a module built with SIMD runs only where it is
#elif defined(VISTARO_BYTE_SHUFFLE)
const bool byte_shuffle = [] {
  __builtin_cpu_init();  // static initialisers may run before the library's own
  return __builtin_cpu_supports("ssse3") != 0;
}();
#endif

// Works the course out from pixel `from` (where it is known) to pixel `to`,
// and the blocks from the one that holds pixel `from` on.
void extend_course(uint32_t from, uint32_t to) {
  int32_t term = term_before[from];
  uint32_t advances = advances_before[from];
  for (uint32_t i = from; i < to; ++i) {
    term_before[i] = term;
    advances_before[i] = static_cast<uint16_t>(advances);
    if (term < 0) {
      term += pattern.stay;
    } else {
      term += pattern.advance;
      advancing_pixel[advances++] = static_cast<uint16_t>(i);
    }
  }
  term_before[to] = term;
  advances_before[to] = static_cast<uint16_t>(advances);
  for (uint32_t j = from / kBlock; j * kBlock < to; ++j) {
    const uint32_t first = j * kBlock, end = std::min(first + kBlock, to);
    uint32_t k = 0;
    for (uint32_t a = advances_before[first]; a < advances_before[end]; ++a)
      block_gather[j][k++] = static_cast<uint8_t>(advancing_pixel[a] - first);
    block_advances[j] = static_cast<uint8_t>(k);
    for (; k < kBlock; ++k) block_gather[j][k] = 0x80;  // no pixel: a zero byte, overwritten later
  }
}

// The pattern for the current image's rows, made when it is not at hand.
// The row's length and the term's start follow begin_image_placement and
// new_video_line; should they ever differ, the px test of uses_pattern
// sends every pixel the step-by-step way. A block that a longer course
// holds serves a shorter row: its picks of pixels past the row's end only
// store bytes that are put back.
void make_pattern() {
  const int32_t start = row_start_term();
  const uint32_t length = max_x > img_des_left ? uint32_t{max_x} - img_des_left : 1;
  if (!pattern.made || pattern.start != start || pattern.stay != const1 || pattern.advance != const2) {
    // const1 - const2 is twice the logical width, const1 twice the mode's.
    const bool dense = 8 * int64_t{const1} >= int64_t{const1} - const2;
    pattern = RowPattern{true, start, const1, const2, 0, 0, dense};
    term_before[0] = start;
    advances_before[0] = 0;
  }
  if (length > pattern.course) {
    extend_course(pattern.course, length);
    pattern.course = length;
  }
  pattern.length = length;
}

// Whether the pattern describes the row from pixel `i` on, px being `term`.
// The pattern is made at the start of every run that may ask (see
// needs_pattern): the image, and with it the pattern, stays the same for
// the whole run.
bool uses_pattern(uint32_t i, int32_t term) { return i < pattern.length && term_before[i] == term; }

// Whether a run may take the pattern: not where no row is thinned out and px
// is 0, since px then starts every row at 0 (row_start_term) and stays there.
bool needs_pattern(int32_t term) { return const2 != 0 || term != 0; }

#ifdef VISTARO_BYTE_SHUFFLE
// kDropPicks[c] moves bytes c..15 of a vector to 0..15-c: it drops a
// block's first c picks, those of the pixels before a stretch's start.
constexpr std::array<std::array<uint8_t, kBlock>, kBlock> kDropPicks = [] {
  std::array<std::array<uint8_t, kBlock>, kBlock> drop{};
  for (uint32_t c = 0; c < kBlock; ++c)
    for (uint32_t q = 0; q < kBlock; ++q) drop[c][q] = static_cast<uint8_t>(q + c < kBlock ? q + c : 0x80);
  return drop;
}();

VISTARO_SSSE3 inline __m128i load16(const uint8_t* from) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
}

// The `n` advances of pixels i0..i1-1 (at least 16 pixels, the first at
// `pixels`) stored at to[0..n-1] by one shuffle for each block of the row
// they touch. A partial block at either end is loaded from inside the
// stretch (its first or its last 16 pixels) and its picks moved to match.
// Every shuffle stores 16 bytes: what lies past an advance is overwritten by
// the next block's, and the 16 bytes past the stretch (to[n] on, which must
// lie in the window) are put back as they were.
VISTARO_SSSE3 void store_blocks(uint8_t* to, uint32_t n, const uint8_t* pixels, uint32_t i0, uint32_t i1) {
  const __m128i after = load16(to + n);
  const uint32_t a0 = advances_before[i0];
  uint32_t j = i0 / kBlock, k = 0;
  const uint8_t* in = pixels;
  if (const uint32_t s = i0 % kBlock; s != 0) {
    const uint32_t c = a0 - advances_before[j * kBlock];
    const __m128i picks = _mm_sub_epi8(_mm_shuffle_epi8(load16(block_gather[j]), load16(kDropPicks[c].data())),
                                       _mm_set1_epi8(static_cast<char>(s)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_shuffle_epi8(load16(pixels), picks));
    ++j;
    k = advances_before[j * kBlock] - a0;
    in = pixels + (j * kBlock - i0);
  }
  for (const uint32_t whole_end = i1 / kBlock; j < whole_end; ++j, in += kBlock) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), _mm_shuffle_epi8(load16(in), load16(block_gather[j])));
    k += block_advances[j];
  }
  if (const uint32_t r = i1 % kBlock; r != 0) {
    const __m128i picks = _mm_add_epi8(load16(block_gather[j]), _mm_set1_epi8(static_cast<char>(kBlock - r)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), _mm_shuffle_epi8(load16(pixels + (i1 - i0 - kBlock)), picks));
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n), after);
}
#endif

// Stores pixels i0..i1-1 of the row (the first at `pixels`) from write
// position `offset` on, as the plot function's steps would leave them, and
// returns the number of advances they make. The offset wraps at 16 bits.
uint32_t store_thinned(uint8_t* window, uint16_t offset, const uint8_t* pixels, uint32_t i0, uint32_t i1) {
  const uint32_t a0 = advances_before[i0], a1 = advances_before[i1];
  const uint16_t* from = advancing_pixel + a0;
  const uint32_t n = a1 - a0;
#ifdef VISTARO_BYTE_SHUFFLE
  if (pattern.dense && i1 - i0 >= kBlock && offset + n + kBlock <= kSegmentBytes && byte_shuffle) {
    store_blocks(window + offset, n, pixels, i0, i1);
  } else
#endif
      if (offset + n < kSegmentBytes) {
    // No wrap: straight through, four advances at a time.
    uint8_t* to = window + offset;
    uint32_t k = 0;
    for (; k + 4 <= n; k += 4) {
      to[k] = pixels[from[k] - i0];
      to[k + 1] = pixels[from[k + 1] - i0];
      to[k + 2] = pixels[from[k + 2] - i0];
      to[k + 3] = pixels[from[k + 3] - i0];
    }
    for (; k < n; ++k) to[k] = pixels[from[k] - i0];
  } else {
    for (uint32_t k = 0; k < n; ++k) window[static_cast<uint16_t>(offset + k)] = pixels[from[k] - i0];
  }
  if (term_before[i1 - 1] < 0) window[static_cast<uint16_t>(offset + n)] = pixels[i1 - 1 - i0];
  return n;
}

// The plot function's state, held in locals during a run: the stores of the
// pixels are byte stores, through which the compiler would otherwise reload
// every global at every pixel.
struct RunState {
  uint8_t* window;  // the 64 KB at frame_buffer_ptr.segment, as the last init mapped it
  uint16_t offset;  // frame_buffer_ptr.offset
  uint16_t left;    // bytes_til_eow (VESA)
  uint32_t column;  // physical_x (VESA)
  uint32_t x;       // plot_x
  int32_t term;     // px

  void load() {
    window = plot_window();
    offset = frame_buffer_ptr.offset;
    left = bytes_til_eow;
    column = physical_x;
    x = plot_x;
    term = px;
  }
  void store_vga() const {
    frame_buffer_ptr.offset = offset;
    plot_x = x;
    px = term;
  }
  void store_vesa() const {
    store_vga();
    bytes_til_eow = left;
    physical_x = column;
  }
};

// The row change by hand, for whole rows of an image that is not
// interlaced (see vga_whole_rows): the image row, its screen row (plot_y
// where rows are one to one, else plot_y x physical_height / scr_des_height,
// its remainder stepped on) and the write position InitVga8bitPacked gives
// the row's start.
struct RowWalk {
  uint32_t y;          // plot_y
  uint32_t screen_y;   // physical_y
  uint32_t remainder;  // plot_y x physical_height mod scr_des_height where rows are thinned out
  uint32_t height;     // physical_height
  uint32_t screen_height;
  uint32_t column;  // physical_x at every row start
  bool one_to_one;
  uint16_t offset;  // frame_buffer_ptr.offset

  // The row is drawn; on to the next one, as new_video_line and the init do.
  void next() {
    paint_row_drawn(img_des_width);
    ++y;
    if (one_to_one) {
      screen_y = y;
    } else if (remainder += height; remainder >= screen_height) {  // height < screen_height: one step at most
      remainder -= screen_height;
      ++screen_y;
    }
    offset = static_cast<uint16_t>(screen_y * logical_width + column);
  }
};

#ifdef VISTARO_BYTE_SHUFFLE
// Block j of a whole row (the row's pixels at `pixels`), its advances stored
// from to[advances_before[16j]] on.
VISTARO_SSSE3 inline void store_row_block(uint8_t* to, const uint8_t* pixels, uint32_t j) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + advances_before[j * kBlock]),
                   _mm_shuffle_epi8(load16(pixels + j * kBlock), load16(block_gather[j])));
}

// Up to `rows` whole rows of `width` pixels (at least 16) from `pixels` on,
// each as store_blocks stores it, with the row change after each: for as
// long as the 16 bytes past a row's `n` advances lie below the offset's
// wrap. The picks are the same in every row, so only the stores remain, each
// block's place taken from the course, four blocks a step; the stores go in
// the row's order, each overwriting what the one before left past its
// advances. Returns the rows stored.
VISTARO_SSSE3 uint32_t rows_by_blocks(uint8_t* window, RowWalk& walk, const uint8_t* pixels, uint32_t rows,
                                      uint32_t width, uint32_t n, bool last_stays) {
  const uint32_t whole = width / kBlock, part = width % kBlock;
  const __m128i part_picks = _mm_add_epi8(load16(block_gather[whole]), _mm_set1_epi8(static_cast<char>(kBlock - part)));
  const uint32_t part_at = advances_before[whole * kBlock];
  uint32_t done = 0;
  for (; done < rows && walk.offset + n + kBlock <= kSegmentBytes; ++done, pixels += width) {
    uint8_t* const to = window + walk.offset;
    const __m128i after = load16(to + n);
    uint32_t j = 0;
    for (; j + 4 <= whole; j += 4) {
      store_row_block(to, pixels, j);
      store_row_block(to, pixels, j + 1);
      store_row_block(to, pixels, j + 2);
      store_row_block(to, pixels, j + 3);
    }
    for (; j < whole; ++j) store_row_block(to, pixels, j);
    if (part != 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + part_at),
                       _mm_shuffle_epi8(load16(pixels + (width - kBlock)), part_picks));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n), after);
    if (last_stays) to[n] = pixels[width - 1];
    walk.next();
  }
  return done;
}

// The same for rows narrower than a block (width under 16, `pixels` holding
// at least 16 from each row's start on): a row's one block is loaded from
// its start and gathered by the course's first block, whose picks past the
// row's advances store bytes that are put back.
VISTARO_SSSE3 uint32_t narrow_rows_by_blocks(uint8_t* window, RowWalk& walk, const uint8_t* pixels, uint32_t rows,
                                             uint32_t width, uint32_t n, bool last_stays) {
  const __m128i picks = load16(block_gather[0]);
  uint32_t done = 0;
  for (; done < rows && walk.offset + n + kBlock <= kSegmentBytes; ++done, pixels += width) {
    uint8_t* const to = window + walk.offset;
    const __m128i after = load16(to + n);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_shuffle_epi8(load16(pixels), picks));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n), after);
    if (last_stays) to[n] = pixels[width - 1];
    walk.next();
  }
  return done;
}
#endif

// Whole rows from a row start on (at s, with max_x past img_des_left), for
// an image that is not interlaced: each stored as the plot function's steps
// would store it, and the row change done by hand (RowWalk), for as many
// rows as the product of the screen row stays below 2^32. The next row
// starts at the column and term that every row starts at. Nothing but the
// row change reads the image row and the screen row, so they are stored
// once, after the last row; paint_row_drawn hears of every row. The column
// and the window's segment, which the row change would set again, the VGA
// plotter never moves. Returns the pixels stored (whole rows; none where the
// rows do not qualify).
uint32_t vga_whole_rows(RunState& s, const uint8_t* pixels, uint32_t count) {
  const uint32_t width = uint32_t{max_x} - img_des_left;
  const int32_t term = image_row_start_term();
  const bool copies = term == 0 && const2 == 0;
  if (s.term != term || (!copies && !uses_pattern(0, term))) return 0;
  const uint32_t height = physical_height, screen_height = scr_des_height;
  const bool one_to_one = rows_one_to_one();
  const uint32_t y = plot_y;
  uint32_t rows = count / width;
  if (!one_to_one) {
    const uint32_t last_row = height == 0 ? UINT32_MAX : UINT32_MAX / height;
    if (y >= last_row) return 0;
    rows = std::min(rows, last_row - y);
  }
  RowWalk walk{y,
               one_to_one ? y : y * height / screen_height,
               one_to_one ? 0 : y * height % screen_height,
               height,
               screen_height,
               image_row_start_column(),
               one_to_one,
               s.offset};
#ifdef VISTARO_BYTE_SHUFFLE
  const bool by_blocks = !copies && pattern.dense && byte_shuffle;
  const bool narrow = width < kBlock;
  // Narrow rows: those whose 16 pixels from their start lie in the run.
  const uint32_t loadable = !narrow ? rows : count < kBlock ? 0 : std::min(rows, (count - kBlock) / width + 1);
  const uint32_t advances = copies ? width : advances_before[width];
  const bool last_stays = !copies && term_before[width - 1] < 0;
#endif
  uint32_t done = 0;
  while (done < rows) {
#ifdef VISTARO_BYTE_SHUFFLE
    if (by_blocks && done < loadable) {
      const uint8_t* const first = pixels + done * width;
      done += narrow ? narrow_rows_by_blocks(s.window, walk, first, loadable - done, width, advances, last_stays)
                     : rows_by_blocks(s.window, walk, first, rows - done, width, advances, last_stays);
      if (done == rows) break;  // else the next row runs into the wrap, or past the run
    }
#endif
    const uint8_t* const row = pixels + done * width;
    if (copies) {
      // A row holds fewer than 65,536 pixels, so the two parts never overlap.
      const uint32_t before_wrap = std::min<uint32_t>(width, kSegmentBytes - walk.offset);
      std::memcpy(s.window + walk.offset, row, before_wrap);
      std::memcpy(s.window, row + before_wrap, width - before_wrap);
    } else {
      store_thinned(s.window, walk.offset, row, 0, width);
    }
    walk.next();
    ++done;
  }
  if (rows != 0) {
    plot_y = walk.y;
    physical_y = walk.screen_y;
    s.offset = walk.offset;
    s.x = img_des_left;
    s.term = term;
  }
  return rows * width;
}

void vga_run(const uint8_t* pixels, uint32_t count) {
  RunState s;
  s.load();
  const int32_t stay = const1, advance = const2;
  if (needs_pattern(s.term)) make_pattern();
  // Whole rows pay for their setup from two rows on.
  const uint32_t left = img_des_left;
  const uint32_t two_rows = img_des_interlaced == 0 && max_x > left ? 2 * (uint32_t{max_x} - left) : UINT32_MAX;
  while (count != 0) {
    if (count >= two_rows && s.x == left) {
      if (const uint32_t stored = vga_whole_rows(s, pixels, count); stored != 0) {
        pixels += stored;
        count -= stored;
        continue;
      }
    }
    const uint32_t n = std::min(count, pixels_left_in_row(s.x));
    if (s.term == 0 && advance == 0) {
      // Every pixel advances; the offset wraps within segment A000h. A row
      // holds fewer than 65,536 pixels, so the two parts never overlap.
      const uint32_t before_wrap = std::min<uint32_t>(n, kSegmentBytes - s.offset);
      std::memcpy(s.window + s.offset, pixels, before_wrap);
      std::memcpy(s.window, pixels + before_wrap, n - before_wrap);
      s.offset = static_cast<uint16_t>(s.offset + n);
    } else if (const uint32_t i0 = s.x - img_des_left; uses_pattern(i0, s.term)) {
      const uint32_t i1 = i0 + n;
      s.offset = static_cast<uint16_t>(s.offset + store_thinned(s.window, s.offset, pixels, i0, i1));
      s.term = term_before[i1];
    } else {
      uint16_t offset = s.offset;
      int32_t term = s.term;
      for (uint32_t i = 0; i < n; ++i) {
        s.window[offset] = pixels[i];
        const bool moves = term >= 0;
        term += moves ? advance : stay;
        offset = static_cast<uint16_t>(offset + moves);
      }
      s.offset = offset;
      s.term = term;
    }
    pixels += n;
    count -= n;
    s.x += n;
    if (s.x >= max_x) {
      s.store_vga();
      new_video_line();
      InitVga8bitPacked();
      s.load();
    }
  }
  s.store_vga();
}

// Whole rows where every pixel advances, from the start of a row on, as
// long as each row lies inside the window, short of using it up, and below
// the 16-bit offset's wrap: one copy and the row change for each. Nothing
// reads the write position, the window count-down or the column between a
// row's last pixel and the row change that sets them anew, so only the row
// change stores them; nothing but the row change reads the image row and
// the screen row. Returns the pixels stored; the state is left in the
// PlotState, as the last row change left it.
[[gnu::noinline]] uint32_t vesa_whole_rows(const uint8_t* pixels, uint32_t count) {
  const uint32_t width = pixels_left_in_row(img_des_left);
  uint32_t stored = 0;
  uint8_t* window = plot_window();
  uint32_t offset = frame_buffer_ptr.offset;
  uint32_t window_left = bytes_til_eow == 0 ? kSegmentBytes : bytes_til_eow;
  if (img_des_interlaced == 0 && rows_one_to_one()) {
    // The row change by hand: the next row is the next screen row, and it
    // starts at the column and term this one started at (physical_x and px
    // now, at a row start), which stay as they are; the image row and the
    // screen row are stored once, after the last row.
    const uint32_t column = physical_x;
    uint32_t y = plot_y;
    while (count - stored >= width && width < window_left && offset + width <= kSegmentBytes) {
      std::memcpy(window + offset, pixels + stored, width);
      stored += width;
      paint_row_drawn(img_des_width);
      ++y;
      vesa_window_at(y * logical_width + column);
      window = plot_window();
      offset = frame_buffer_ptr.offset;
      window_left = bytes_til_eow == 0 ? kSegmentBytes : bytes_til_eow;
    }
    if (stored != 0) plot_y = physical_y = y;
    return stored;
  }
  while (count - stored >= width && px == 0 && width < window_left && offset + width <= kSegmentBytes) {
    std::memcpy(window + offset, pixels + stored, width);
    stored += width;
    new_video_line();
    InitVesa8bitPacked();
    window = plot_window();
    offset = frame_buffer_ptr.offset;
    window_left = bytes_til_eow == 0 ? kSegmentBytes : bytes_til_eow;
  }
  return stored;
}

void vesa_run(const uint8_t* pixels, uint32_t count) {
  RunState s;
  s.load();
  const int32_t stay = const1, advance = const2;
  if (needs_pattern(s.term)) make_pattern();
  while (count != 0) {
    // Whole rows pay for their setup from two rows on.
    if (s.x == img_des_left && s.term == 0 && advance == 0 && count / 2 >= pixels_left_in_row(s.x)) {
      if (const uint32_t stored = vesa_whole_rows(pixels, count); stored != 0) {
        pixels += stored;
        count -= stored;
        s.load();
        continue;
      }
    }
    uint32_t n = std::min(count, pixels_left_in_row(s.x));
    if (s.term == 0 && advance == 0) {
      // Every pixel advances: as far as the window lasts (0 stands for
      // 65,536 bytes) and the 16-bit offset goes without wrapping.
      const uint32_t window_left = s.left == 0 ? kSegmentBytes : s.left;
      n = std::min({n, window_left, kSegmentBytes - s.offset});
      std::memcpy(s.window + s.offset, pixels, n);
      s.offset = static_cast<uint16_t>(s.offset + n);
      s.column += n;
      s.left = static_cast<uint16_t>(s.left - n);
      s.x += n;
      if (n == window_left) {  // the window is used up
        s.store_vesa();
        InitVesa8bitPacked();
        s.load();
      }
    } else if (const uint32_t i0 = s.x - img_des_left; uses_pattern(i0, s.term)) {
      // Stretches of the row as far as the window lasts: the advance that
      // uses it up ends a stretch, and the window moves right after it.
      uint32_t i = i0;
      const uint32_t i1 = i0 + n;
      while (i < i1) {
        const uint32_t window_left = s.left == 0 ? kSegmentBytes : s.left;
        const uint32_t a = advances_before[i];
        const bool used_up = advances_before[i1] - a >= window_left;
        const uint32_t end = used_up ? advancing_pixel[a + window_left - 1] + 1u : i1;
        const uint32_t moved = store_thinned(s.window, s.offset, pixels + (i - i0), i, end);
        s.offset = static_cast<uint16_t>(s.offset + moved);
        s.column += moved;
        s.left = static_cast<uint16_t>(s.left - moved);
        s.x += end - i;
        s.term = term_before[end];
        i = end;
        if (used_up) {
          s.store_vesa();
          InitVesa8bitPacked();
          s.load();
        }
      }
    } else {
      for (uint32_t i = 0; i < n; ++i) {
        s.window[s.offset] = pixels[i];
        ++s.x;
        if (s.term < 0) {
          s.term += stay;
        } else {
          s.term += advance;
          ++s.offset;
          ++s.column;
          if (--s.left == 0) {  // the window is used up
            s.store_vesa();
            InitVesa8bitPacked();
            s.load();
          }
        }
      }
    }
    pixels += n;
    count -= n;
    if (s.x >= max_x) {
      s.store_vesa();
      new_video_line();
      InitVesa8bitPacked();
      s.load();
    }
  }
  s.store_vesa();
}

}  // namespace

bool plot_run_applies() { return plot_pixel == PlotVesa8bitPacked || plot_pixel == PlotVga8bitPacked; }

void plot_run(const uint8_t* pixels, uint32_t count) {
  if (count == 0) return;
  if (plot_pixel == PlotVesa8bitPacked) {
    vesa_run(pixels, count);
  } else if (plot_pixel == PlotVga8bitPacked) {
    vga_run(pixels, count);
  } else {
    const PlotPixelFn plot = plot_pixel;
    for (uint32_t i = 0; i < count; ++i) plot(pixels[i]);
  }
}
