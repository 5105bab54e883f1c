// Between the two entries of the decoder only: decom_plot (one byte per call)
// and decom_block (a whole sub-block). Both work on the same state and the
// same table, so that either can take over where the other stopped.
#pragma once

#include <cstdint>

#include "lzw/lzw.h"

// --- DecoderState, the part that the header does not share -----------------
extern uint32_t codemask;   // 2^ccsize - 1
extern uint16_t input_code; // the code being processed
extern uint16_t last_code;  // the code processed before it
extern uint8_t last_data;   // first byte of the string emitted last
extern uint8_t first_code;  // 1 while the next code is the first after a reset

// One string of the table: the string of `prefix`, then the low 8 bits of
// `suffix`. Entries 0..clear_code-1 are the roots.
struct DecomEntry {
  uint16_t prefix;
  uint16_t suffix;
};
extern DecomEntry decom_table[kDecomTableEntries];

// The same strings kept for writing them out whole: each entry's length, its
// first byte and its string cut into chunks of 8 bytes from the front, the
// last chunk partly filled. `bytes` holds the last chunk (byte j of the chunk
// in bits 8j..8j+7, unused bytes 0) and `chunk_prefix` names the entry whose
// string is everything before it. A string of length n is written in
// (n - 1) / 8 + 1 steps instead of n.
//
// `length` is 0 when the entry's string is not known to reach a root: an
// entry built on a prefix that was not yet in the table (corrupt data only).
// Such codes are walked through decom_table exactly as decom_plot walks them.
struct StringChunk {
  uint64_t bytes;
  uint16_t length;        // 1..4,096, or 0: unknown
  uint16_t chunk_prefix;  // valid when length > 8
  uint8_t first;          // the string's first byte
};
extern StringChunk string_chunks[kDecomTableEntries];

// Leading entries (of both tables) that hold the form a reset gives them:
// a reset rewrites only the entries from here up to its next_code.
extern uint16_t root_entries;

// Adds entry next_code = (prefix, byte) to both tables. The entry's string is
// known when its prefix is an entry below it (so one of this table's, made
// since the last reset) whose string is known.
inline void add_decom_entry(uint16_t prefix, uint8_t byte) {
  const uint16_t n = next_code;
  decom_table[n] = DecomEntry{prefix, byte};
  StringChunk& to = string_chunks[n];
  const StringChunk& from = string_chunks[prefix];
  if (prefix < n && from.length != 0) {
    const unsigned used = from.length % 8u;  // bytes of the prefix's last chunk, 0 = full
    if (used != 0) {
      to.bytes = from.bytes | (uint64_t{byte} << (8 * used));
      to.chunk_prefix = from.chunk_prefix;
    } else {
      to.bytes = byte;
      to.chunk_prefix = prefix;
    }
    to.length = static_cast<uint16_t>(from.length + 1);
    to.first = from.first;
  } else {
    to.length = 0;
  }
}
