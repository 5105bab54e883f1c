// Between the two entries of the decoder only: decom_plot (one byte per call)
// and decom_block (a whole sub-block). Both work on the same state and the
// same table, so that either can take over where the other stopped.
#pragma once

#include <cstdint>
#include <cstring>

#include "lzw/lzw.h"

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

// The same strings kept for writing them out whole: each entry's length, its
// first byte and its string cut into chunks of 8 bytes from the front, the
// last chunk partly filled. `bytes` holds the last chunk (byte j of the chunk
// in bits 8j..8j+7, unused bytes 0); the entry named in `meta` as the chunk
// prefix holds everything before it. A string of length n is written in
// (n - 1) / 8 + 1 steps instead of n.
//
// A length of 0 tells the block decoder not to write the string from here:
// the two control codes, and an entry built on a prefix that was not yet in
// the table (corrupt data only), whose string is not known to reach a root.
// Such codes take the exact steps of decom_plot.
struct StringChunk {
  uint64_t bytes;
  uint64_t meta;  // bits 0-15 length (1..4,096, or 0), 16-31 chunk prefix (when length > 8), 32-39 first byte
};
constexpr uint32_t chunk_length(uint64_t meta) { return static_cast<uint32_t>(meta & 0xFFFF); }
constexpr uint32_t chunk_prefix(uint64_t meta) { return static_cast<uint32_t>((meta >> 16) & 0xFFFF); }
constexpr uint8_t chunk_first(uint64_t meta) { return static_cast<uint8_t>(meta >> 32); }
constexpr uint64_t chunk_meta(uint32_t length, uint32_t prefix, uint8_t first) {
  return length | (uint64_t{prefix} << 16) | (uint64_t{first} << 32);
}
extern StringChunk string_chunks[kDecomTableEntries];

// Leading entries (of both tables) that hold the form a reset with clear
// code root_clear gives them: a reset with the same clear code rewrites only
// the entries from here up to its next_code.
extern uint16_t root_entries;
extern uint16_t root_clear;

// The block decoder copies a long string from where it staged it before,
// while the entry still stands for it: a reset of the table makes it forget
// every such place.
void forget_staged_strings();

// Adds entry n = next_code = (prefix, byte) to both tables. The entry's
// string is known when its prefix is an entry below it (so one of this
// table's, made since the last reset) whose string is known: the prefix's
// string and one byte more, in the prefix's last chunk while it has room,
// else in a chunk of its own whose chunk prefix is the prefix.
//
// grow_chunk is the string part: `from` is string_chunks[prefix], or a
// chunk of length 0 where the prefix's string is not known.
inline StringChunk grow_chunk(StringChunk from, uint32_t prefix, uint8_t byte) {
  const uint32_t used = from.meta & 7u;  // bytes of the prefix's last chunk; 0: full (or length 0)
  if (used != 0) return StringChunk{from.bytes | (uint64_t{byte} << (8 * used)), from.meta + 1};
  if (chunk_length(from.meta) == 0) return StringChunk{byte, 0};
  return StringChunk{byte, ((from.meta & ~uint64_t{0xFFFF0000}) | (uint64_t{prefix} << 16)) + 1};
}
// `from` is the prefix's chunk as grow_chunk takes it.
inline void add_decom_entry(uint32_t n, uint32_t prefix, uint8_t byte, StringChunk from) {
  const uint32_t entry = prefix | uint32_t{byte} << 16;  // DecomEntry{prefix, byte} in one store (little-endian)
  std::memcpy(&decom_table[n], &entry, sizeof entry);
  string_chunks[n] = grow_chunk(from, prefix, byte);
}
inline void add_decom_entry(uint32_t n, uint32_t prefix, uint8_t byte) {
  add_decom_entry(n, prefix, byte, prefix < n ? string_chunks[prefix] : StringChunk{0, 0});
}
