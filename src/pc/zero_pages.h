// Memory that reads as zero without being touched. Fresh anonymous pages are
// zero until written, so a large buffer that is mostly never written (the
// address space, video memory) costs no page faults for the part that stays
// unwritten, as long as nothing clears it byte by byte first.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

namespace pc {

// Sets `bytes` bytes at `start` to zero. The whole pages inside the range go
// back to the kernel (they read as zero again and are not touched); only the
// ends outside whole pages are written. For private anonymous memory only:
// the address space (page-aligned, in .bss) or a block of ZeroPageAllocator.
void zero_pages(void* start, size_t bytes);

// A std::vector allocator that takes its block from calloc, whose large
// blocks come straight from fresh pages, and leaves the elements that a
// vector would value-initialise as calloc made them (zero), so that
// std::vector<uint8_t, ZeroPageAllocator<uint8_t>>(n) touches none of them.
template <class T>
struct ZeroPageAllocator {
  using value_type = T;
  ZeroPageAllocator() = default;
  template <class U>
  ZeroPageAllocator(const ZeroPageAllocator<U>&) {}

  T* allocate(size_t n) {
    void* block = std::calloc(n, sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t) { std::free(block); }
  // Value-initialisation is calloc's zero already.
  template <class U>
  void construct(U*) noexcept {}
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const ZeroPageAllocator<U>&) const {
    return true;
  }
};

}  // namespace pc
