// The far heap: a bounded arena in conventional memory, so that "out of
// memory" and "no read buffer" are real outcomes. First fit; the block list
// is kept outside the arena, so nothing the program writes can break it.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace pc {

class Heap {
 public:
  // The arena: `bytes` bytes of the address space from linear address `base`.
  Heap(uint32_t base, uint32_t bytes, uint32_t fail_allocation_at);

  // A block of `bytes` (paragraph aligned), or null. The n-th call is refused
  // when the machine was configured to refuse it.
  void* allocate(uint32_t bytes);
  // Releases a block that allocate() returned; anything else is ignored.
  void release(void* block);

  uint32_t allocations() const { return allocations_; }
  uint32_t bytes_in_use() const;
  uint32_t blocks_in_use() const { return static_cast<uint32_t>(used_.size()); }

 private:
  uint32_t base_, end_;
  uint32_t fail_at_;
  uint32_t allocations_ = 0;
  // (linear start, size) of every block, by start: a program holds a handful
  // at a time, so a vector beats a tree node per allocation.
  std::vector<std::pair<uint32_t, uint32_t>> used_;
};

}  // namespace pc
