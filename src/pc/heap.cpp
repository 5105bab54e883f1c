/*
 * Hands out 16-byte aligned blocks of the address space by first fit and takes them back. Blocks
 * are kept as pairs sorted by start: allocation walks the gaps between them, and release finds its
 * pair by binary search. Freed space needs no merging, because a gap is simply what the pairs
 * leave uncovered.
 */
#include "pc/heap.h"

#include <algorithm>

#include "pc/memory.h"

namespace pc {

Heap::Heap(uint32_t base, uint32_t bytes, uint32_t fail_allocation_at)
    : base_((base + 15) & ~15u), end_(base + bytes), fail_at_(fail_allocation_at) {}

void* Heap::allocate(uint32_t bytes) {
  ++allocations_;
  if (allocations_ == fail_at_ || bytes == 0 || bytes > end_ - base_) return nullptr;
  const uint32_t size = (bytes + 15) & ~15u;
  uint32_t at = base_;
  auto next = used_.begin();
  // If the arena and its only block start at 10000h and the block is 20h long, the first gap is 0
  // and `at` moves to 10020h. Inserting before `next` keeps the pairs sorted.
  for (; next != used_.end(); ++next) {
    if (next->first - at >= size) break;
    at = next->first + next->second;
  }
  if (at > end_ || end_ - at < size) return nullptr;
  used_.emplace(next, at, size);
  return &address_space[at];
}

void Heap::release(void* block) {
  const auto* p = static_cast<const uint8_t*>(block);
  if (p < address_space || p >= address_space + kAddressSpaceBytes) return;
  const auto start = static_cast<uint32_t>(p - address_space);
  const auto block_at =
      std::lower_bound(used_.begin(), used_.end(), start,
                       [](const std::pair<uint32_t, uint32_t>& b, uint32_t s) { return b.first < s; });
  if (block_at != used_.end() && block_at->first == start) used_.erase(block_at);
}

uint32_t Heap::bytes_in_use() const {
  uint32_t total = 0;
  for (const auto& [start, length] : used_) total += length;
  return total;
}

}  // namespace pc
