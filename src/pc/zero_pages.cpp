/*
 * Clears memory by returning whole pages to the kernel, and wraps calloc blocks in an owning
 * buffer type. Copies of a buffer are deep, while moves pass the block on. A buffer of size 0
 * holds a null pointer and allocates nothing.
 */
#include "pc/zero_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace pc {

void zero_pages(void* start, size_t bytes) {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<uintptr_t>(start);
  const uintptr_t end = begin + bytes;
  // With 4096-byte pages, 5000 bytes from address 4000 give first_page 4096 and last_page 8192:
  // one page is dropped, and 96 bytes before it and 808 after it are written.
  const uintptr_t first_page = (begin + page - 1) & ~(page - 1);
  const uintptr_t last_page = end & ~(page - 1);
  // A range without a whole page, or a refused madvise, is cleared byte by byte instead.
  if (first_page >= last_page ||
      madvise(reinterpret_cast<void*>(first_page), last_page - first_page, MADV_DONTNEED) != 0) {
    std::memset(start, 0, bytes);
    return;
  }
  std::memset(start, 0, first_page - begin);
  std::memset(reinterpret_cast<void*>(last_page), 0, end - last_page);
}

ZeroPageBuffer::ZeroPageBuffer(size_t size) : size_(size) {
  if (size == 0) return;
  // As operator new does: the new-handler, where one is installed, frees
  // memory or ends the run (the browser build's ends it).
  while ((bytes_ = static_cast<uint8_t*>(std::calloc(size, 1))) == nullptr) {
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    // A handler that returns may have freed memory, so calloc is tried again.
    handler();
  }
}

ZeroPageBuffer::~ZeroPageBuffer() { std::free(bytes_); }

ZeroPageBuffer::ZeroPageBuffer(const ZeroPageBuffer& other) : ZeroPageBuffer(other.size_) {
  if (size_ != 0) std::memcpy(bytes_, other.bytes_, size_);
}

ZeroPageBuffer& ZeroPageBuffer::operator=(const ZeroPageBuffer& other) {
  // The copy is complete before anything is replaced, so a failed allocation leaves this buffer
  // unchanged.
  if (this != &other) *this = ZeroPageBuffer(other);
  return *this;
}

ZeroPageBuffer::ZeroPageBuffer(ZeroPageBuffer&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)), size_(std::exchange(other.size_, 0)) {}

ZeroPageBuffer& ZeroPageBuffer::operator=(ZeroPageBuffer&& other) noexcept {
  // The old block passes to `other`, whose destructor frees it.
  std::swap(bytes_, other.bytes_);
  std::swap(size_, other.size_);
  return *this;
}

const uint8_t& ZeroPageBuffer::at(size_t i) const {
  if (i >= size_) throw std::out_of_range("ZeroPageBuffer::at: " + std::to_string(i) + " >= " + std::to_string(size_));
  return bytes_[i];
}

}  // namespace pc
