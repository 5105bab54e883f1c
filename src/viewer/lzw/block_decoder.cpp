// The LZW decoder fed a whole data sub-block at once, for the mode plotters.
//
// It follows decom_plot code by code (the same codes, table entries, width
// changes, resets, end and abandonment) and leaves DecoderState as feeding
// the block's bytes to decom_plot one by one would leave it. What differs is
// only how the work is done:
//   - the hot state lives in locals for the whole block;
//   - each code is read at its bit position in one load;
//   - pixels are written to a staging area, which goes to video memory
//     through plot_run in runs that the plotters copy a row stretch at a
//     time;
//   - a string is copied whole from where the staging area holds it already:
//     every string written there stays, at the place table_strings gives,
//     while an entry stands for it. An entry needs no string of its own: it
//     is the last string written and the first byte of the one after it,
//     which follows it in the staging area. So a code costs one copy of its
//     string (32 bytes at once, or 16 a step) and one store for the entry
//     it adds.
// Pixels reach video memory in the order decom_plot would give them; within
// a sub-block nothing else happens that could see the difference (no DOS
// call, no BIOS call but the window moves, which plot_run makes in order).
// Codes whose string is not in the staging area (the first strings of an
// image, which decom_plot takes, and corrupt data) are walked through
// decom_table and the output stack exactly as decom_plot walks them,
// abandonment included.
#include <algorithm>
#include <cstring>

#include "viewer/driver/driver.h"
#include "viewer/lzw/lzw.h"
#include "viewer/lzw/lzw_internal.h"
#include "viewer/video/video.h"

bool lzw_fast_path = true;

namespace {

// The staging area: every byte value at its own place first (the roots'
// strings), then two segments that strings are written into in turn. What a
// block decoded goes out (plot_run) at its end. When a segment holds
// kSegment bytes, writing goes on at the start of the other, whose strings
// stop being staged: so every string written in the last kSegment bytes at
// least is still there, and an older one is walked through decom_table once
// more when it is needed again, and staged afresh. That is looked at after
// every string of more than 32 bytes and at a block's start, so writing can
// run past kSegment by one block's short strings (a piece of at most
// kBlockBytes holds at most kBlockBytes * 8 / 3 codes, the narrowest width
// being 3 bits), each copied as 32 bytes, and one long string of at most
// 4,101 bytes (a stack walk: the byte pushed first and 4,100 more), which a
// copy may overrun by 15 bytes.
constexpr uint32_t kOutputStart = 512;  // the roots' 256 bytes, and room for a copy's overrun
constexpr uint32_t kSegment = 256 * 1024;
constexpr uint32_t kBlockBytes = 255;  // a data sub-block at most
constexpr uint32_t kSegmentBytes = kSegment + (kBlockBytes * 8 / 3 + 1) * 32 + 4101 + 64;
constexpr uint32_t kStageBytes = kOutputStart + 2 * kSegmentBytes;

uint8_t stage[kStageBytes];
bool stage_prepared = false;
uint32_t stage_used = kOutputStart;  // the end of what was written (and sent to plot_run)
uint32_t segment_start = kOutputStart;
uint64_t last_staged = 0;  // the word of the string last written, while last_string_staged

// The length that marks the word of the string written last as not staged:
// adding kStringLengthOne to it gives length 0 and leaves the first byte
// and the fixed bit.
constexpr uint64_t kNotStaged = uint64_t{0xFFFF} << 16;
inline bool staged(uint64_t last) { return (last & kNotStaged) != kNotStaged; }

void prepare_stage() {
  if (stage_prepared) return;
  for (uint32_t i = 0; i < 256; ++i) stage[i] = static_cast<uint8_t>(i);
  stage_prepared = true;
}

struct Copy16 {
  uint8_t bytes[16];
};
inline void copy16(uint8_t* to, const uint8_t* from) {
  Copy16 c;
  std::memcpy(&c, from, 16);
  std::memcpy(to, &c, 16);
}

// Strings of up to 32 bytes, most of them, are copied in one go whatever
// their length: a choice between 16 and 32 bytes would be a branch that
// strings of mixed lengths send the wrong way half of the time.
inline void copy32(uint8_t* to, const uint8_t* from) {
  Copy16 a, b;
  std::memcpy(&a, from, 16);
  std::memcpy(&b, from + 16, 16);
  std::memcpy(to, &a, 16);
  std::memcpy(to + 16, &b, 16);
}

// Copies `length` bytes (more than 16) that end at or before `to`, and up to
// 15 bytes past them.
constexpr uint32_t kLongCopy = 128;
inline void copy_string(uint8_t* to, const uint8_t* from, uint32_t length) {
  if (length > kLongCopy) {
    std::memcpy(to, from, length);
    return;
  }
  uint32_t i = 0;
  do {
    copy16(to + i, from + i);
    i += 16;
  } while (i < length);
}

// Goes on writing at the start of the other segment, whose strings stop
// being staged, and gives the place to write at. While entries are still
// being added (`growing`), the string written last is copied there first:
// the next entry is that string and the byte after it. Otherwise `last`
// comes back not staged.
struct NextSegment {
  uint8_t* out;
  uint64_t last;
};
NextSegment switch_segment(uint32_t next, uint64_t last, bool growing) {
  segment_start = segment_start == kOutputStart ? kOutputStart + kSegmentBytes : kOutputStart;
  const uint32_t from = segment_start, to = segment_start + kSegmentBytes;
  for (uint32_t n = end_of_data + 1u; n < next; ++n) {
    const uint64_t s = table_strings[n];
    if (string_position(s) - from < to - from) table_strings[n] = s & ~(uint64_t{0xFFFF} << 16);
  }
  uint8_t* out = stage + segment_start;
  if (growing && staged(last)) {
    std::memmove(out, stage + string_position(last), string_length(last));
    last = string_moved(last, segment_start);
    out += string_length(last);
  } else {
    last |= kNotStaged;
  }
  return {out, last};
}

// The bits of the piece of a block being decoded, after those left over from
// the one before: the leftover bits end at bit kBitsBefore, the piece's bytes
// follow it, and then 8 bytes that reading the last code may touch. A code is
// read at its bit position in one load, whatever the width, so no buffer
// needs topping up.
constexpr uint32_t kBitsBefore = 64;
uint8_t block_bits[kBitsBefore / 8 + kBlockBytes + 8];

// The bits from bit `position` on (at least 25 of them).
inline uint32_t bits_at(uint64_t position) {
  uint64_t v;
  std::memcpy(&v, block_bits + (position >> 3), sizeof v);
  return static_cast<uint32_t>(v >> (position & 7));
}

// Puts the leftover bits (accumulator, bitcount) and `size` bytes of block
// (at most kBlockBytes) in block_bits; returns the first bit's position.
uint32_t load_block_bits(const uint8_t* block, uint32_t size) {
  const uint32_t count = bitcount;
  const uint64_t leftover = accumulator & ((uint64_t{1} << count) - 1);
  const uint64_t front = count == 0 ? 0 : leftover << (kBitsBefore - count);
  std::memcpy(block_bits, &front, sizeof front);
  std::memcpy(block_bits + kBitsBefore / 8, block, size);
  return kBitsBefore - count;
}

// The word of the string of `code`, the last one emitted, where it is not in
// the staging area: its first byte, not staged, and whether the entry made
// on it will be fixed (it is a fixed string below `next`).
inline uint64_t unstaged(uint32_t code, uint32_t next, uint8_t first) {
  return string_word(0, first, code < next && string_fixed(table_strings[code]), 0) | kNotStaged;
}

// A piece of a block, `size` bytes (at most kBlockBytes), with stack_pointer
// already at stack_area.
[[gnu::noinline]] void decode_block(const uint8_t* block, uint32_t size) {
  // DecoderState in locals. Every entry above `next` has length 0, as the
  // control codes and the entries not staged have, so that one test sends
  // all of them off the common path; entry next is written ahead. The first code after a reset is taken
  // apart from it (first_pending). code_limit is always mask + 1. Few values
  // live across the common path, so that they all stay in registers.
  // The bit position and the next entry are 64-bit: they index memory at
  // every code, and so need no widening there.
  uint64_t position = load_block_bits(block, size);  // of the next code's first bit in block_bits
  const uint64_t end = kBitsBefore + 8 * uint64_t{size};
  uint32_t width = ccsize;
  uint32_t mask = codemask & 0xFFFF;
  uint64_t next = next_code;
  bool first_pending = first_code == 1;
  uint32_t last = last_code;
  int32_t input = input_code == last_code ? -1 : input_code;  // -1: the same as last
  bool ended = false;
  // The word of the string of `last` as written last: staged, or length
  // 0xFFFF (adding kStringLengthOne then gives an entry of length 0, not
  // staged) with its first byte and whether the entry made on it is fixed.
  // last_data is always its first byte.
  uint64_t last_string = last_string_staged && !first_pending ? last_staged : unstaged(last, next_code, last_data);

  uint8_t* out = stage + stage_used;
  uint8_t* run = out;  // the first byte not yet sent to plot_run

  // Whether the piece holds the next code's bits (else they wait for the
  // next piece).
  auto more_codes = [&]() __attribute__((always_inline)) { return position + width <= end; };
  // The next code, taken.
  auto take_code = [&]() __attribute__((always_inline)) {
    const uint32_t code = bits_at(position) & mask;
    position += width;
    return code;
  };
  // Moves writing to the other segment once this one is full, after what was
  // written has gone out.
  auto make_room = [&]() __attribute__((always_inline)) {
    if (out >= stage + segment_start + kSegment) [[unlikely]] {
      plot_run(run, static_cast<uint32_t>(out - run));
      const NextSegment n = switch_segment(static_cast<uint32_t>(next), last_string, next < kDecomTableEntries);
      out = n.out;
      last_string = n.last;
      run = out;
    }
  };
  make_room();

  // Entry next = (last, `byte`): the last string and the byte after it,
  // then the width change at code_limit; none once the table is full.
  auto add_entry = [&](uint8_t byte) __attribute__((always_inline)) {
    const auto store = [&] {
      const uint32_t entry = last | uint32_t{byte} << 16;     // DecomEntry{last, byte}
      std::memcpy(&decom_table[next], &entry, sizeof entry);  // its word is written ahead
      ++next;
    };
    if (next < mask) [[likely]] {
      store();
    } else if (next < kDecomTableEntries) {
      store();
      if (next > mask && next < kDecomTableEntries) {  // next_code reached code_limit
        ++width;
        mask = mask * 2 + 1;
      }
    }
  };

  const uint32_t clear = clear_code;
  const uint32_t byte_roots = std::min(clear, 256u);  // the roots that are their own byte
  // A literal run: while `last` is a root below 256, staged where it was
  // just written, and each code is one, the entry (last, code) is made from
  // the two bytes alone. (A root above 255, of code sizes 9 to 11, stands
  // for its low byte; such roots take the main loop.) It follows a root as
  // the first code after a reset (and starts a block whose last code was a
  // root), and stops before the first code that is no root, or at which the
  // width would change, leaving it to the main loop. False when the block's
  // bits ran out.
  auto literal_run = [&]() __attribute__((always_inline))->bool {
    // The word of entry next but its first byte (`last`, below 256): the
    // place of last's byte, length 2, fixed; one place on for the next one.
    uint64_t word = uint64_t{static_cast<uint32_t>(out - 1 - stage)} << 32 | string_word(0, 0, true, 2);
    // Each code adds an entry: up to bit `limit` the piece holds the code
    // and the width stays (no code, once the next entry changes it).
    if (next < mask) {
      const uint64_t limit = std::min(end - width, position + static_cast<uint32_t>(mask - 1 - next) * width);
      while (position <= limit) {
        const uint32_t code = bits_at(position) & mask;
        if (code >= byte_roots) break;
        position += width;
        *out++ = static_cast<uint8_t>(code);
        const uint32_t entry = last | code << 16;  // DecomEntry{last, code}
        std::memcpy(&decom_table[next], &entry, sizeof entry);
        table_strings[next] = word | last;
        word += uint64_t{1} << 32;
        ++next;
        last = code;
      }
    }
    last_string = string_word(static_cast<uint32_t>(out - 1 - stage), static_cast<uint8_t>(last), true, 1);
    return more_codes();
  };

  // A clear: the table back to its roots, the first code awaited.
  auto restart = [&]() __attribute__((always_inline)) {
    strings_top = static_cast<uint16_t>(std::max<uint32_t>(strings_top, static_cast<uint32_t>(next + 1)));
    reset_decompression();  // reads only code_size, clear_code, end_of_data
    width = ccsize;
    mask = codemask & 0xFFFF;
    next = next_code;
    last = last_code;
    last_string = unstaged(0, 0, string_first(last_string));
    first_pending = true;
  };
  // The first code after a reset: no entry is added, and its string is its
  // low byte. False where the block ends first, or the image (`ended`).
  auto take_first_code = [&]() __attribute__((always_inline))->bool {
    for (;;) {
      if (!more_codes()) return false;
      const uint32_t code = take_code();
      if ((code & ~1u) == clear) {
        input = static_cast<int32_t>(code);
        if (code == clear) {
          restart();
          continue;
        }
        ended = true;  // end of information
        return false;
      }
      last = code;
      input = -1;
      const auto data = static_cast<uint8_t>(code);
      *out = data;
      last_string = code < clear ? string_word(static_cast<uint32_t>(out - stage), data, true, 1)
                                 : unstaged(code, static_cast<uint32_t>(next), data);
      ++out;
      first_pending = false;
      return true;
    }
  };

  // Code `code`, whose string (word `s`) was just copied to `out`: the entry
  // it adds, and its string is the last one written.
  auto emitted = [&](uint32_t code, uint64_t s) __attribute__((always_inline)) {
    add_entry(string_first(s));
    last = code;
    last_string = string_moved(s, static_cast<uint32_t>(out - stage));
    out += string_length(s);
  };

  bool literals = !first_pending && last < byte_roots && staged(last_string) && string_length(last_string) == 1;
  for (;;) {
    if (first_pending) {
      if (!take_first_code()) break;
      literals = last < byte_roots;
    }
    if (literals && !literal_run()) break;
    literals = false;
    for (;;) {
      if (!more_codes()) break;
      const uint32_t code = take_code();

      // Entry next written ahead: a code that names it, not in the table
      // yet, is the last string and the byte after it, which is the first
      // byte of the same string again.
      table_strings[next] = last_string + kStringLengthOne;
      const uint64_t s = table_strings[code];
      const uint8_t* const from = stage + string_position(s);
      if (string_length(s) - 1u < 32u) [[likely]] {
        // Where the code names entry next, the copy reads its last byte
        // before writing it (it is the copy's own first byte): so that byte
        // is copied again afterwards, at no cost to the other codes.
        copy32(out, from);
        out[string_length(s) - 1] = from[string_length(s) - 1];
      } else if (string_length(s) != 0) {
        if (code == next) {
          copy_string(out, from, string_length(s) - 1);
          out[string_length(s) - 1] = string_first(s);
        } else {
          copy_string(out, from, string_length(s));
        }
        emitted(code, s);
        make_room();
        continue;
      } else if ((code & ~1u) == clear) {
        input = static_cast<int32_t>(code);
        if (code == clear) {
          restart();
          break;
        }
        ended = true;  // end of information
        break;
      } else {
        // A string not in the staging area: decom_plot's walk, step by step.
        uint8_t* const start = out;
        uint8_t* const stack_base = stack_area;
        uint8_t* const stack_end = stack_base + kStackAreaBytes;
        const uint32_t roots_end = end_of_data;
        uint32_t k = code;
        uint8_t* sp = stack_base;
        if (k >= next) {
          *sp++ = string_first(last_string);
          k = last;
        }
        bool overflow = false;
        while (k > roots_end) {
          if (sp == stack_end) {
            overflow = true;
            break;
          }
          const DecomEntry entry = decom_table[k];
          *sp++ = static_cast<uint8_t>(entry.suffix);
          k = entry.prefix;
        }
        if (overflow) {  // the rest of the image is abandoned
          input = static_cast<int32_t>(code);
          ended = true;
          break;
        }
        const auto data = static_cast<uint8_t>(k);
        *out++ = data;
        while (sp != stack_base) *out++ = *--sp;
        add_entry(data);
        // Where the string is fixed it is staged from now on, and so is every
        // entry of its chain: each one is the string's front.
        if (code < next && string_fixed(table_strings[code])) {
          auto length = static_cast<uint32_t>(out - start);
          const auto at = static_cast<uint32_t>(start - stage);
          last_string = string_word(at, data, true, length);
          for (k = code; k > roots_end; k = decom_table[k].prefix)
            table_strings[k] = string_word(at, data, true, length--);
        } else {
          last_string = unstaged(code, static_cast<uint32_t>(next), data);
        }
        last = code;
        make_room();
        continue;
      }
      emitted(code, s);
    }
    if (!first_pending || ended) break;
  }

  strings_top = static_cast<uint16_t>(std::max<uint32_t>(strings_top, static_cast<uint32_t>(next + 1)));
  plot_run(run, static_cast<uint32_t>(out - run));
  stage_used = static_cast<uint32_t>(out - stage);
  last_staged = last_string;
  last_string_staged = staged(last_string);

  // The bits not taken wait for the next piece. After the end, decom_plot
  // would have taken the bytes up to the one that holds the code's last bit:
  // only what is left of that byte stays.
  auto left = static_cast<uint32_t>(end - position);
  if (ended) {
    left = static_cast<uint32_t>((0u - position) & 7);
    decompression = 0;
  }
  accumulator = left == 0 ? 0 : bits_at(position) & ((uint32_t{1} << left) - 1);
  bitcount = static_cast<uint8_t>(left);
  ccsize = static_cast<uint8_t>(width);
  codemask = mask;
  code_limit = static_cast<uint16_t>(mask + 1);
  first_code = first_pending ? 1 : 0;
  next_code = static_cast<uint16_t>(next);
  last_code = static_cast<uint16_t>(last);
  input_code = static_cast<uint16_t>(input < 0 ? last : static_cast<uint32_t>(input));
  last_data = string_first(last_string);
}

}  // namespace

void reset_block_decoder() {
  stage_prepared = false;
  stage_used = kOutputStart;
  segment_start = kOutputStart;
  last_staged = 0;
}

bool decom_block(const uint8_t* block, uint16_t size) {
  if (!lzw_fast_path || !plot_run_applies()) return false;
  // Until the first string of the run has been walked, stack_pointer still
  // holds its start value; decom_plot takes those bytes, so that the block
  // decoder need not track that one change.
  uint32_t i = 0;
  while (stack_pointer != stack_area && i < size) decom_plot(block[i++]);
  prepare_stage();
  for (; decompression != 0 && i < size; i += kBlockBytes)
    decode_block(block + i, std::min<uint32_t>(size - i, kBlockBytes));
  return true;
}
