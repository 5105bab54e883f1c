// Memory that reads as zero without being touched. Fresh anonymous pages are
// zero until written, so a large buffer that is mostly never written (the
// address space, video memory) costs no page faults for the part that stays
// unwritten, as long as nothing clears it byte by byte first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

// Sets `bytes` bytes at `start` to zero. The whole pages inside the range go
// back to the kernel (they read as zero again and are not touched); only the
// ends outside whole pages are written. For private anonymous memory only:
// the address space (page-aligned, in .bss) or a ZeroPageBuffer.
void zero_pages(void* start, size_t bytes);

// A fixed number of bytes, all zero at first, from calloc: a large block
// comes straight from fresh pages, which nothing touches until written (in
// the browser build, from memory never handed out).
class ZeroPageBuffer {
 public:
  explicit ZeroPageBuffer(size_t size = 0);
  ~ZeroPageBuffer();
  ZeroPageBuffer(const ZeroPageBuffer& other);
  ZeroPageBuffer& operator=(const ZeroPageBuffer& other);
  ZeroPageBuffer(ZeroPageBuffer&& other) noexcept;
  ZeroPageBuffer& operator=(ZeroPageBuffer&& other) noexcept;

  size_t size() const { return size_; }
  uint8_t* data() { return bytes_; }
  const uint8_t* data() const { return bytes_; }
  uint8_t* begin() { return bytes_; }
  uint8_t* end() { return bytes_ + size_; }
  const uint8_t* begin() const { return bytes_; }
  const uint8_t* end() const { return bytes_ + size_; }
  uint8_t& operator[](size_t i) { return bytes_[i]; }
  const uint8_t& operator[](size_t i) const { return bytes_[i]; }
  // Throws std::out_of_range past the end, as std::vector::at does.
  const uint8_t& at(size_t i) const;

 private:
  uint8_t* bytes_ = nullptr;
  size_t size_ = 0;
  bool from_break_ = false;  // the browser build's large blocks, see zero_pages.cpp
};

}  // namespace pc
