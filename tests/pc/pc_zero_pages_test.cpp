// Memory cleared without touching its untouched pages: the bytes read as
// zero afterwards, and nothing outside the range changes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "pc/adapter.h"
#include "pc/memory.h"
#include "pc/zero_pages.h"
#include "support/pc_dos_test_host.h"

namespace {

TEST(ZeroPages, ClearsTheRangeAndNothingBeside) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Ranges with ragged ends, whole pages, less than one page, across one.
  const struct {
    size_t offset, bytes;
  } cases[] = {{1, 4 * page - 2}, {0, 3 * page}, {page + 7, 100}, {page - 5, 10}, {3, 0}};
  for (const auto& c : cases) {
    pc::ZeroPageBuffer block(6 * page);
    // Page-aligned in the block, whatever calloc gave.
    uint8_t* base = block.data() + ((page - reinterpret_cast<uintptr_t>(block.data()) % page) % page);
    for (size_t i = 0; i < 5 * page; ++i) base[i] = static_cast<uint8_t>(i % 251 + 1);
    pc::zero_pages(base + c.offset, c.bytes);
    for (size_t i = 0; i < 5 * page; ++i) {
      const bool inside = i >= c.offset && i < c.offset + c.bytes;
      ASSERT_EQ(base[i], inside ? 0 : static_cast<uint8_t>(i % 251 + 1)) << "byte " << i << " of case " << c.offset;
    }
  }
}

TEST(ZeroPages, ABufferStartsAllZeroAndKeepsWhatIsWritten) {
  for (size_t n : {size_t{1}, size_t{4096}, size_t{5u << 20}}) {
    pc::ZeroPageBuffer buffer(n);
    ASSERT_EQ(buffer.size(), n);
    for (size_t i = 0; i < n; i += 997) ASSERT_EQ(buffer[i], 0) << n;
    EXPECT_EQ(buffer.at(n - 1), 0);
    EXPECT_THROW(buffer.at(n), std::out_of_range);
    buffer[n / 2] = 7;
    const pc::ZeroPageBuffer copy = buffer;
    pc::ZeroPageBuffer moved = std::move(buffer);
    EXPECT_EQ(copy.at(n / 2), 7);
    EXPECT_EQ(moved.at(n / 2), 7);
    EXPECT_EQ(buffer.size(), 0u) << "the moved-from buffer is empty";
  }
}

TEST(ZeroPages, ANewMachineFindsTheWholeAddressSpaceZeroButTheRom) {
  dostest::Folder f;
  const uint32_t spots[] = {0,       1,       0xFFF,   0x1000,   0x9FFFF,
                            0xC0000, 0xC8000, 0xFFFFF, 0x100000, pc::kAddressSpaceBytes - 1};
  for (int round = 0; round < 3; ++round) {
    dostest::TestHost host;
    pc::Machine machine(dostest::config_in(f), host);
    for (uint32_t at : spots) {
      // The ROM's first bytes are its signature; the rest below 1 MiB past
      // the mode list is zero.
      if (at == 0xC0000) {
        EXPECT_EQ(pc::address_space[at], 0x55) << round;
      } else {
        EXPECT_EQ(pc::address_space[at], 0) << std::hex << at << " in round " << round;
      }
    }
    for (uint32_t at : spots) pc::address_space[at] = 0xA5;
    EXPECT_EQ(machine.adapter().video_memory().at(machine.adapter().video_memory_bytes() - 1), 0);
  }
}

}  // namespace
