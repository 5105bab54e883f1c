// The LZW decoder of GIF image data.
#include "viewer/lzw/lzw.h"

#include <cassert>
#include <cstring>

#include "viewer/driver/driver.h"
#include "viewer/lzw/lzw_internal.h"
#include "viewer/lzw/open_choices.h"
#include "viewer/video/video.h"

// --- DecoderState ----------------------------------------------------------
uint32_t accumulator = 0;
uint8_t bitcount = 0;
uint16_t code_size = 0;
uint16_t clear_code = 0;
uint16_t end_of_data = 0;
uint8_t decompression = 0;
uint8_t* stack_pointer = nullptr;
uint8_t ccsize = 0;
uint16_t code_limit = 0;
uint16_t next_code = 0;

// --- DecoderState shared with the block decoder (lzw_internal.h) ----------
uint32_t codemask = 0;
uint16_t input_code = 0;
uint16_t last_code = 0;
uint8_t last_data = 0;
uint8_t first_code = 0;
DecomEntry decom_table[kDecomTableEntries] = {};
uint64_t table_strings[kDecomTableEntries + 1] = {};
uint16_t strings_top = 0;
bool last_string_staged = false;
uint16_t root_entries = 0;
uint16_t root_clear = 0;

void reset_decompression() {
  last_code = 0;
  code_limit = static_cast<uint16_t>(2 * clear_code);
  ccsize = static_cast<uint8_t>(code_size + 1);
  codemask = (uint32_t{1} << ccsize) - 1;
  next_code = static_cast<uint16_t>(end_of_data + 1);
  first_code = 1;
  last_string_staged = false;
  // Only the roots and the two control codes; entries above keep what they
  // held until new strings overwrite them. Entries below root_entries hold
  // that form already (nothing is added below next_code).
  assert(next_code <= kDecomTableEntries);
  if (root_clear != clear_code) {
    root_clear = clear_code;
    root_entries = 0;
  }
  for (uint16_t i = root_entries; i < next_code; ++i) {
    decom_table[i] = DecomEntry{0, i};
    // A root's string stands at its byte's place in the staging area's
    // front, which holds every byte value.
    const auto byte = static_cast<uint8_t>(i);
    table_strings[i] = i < clear_code ? string_word(byte, byte, true, 1) : 0;
  }
  root_entries = next_code;
  if (strings_top > next_code)
    std::memset(table_strings + next_code, 0, (strings_top - next_code) * sizeof table_strings[0]);
  strings_top = next_code;
}

void decom_plot(uint8_t byte) {
  if (decompression == 0) return;  // after the end-of-information code
  accumulator |= uint32_t{byte} << bitcount;
  bitcount = static_cast<uint8_t>(bitcount + 8);

  // What the walk and the pops read on every step, held in locals: the
  // stores to the stack are byte stores, which the compiler must assume may
  // change any global, so globals would be reloaded at every step. Neither
  // the hook nor the stack nor the table's root count changes during a call
  // (reset_decompression keeps end_of_data).
  const PlotPixelFn plot = plot_pixel;
  uint8_t* const stack_base = stack_area;
  uint8_t* const stack_end = stack_base + kStackAreaBytes;
  const uint16_t roots_end = end_of_data;
  last_string_staged = false;

  while (bitcount >= ccsize && decompression == 1) {
    const auto code = static_cast<uint16_t>(static_cast<uint16_t>(accumulator) & static_cast<uint16_t>(codemask));
    accumulator >>= ccsize;
    bitcount = static_cast<uint8_t>(bitcount - ccsize);
    input_code = code;

    if ((code & ~1u) == clear_code) {
      if (code == clear_code) {
        reset_decompression();
      } else {
        decompression = 0;  // end of information
      }
      continue;
    }

    if (first_code == 1) {
      last_code = code;
      first_code = 0;
      last_data = static_cast<uint8_t>(code);
      plot(last_data);
      continue;
    }

    // Walk the string from its last byte down to its root. In well-formed
    // data every prefix is below its entry, so the walk pushes at most
    // 4,095 - end_of_data bytes; corrupt data can build chains that do not
    // descend, and a full stack abandons the image (open_choices.h).
    uint16_t k = code;
    uint8_t* sp = stack_base;
    if (k >= next_code) {  // not in the table yet: last string + its first byte
      *sp++ = last_data;
      k = last_code;
    }
    while (k > roots_end) {
      if (sp == stack_end) {
        stack_pointer = stack_base;
        decompression = 0;
        return;
      }
      const DecomEntry entry = decom_table[k];
      *sp++ = static_cast<uint8_t>(entry.suffix);
      k = entry.prefix;
    }
    last_data = static_cast<uint8_t>(k);
    plot(last_data);
    while (sp != stack_base) plot(*--sp);
    stack_pointer = sp;

    if (next_code < kDecomTableEntries) {
      add_decom_entry(next_code, last_code, last_data);
      ++next_code;
      if (next_code >= code_limit && code_limit < kDecomTableEntries) {
        code_limit = static_cast<uint16_t>(code_limit * 2);
        ++ccsize;
        codemask = code_limit - 1u;
      }
    }
    last_code = input_code;
  }
}

void assert_decoder_ranges() {
  assert(bitcount <= 19);
  assert(stack_pointer == nullptr || stack_pointer == stack_area);
  assert(decompression <= 1 && first_code <= 1);
  if (clear_code == 0) return;  // a code size too large to decode: the table was never set up
  assert(code_size <= kMaxDecodableCodeSize);
  assert(clear_code == 1u << code_size && end_of_data == clear_code + 1u);
  assert(ccsize >= code_size + 1u && ccsize <= 12);
  assert(code_limit == 1u << ccsize && codemask == code_limit - 1u);
  assert(next_code >= end_of_data + 1u && next_code <= kDecomTableEntries);
}

void reset_lzw_state() {
  accumulator = 0;
  bitcount = 0;
  code_size = 0;
  clear_code = 0;
  end_of_data = 0;
  decompression = 0;
  stack_pointer = nullptr;
  ccsize = 0;
  code_limit = 0;
  next_code = 0;
  codemask = 0;
  input_code = 0;
  last_code = 0;
  last_data = 0;
  first_code = 0;
  std::memset(decom_table, 0, sizeof decom_table);
  std::memset(table_strings, 0, sizeof table_strings);
  strings_top = 0;
  last_string_staged = false;
  root_entries = 0;
  root_clear = 0;
#if VISTARO_FAST_PATHS
  lzw_fast_path = true;
  reset_block_decoder();
#endif
}
