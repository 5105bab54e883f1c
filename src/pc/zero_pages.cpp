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

#ifdef __EMSCRIPTEN__
// WebAssembly memory is never handed back (madvise does nothing there, and
// says it succeeded), so zero_pages clears every byte. Its allocator, which
// has no fresh pages to tell apart, clears every block calloc gives byte by
// byte, touching all of it; but memory past the break has never been handed
// out (the allocator never lowers the break), and is still zero. A large
// block is taken from there instead, at no cost until written; it is never
// given back, which the browser build, one machine per module, never needs.
namespace {
constexpr size_t kFromBreakBytes = size_t{1} << 20;

uint8_t* zero_block(size_t size, bool* from_break) {
  if (size >= kFromBreakBytes) {
    const size_t rounded = (size + 15) & ~size_t{15};
    void* block = sbrk(static_cast<intptr_t>(rounded));
    if (block != reinterpret_cast<void*>(-1)) {
      *from_break = true;
      return static_cast<uint8_t*>(block);
    }
  }
  return static_cast<uint8_t*>(std::calloc(size, 1));
}
}  // namespace

void zero_pages(void* start, size_t bytes) { std::memset(start, 0, bytes); }
#else
namespace {
uint8_t* zero_block(size_t size, bool*) { return static_cast<uint8_t*>(std::calloc(size, 1)); }
}  // namespace

void zero_pages(void* start, size_t bytes) {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<uintptr_t>(start);
  const uintptr_t end = begin + bytes;
  const uintptr_t first_page = (begin + page - 1) & ~(page - 1);
  const uintptr_t last_page = end & ~(page - 1);
  if (first_page >= last_page ||
      madvise(reinterpret_cast<void*>(first_page), last_page - first_page, MADV_DONTNEED) != 0) {
    std::memset(start, 0, bytes);
    return;
  }
  std::memset(start, 0, first_page - begin);
  std::memset(reinterpret_cast<void*>(last_page), 0, end - last_page);
}
#endif

ZeroPageBuffer::ZeroPageBuffer(size_t size) : size_(size) {
  if (size == 0) return;
  // As operator new does: the new-handler, where one is installed, frees
  // memory or ends the run (the browser build's ends it).
  while ((bytes_ = zero_block(size, &from_break_)) == nullptr) {
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

ZeroPageBuffer::~ZeroPageBuffer() {
  if (!from_break_) std::free(bytes_);
}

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
    : bytes_(std::exchange(other.bytes_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      from_break_(std::exchange(other.from_break_, false)) {}

ZeroPageBuffer& ZeroPageBuffer::operator=(ZeroPageBuffer&& other) noexcept {
  std::swap(bytes_, other.bytes_);
  std::swap(size_, other.size_);
  std::swap(from_break_, other.from_break_);
  return *this;
}

const uint8_t& ZeroPageBuffer::at(size_t i) const {
  if (i >= size_) throw std::out_of_range("ZeroPageBuffer::at: " + std::to_string(i) + " >= " + std::to_string(size_));
  return bytes_[i];
}

}  // namespace pc
