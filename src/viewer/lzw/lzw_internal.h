// Between the two entries of the decoder only: decom_plot (one byte per call)
// and decom_block (a whole sub-block). Both work on the same state and the
// same table, so that either can take over where the other stopped.
#pragma once

#include <cstdint>
#include <cstring>

#include "viewer/lzw/lzw.h"

// --- DecoderState, the part that the header does not share -----------------
extern uint32_t codemask;    // 2^ccsize - 1
extern uint16_t input_code;  // the code being processed
extern uint16_t last_code;   // the code processed before it
extern uint8_t last_data;    // first byte of the string emitted last
extern uint8_t first_code;   // 1 while the next code is the first after a reset

// One string of the table: the string of `prefix`, then the low 8 bits of
// `suffix`. Entries 0..clear_code-1 are the roots.
struct DecomEntry {
  uint16_t prefix;
  uint16_t suffix;
};
static_assert(sizeof(DecomEntry) == 4);
extern DecomEntry decom_table[kDecomTableEntries];

// The same strings as the block decoder finds them: where each one stands,
// whole, in the block decoder's staging area (every string the block decoder
// writes stays there, at a known place, while an entry stands for it), in
// one 64-bit word:
//   bits  0-7   the string's first byte
//   bit   8     fixed: the string cannot change before the next reset (its
//               prefixes are all below it and reach a root); a string made on
//               a prefix not yet in the table (corrupt data only) is not
//   bits 16-31  length, 1..4,096; 0 where the string is not in the staging
//               area (the two control codes, an entry that decom_plot made,
//               one that is not fixed): such codes take decom_plot's walk
//   bits 32-63  position in the staging area (meaningless at length 0)
// Adding 1 to the length (kStringLengthOne) of the word of the string
// written last gives the entry that the next code adds: the same position
// (the next string begins with the byte that completes it), the same first
// byte, one byte more.
constexpr uint64_t kStringLengthOne = uint64_t{1} << 16;
constexpr uint8_t string_first(uint64_t s) { return static_cast<uint8_t>(s); }
constexpr bool string_fixed(uint64_t s) { return ((s >> 8) & 1) != 0; }
constexpr uint32_t string_length(uint64_t s) { return static_cast<uint32_t>(s >> 16) & 0xFFFF; }
constexpr uint32_t string_position(uint64_t s) { return static_cast<uint32_t>(s >> 32); }
constexpr uint64_t string_word(uint32_t position, uint8_t first, bool fixed, uint32_t length) {
  return uint64_t{position} << 32 | uint64_t{length} << 16 | uint64_t{fixed} << 8 | first;
}
// The same word for the same string written at `position`.
constexpr uint64_t string_moved(uint64_t s, uint32_t position) { return (s & 0xFFFFFFFF) | uint64_t{position} << 32; }
// The block decoder writes the word of entry next_code ahead, before the
// code that may name it is read: one more word than the table holds, for
// when it is full (no code reaches 4,096).
extern uint64_t table_strings[kDecomTableEntries + 1];
// Every entry from strings_top up has length 0; a reset makes the lengths
// from its next_code up 0 again.
extern uint16_t strings_top;

// True while the string of last_code is the one the block decoder wrote last
// into its staging area; decom_plot clears it.
extern bool last_string_staged;

// Leading entries (of both tables) that hold the form a reset with clear
// code root_clear gives them: a reset with the same clear code rewrites only
// the entries from here up to its next_code.
extern uint16_t root_entries;
extern uint16_t root_clear;

// The block decoder's staging area back to its program-start state;
// reset_lzw_state() calls it.
void reset_block_decoder();

// Adds entry n = next_code = (prefix, byte) to the table, as decom_plot
// makes it: not in the staging area, fixed when its prefix is a fixed
// string below it.
inline void add_decom_entry(uint32_t n, uint32_t prefix, uint8_t byte) {
  const uint32_t entry = prefix | uint32_t{byte} << 16;  // DecomEntry{prefix, byte} in one store (little-endian)
  std::memcpy(&decom_table[n], &entry, sizeof entry);
  table_strings[n] = string_word(0, 0, prefix < n && string_fixed(table_strings[prefix]), 0);
}
