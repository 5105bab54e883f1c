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
//     the plotters copy a row stretch at a time;
//   - the staging area keeps what it held (up to kStageHistory bytes, across
//     blocks and images), and a long string whose front was written there
//     since the last reset is copied from there in one go instead of being
//     walked chunk by chunk.
// Pixels reach video memory in the order decom_plot would give them; within
// a sub-block nothing else happens that could see the difference (no DOS
// call, no BIOS call but the window moves, which plot_run makes in order).
// Codes whose string is not known to reach a root (corrupt data only) are
// walked through decom_table and the output stack exactly as decom_plot
// walks them, abandonment included.
#include <algorithm>
#include <cstring>

#include "driver/driver.h"
#include "lzw/lzw.h"
#include "lzw/lzw_internal.h"
#include "video/video.h"

bool lzw_fast_path = true;

namespace {

// Pixels are staged here between runs. A run goes out at a refill of the
// bit buffer that finds kStageRun bytes waiting; the next one follows it in
// the staging area, back at the start once kStageHistory bytes are used. A
// refill serves at most 64 / 3 codes (the narrowest width is 3 bits), one
// code adds at most 4,101 bytes (a stack walk: the byte pushed first and
// 4,100 more), and a chunk store may reach 7 bytes past the end of its
// string.
constexpr uint32_t kStageRun = 16384;
constexpr uint32_t kStageHistory = 256 * 1024;
constexpr uint32_t kCodesPerRefill = 64 / 3 + 1;
constexpr uint32_t kStageBytes = kStageHistory + kCodesPerRefill * 4101 + 8 + 64;
uint8_t stage[kStageBytes];

// Where strings were written. Positions count every byte ever staged
// (stage[0] is at stage_start), so they never repeat: a string written at
// position p is still in the staging area, unchanged, while p is at least
// history_floor, which moves up past everything staged before whenever the
// area starts again at its front and whenever the table is reset (an
// entry's string changes only then). Positions start at 1, so that the
// zeros of written_at are below history_floor from the start.
uint64_t stage_start = 1;
uint32_t stage_used = 0;  // bytes of the staging area written (and sent to plot_run)
uint64_t history_floor = 1;
uint64_t written_at[kDecomTableEntries];  // the last position of each entry's string, or below history_floor

inline void store8(uint8_t* at, uint64_t bytes) { std::memcpy(at, &bytes, 8); }

inline uint64_t load8(const uint8_t* at) {
  uint64_t v;
  std::memcpy(&v, at, 8);
  return v;  // the byte at `at` in the low bits (little-endian host)
}

// Writes the string of entry `code`, whose last chunk is `chunk` (length
// n > 0), to out[0..n), and up to 7 bytes past it: its last chunk first,
// then full chunks backwards, until the front that is left is the string of
// an entry still in the staging area, which is copied from there.
inline void write_string(StringChunk chunk, uint32_t code, uint8_t* out) {
  const uint32_t length = chunk_length(chunk.meta);
  if (length <= 8) {
    store8(out, chunk.bytes);
    return;
  }
  const uint32_t front = chunk_prefix(chunk.meta);  // its string is out[0..length rounded down to 8)
  uint8_t* at = out + ((length - 1) & ~7u);
  store8(at, chunk.bytes);
  do {
    const uint32_t prefix = chunk_prefix(chunk.meta);
    if (written_at[prefix] >= history_floor) {  // out[0..at) is in the staging area already
      std::memcpy(out, stage + (written_at[prefix] - stage_start), static_cast<size_t>(at - out));
      break;
    }
    at -= 8;
    chunk = string_chunks[prefix];
    store8(at, chunk.bytes);
  } while (at != out);
  const uint64_t position = stage_start + static_cast<uint64_t>(out - stage);
  written_at[code] = position;
  written_at[front] = position;
}

// Nothing staged so far is a string of the table from here on.
void forget_staged_strings(uint8_t* out) { history_floor = stage_start + static_cast<uint64_t>(out - stage); }

// The chunk carried as the last code's: string_chunks[code] where its string
// is known (below next and of a length other than 0), else a chunk of
// length 0 that still holds `first`, the first byte of the string emitted
// last (what grow_chunk makes of it is the same as of an empty chunk), so
// that the first byte of the last string is always chunk_first of it.
inline StringChunk carried_chunk(uint32_t code, uint32_t next, uint8_t first) {
  const StringChunk c = string_chunks[code];
  return code < next && chunk_length(c.meta) != 0 ? c : StringChunk{0, chunk_meta(0, 0, first)};
}

// The block from `in` to `in_end`, with stack_pointer already at stack_area.
[[gnu::noinline]] void decode_block(const uint8_t* in, const uint8_t* const in_end) {
  // DecoderState in locals. `next` is 0 while the first code after a reset
  // is awaited (next_code is then end_of_data + 1), so that one test sends
  // first codes, control codes (whose chunks have length 0), codes not yet
  // in the table and entries of unknown strings off the common path.
  // code_limit is always mask + 1; last_data is chunk_first of `last_chunk`.
  // Few values live across the common path, so that they all stay in
  // registers.
  uint64_t bits = accumulator;  // the oldest bit is bit 0; above `count` bits: the next bytes' bits, or 0
  uint32_t count = bitcount;
  uint32_t width = ccsize;
  uint32_t mask = codemask & 0xFFFF;
  uint32_t next = first_code == 1 ? 0 : next_code;
  uint32_t last = last_code;
  int32_t input = input_code == last_code ? -1 : input_code;  // -1: the same as last
  bool ended = false;
  // The chunk of `last` as carried_chunk gives it, carried from code to code
  // so that adding an entry reads nothing from the table.
  StringChunk last_chunk = carried_chunk(last, next, last_data);

  uint8_t* out = stage + stage_used;
  uint8_t* run = out;  // the first byte not yet sent to plot_run
  uint8_t* const history_end = stage + kStageHistory;
  uint8_t* flush_at = std::min(run + kStageRun, history_end);

  // Tops the bit buffer up; false when the block holds too few bits for
  // the next code (the rest waits for the next sub-block).
  auto refill = [&]() __attribute__((always_inline))->bool {
    if (out >= flush_at) [[unlikely]] {
      plot_run(run, static_cast<uint32_t>(out - run));
      if (out >= history_end) {  // start again at the front
        stage_start += static_cast<uint64_t>(out - stage);
        stage_used = 0;
        out = stage;
        forget_staged_strings(out);
      }
      run = out;
      flush_at = std::min(run + kStageRun, history_end);
    }
    if (in_end - in >= 8) {
      bits |= load8(in) << count;
      in += (63 - count) >> 3;
      count |= 56;
      return true;
    }
    while (count <= 56 && in != in_end) {
      bits |= uint64_t{*in++} << count;
      count += 8;
    }
    return count >= width;
  };

  // A literal run: while `last` is a root below 256 and each code is one,
  // the entry (last, code) is made from the two bytes alone, and no chunk
  // is carried. (A root above 255, of code sizes 9 to 11, stands for its
  // low byte; such roots take the main loop.)
  // It follows a root as the first code after a reset (and starts a block
  // whose last code was a root), and stops before the first code that is no
  // root, or at which the width would change, leaving it to the main loop.
  // False when the block's bits ran out.
  const uint32_t clear = clear_code;
  const uint32_t byte_roots = std::min(clear, 256u);  // the roots that are their own byte
  auto literal_run = [&]() __attribute__((always_inline))->bool {
    for (;;) {
      if (count < width && !refill()) {
        last_chunk = string_chunks[last];
        return false;
      }
      const uint32_t code = static_cast<uint32_t>(bits) & mask;
      if (code >= byte_roots || next >= mask) break;
      bits >>= width;
      count -= width;
      *out++ = static_cast<uint8_t>(code);
      const uint32_t entry = last | code << 16;  // DecomEntry{last, code}
      std::memcpy(&decom_table[next], &entry, sizeof entry);
      string_chunks[next] = StringChunk{last | code << 8, chunk_meta(2, 0, static_cast<uint8_t>(last))};
      ++next;
      last = code;
    }
    last_chunk = string_chunks[last];
    return true;
  };

  bool literals = next != 0 && last < byte_roots;
  for (;;) {
    if (literals && !literal_run()) break;
    literals = false;
    for (;;) {
      if (count < width && !refill()) break;
      const uint32_t code = static_cast<uint32_t>(bits) & mask;
      bits >>= width;
      count -= width;

      StringChunk chunk = string_chunks[code];
      if (code < next && chunk_length(chunk.meta) - 1u < 8u) [[likely]] {
        // A root or an entry of the table of at most 8 bytes: one store.
        store8(out, chunk.bytes);
      } else if (code < next && chunk_length(chunk.meta) != 0) {
        write_string(chunk, code, out);
      } else if (code == next && chunk_length(last_chunk.meta) != 0) {
        // Not in the table yet: the last string and its first byte, which is
        // the entry this code adds.
        chunk = grow_chunk(last_chunk, last, chunk_first(last_chunk.meta));
        write_string(chunk, code, out);
      } else if ((code & ~1u) == clear) {
        input = static_cast<int32_t>(code);
        if (code == clear) {
          reset_decompression();  // reads only code_size, clear_code, end_of_data
          forget_staged_strings(out);
          width = ccsize;
          mask = codemask & 0xFFFF;
          next = 0;
          last = last_code;
          last_chunk = StringChunk{0, last_chunk.meta & chunk_meta(0, 0, 0xFF)};
          continue;
        }
        ended = true;  // end of information
        break;
      } else if (next == 0) {
        // The first code after a reset: no entry is added.
        last = code;
        input = -1;
        const auto data = static_cast<uint8_t>(code);
        *out++ = data;
        next = end_of_data + 1u;
        last_chunk = carried_chunk(code, next, data);
        if (code < byte_roots) {
          literals = true;
          break;
        }
        continue;
      } else {
        uint8_t data = chunk_first(last_chunk.meta);
        if (code >= next && chunk_length(last_chunk.meta) != 0) {
          // Above next_code (corrupt data only): the last string and its first byte.
          write_string(last_chunk, last, out);
          out += chunk_length(last_chunk.meta);
          *out++ = data;
        } else {
          // A string not known to reach a root: decom_plot's walk, step by step.
          uint8_t* const stack_base = stack_area;
          uint8_t* const stack_end = stack_base + kStackAreaBytes;
          const uint32_t roots_end = end_of_data;
          uint32_t k = code;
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
            input = static_cast<int32_t>(code);
            ended = true;
            break;
          }
          data = static_cast<uint8_t>(k);
          *out++ = data;
          while (sp != stack_base) *out++ = *--sp;
        }
        if (next < kDecomTableEntries) {
          add_decom_entry(next, last, data, last_chunk);
          ++next;
          if (next > mask && next < kDecomTableEntries) {  // next_code reached code_limit
            ++width;
            mask = mask * 2 + 1;
          }
        }
        last = code;
        last_chunk = carried_chunk(code, next, data);
        continue;
      }
      out += chunk_length(chunk.meta);

      // Entry next = (last, the string's first byte), then the width change at
      // code_limit; none once the table is full.
      if (next < mask) [[likely]] {
        add_decom_entry(next, last, chunk_first(chunk.meta), last_chunk);
        ++next;
      } else if (next < kDecomTableEntries) {
        add_decom_entry(next, last, chunk_first(chunk.meta), last_chunk);
        ++next;
        if (next > mask && next < kDecomTableEntries) {  // next_code reached code_limit
          ++width;
          mask = mask * 2 + 1;
        }
      }
      last = code;
      last_chunk = chunk;
    }
    if (!literals) break;
  }

  plot_run(run, static_cast<uint32_t>(out - run));
  stage_used = static_cast<uint32_t>(out - stage);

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
  code_limit = static_cast<uint16_t>(mask + 1);
  first_code = next == 0 ? 1 : 0;
  next_code = static_cast<uint16_t>(next == 0 ? end_of_data + 1u : next);
  last_code = static_cast<uint16_t>(last);
  input_code = static_cast<uint16_t>(input < 0 ? last : static_cast<uint32_t>(input));
  last_data = chunk_first(last_chunk.meta);
}

}  // namespace

void forget_staged_strings() { forget_staged_strings(stage + stage_used); }

bool decom_block(const uint8_t* block, uint16_t size) {
  if (!lzw_fast_path || !plot_run_applies()) return false;
  // Until the first string of the run has been walked, stack_pointer still
  // holds its start value; decom_plot takes those bytes, so that the block
  // decoder need not track that one change.
  uint16_t i = 0;
  while (stack_pointer != stack_area && i < size) decom_plot(block[i++]);
  if (decompression != 0 && i < size) decode_block(block + i, block + size);
  return true;
}
