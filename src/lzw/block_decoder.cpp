// The LZW decoder fed a whole data sub-block at once, for the mode plotters.
//
// It follows decom_plot code by code (the same codes, table entries, width
// changes, resets, end and abandonment) and leaves DecoderState as feeding
// the block's bytes to decom_plot one by one would leave it. What differs is
// only how the work is done:
//   - the hot state lives in locals for the whole block;
//   - bits come from a 64-bit buffer refilled up to 7 bytes at a time, so a
//     refill serves four or more codes;
//   - a string is written whole from string_chunks (8 bytes per step, from
//     its last chunk back to its first) into a staging area, instead of
//     being pushed on the stack byte by byte and popped;
//   - the staging area goes to video memory through plot_run, in runs that
//     the plotters copy a row stretch at a time.
// Pixels reach video memory in the order decom_plot would give them; within
// a sub-block nothing else happens that could see the difference (no DOS
// call, no BIOS call but the window moves, which plot_run makes in order).
// Codes whose string is not known to reach a root (corrupt data only) are
// walked through decom_table and the output stack exactly as decom_plot
// walks them, abandonment included.
#include <cstring>

#include "driver/driver.h"
#include "lzw/lzw.h"
#include "lzw/lzw_internal.h"
#include "video/video.h"

bool lzw_fast_path = true;

namespace {

// Pixels are staged here between runs. A run goes out before a code that
// finds kStageRun bytes waiting; one code adds at most 4,101 (a stack walk:
// the byte pushed first and 4,100 more), and a chunk store may reach 7
// bytes past the end of its string.
constexpr uint32_t kStageRun = 16384;
constexpr uint32_t kStageBytes = kStageRun + 4101 + 8 + 64;
uint8_t stage[kStageBytes];

inline void store8(uint8_t* at, uint64_t bytes) { std::memcpy(at, &bytes, 8); }

inline uint64_t load8(const uint8_t* at) {
  uint64_t v;
  std::memcpy(&v, at, 8);
  return v;  // the byte at `at` in the low bits (little-endian host)
}

// Writes the string of entry `code` (known length n) to out[0..n), and up to
// 7 bytes past it. Its last chunk first, then full chunks backwards.
inline void write_string(uint16_t code, uint8_t* out) {
  const StringChunk* chunk = &string_chunks[code];
  const uint32_t n = chunk->length;
  uint8_t* at = out + ((n - 1) & ~7u);
  store8(at, chunk->bytes);
  while (at != out) {
    at -= 8;
    chunk = &string_chunks[chunk->chunk_prefix];
    store8(at, chunk->bytes);
  }
}

}  // namespace

bool decom_block(const uint8_t* block, uint16_t size) {
  if (!lzw_fast_path || !plot_run_applies()) return false;
  if (decompression == 0) return true;  // after the end-of-information code

  // DecoderState in locals. The code table and the roots' count change only
  // through the entry adds and resets below.
  uint64_t bits = accumulator;  // the oldest bit is bit 0; above `count` bits: the next bytes' bits, or 0
  uint32_t count = bitcount;
  uint32_t width = ccsize;
  uint32_t mask = codemask & 0xFFFF;
  uint32_t next = next_code;
  uint32_t limit = code_limit;
  uint16_t last = last_code;
  uint16_t input = input_code;
  uint8_t data = last_data;
  uint8_t first = first_code;
  bool walked = false;  // a code went through the string step (stack_pointer = stack_area)
  bool ended = false;
  const uint32_t clear = clear_code;
  const uint32_t roots_end = end_of_data;
  uint8_t* const stack_base = stack_area;
  uint8_t* const stack_end = stack_base + kStackAreaBytes;

  const uint8_t* in = block;
  const uint8_t* const in_end = block + size;
  uint8_t* out = stage;

  for (;;) {
    if (count < width) {
      if (in_end - in >= 8) {
        bits |= load8(in) << count;
        in += (63 - count) >> 3;
        count |= 56;
      } else {
        while (count <= 56 && in != in_end) {
          bits |= uint64_t{*in++} << count;
          count += 8;
        }
        if (count < width) break;  // the rest waits for the next sub-block
      }
    }
    const auto code = static_cast<uint16_t>(bits & mask);
    bits >>= width;
    count -= width;
    input = code;

    if ((code & ~1u) == clear) {
      if (code == clear) {
        reset_decompression();  // reads only code_size, clear_code, end_of_data
        width = ccsize;
        mask = codemask & 0xFFFF;
        next = next_code;
        limit = code_limit;
        last = last_code;
        first = first_code;
        continue;
      }
      ended = true;  // end of information
      break;
    }

    if (out - stage >= static_cast<ptrdiff_t>(kStageRun)) {
      plot_run(stage, static_cast<uint32_t>(out - stage));
      out = stage;
    }

    if (first == 1) {
      last = code;
      first = 0;
      data = static_cast<uint8_t>(code);
      *out++ = data;
      continue;
    }

    walked = true;
    if (code < next && string_chunks[code].length != 0) {
      write_string(code, out);
      out += string_chunks[code].length;
      data = string_chunks[code].first;
    } else if (code >= next && last < next && string_chunks[last].length != 0) {
      // Not in the table yet: the last string and its first byte.
      write_string(last, out);
      out += string_chunks[last].length;
      *out++ = data;
      data = string_chunks[last].first;
    } else {
      // A string not known to reach a root: decom_plot's walk, step by step.
      uint16_t k = code;
      uint8_t* sp = stack_base;
      if (k >= next) {
        *sp++ = data;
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
        ended = true;
        break;
      }
      data = static_cast<uint8_t>(k);
      *out++ = data;
      while (sp != stack_base) *out++ = *--sp;
    }

    if (next < kDecomTableEntries) {
      next_code = static_cast<uint16_t>(next);
      add_decom_entry(last, data);
      ++next;
      if (next >= limit && limit < kDecomTableEntries) {
        limit *= 2;
        ++width;
        mask = limit - 1;
      }
    }
    last = input;
  }

  plot_run(stage, static_cast<uint32_t>(out - stage));

  if (ended) {
    // decom_plot would have taken the bytes up to the one that holds the
    // code's last bit; what is left of that byte stays in the accumulator.
    count &= 7;
    decompression = 0;
  }
  accumulator = static_cast<uint32_t>(bits & ((uint64_t{1} << count) - 1));
  bitcount = static_cast<uint8_t>(count);
  ccsize = static_cast<uint8_t>(width);
  codemask = mask;
  next_code = static_cast<uint16_t>(next);
  code_limit = static_cast<uint16_t>(limit);
  last_code = last;
  input_code = input;
  last_data = data;
  first_code = first;
  if (walked) stack_pointer = stack_base;
  return true;
}
