#include "pc/heap.h"

#include "pc/memory.h"

namespace pc {

Heap::Heap(uint32_t base, uint32_t bytes, uint32_t fail_allocation_at)
    : base_((base + 15) & ~15u), end_(base + bytes), fail_at_(fail_allocation_at) {}

void* Heap::allocate(uint32_t bytes) {
  ++allocations_;
  if (allocations_ == fail_at_ || bytes == 0 || bytes > end_ - base_) return nullptr;
  const uint32_t size = (bytes + 15) & ~15u;
  uint32_t at = base_;
  for (const auto& [start, length] : used_) {
    if (start - at >= size) break;
    at = start + length;
  }
  if (at > end_ || end_ - at < size) return nullptr;
  used_.emplace(at, size);
  return &address_space[at];
}

void Heap::release(void* block) {
  const auto* p = static_cast<const uint8_t*>(block);
  if (p < address_space || p >= address_space + kAddressSpaceBytes) return;
  used_.erase(static_cast<uint32_t>(p - address_space));
}

uint32_t Heap::bytes_in_use() const {
  uint32_t total = 0;
  for (const auto& [start, length] : used_) total += length;
  return total;
}

}  // namespace pc
