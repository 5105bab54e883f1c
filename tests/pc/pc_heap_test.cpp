// The far heap: first fit in a bounded arena, paragraph-aligned blocks, the
// n-th allocation refused on request, and nothing outside the arena.
#include <gtest/gtest.h>

#include "pc/heap.h"
#include "pc/memory.h"

namespace {

using pc::Heap;

// Checks the addresses, counters and refusals of a heap laid over a stretch of pc::address_space.
// Each test builds its own heap, so no blocks or counts carry over. The third constructor argument
// picks the allocation to refuse, and 0 refuses none.
constexpr uint32_t kBase = 0x10000;

uint32_t linear(const void* p) { return static_cast<uint32_t>(static_cast<const uint8_t*>(p) - pc::address_space); }

TEST(Heap, FirstFitReusesTheFirstHoleThatIsLargeEnough) {
  Heap heap(kBase, 4096, 0);
  void* a = heap.allocate(100);  // 112 bytes with rounding
  void* b = heap.allocate(100);
  void* c = heap.allocate(100);
  EXPECT_EQ(linear(a), kBase);
  EXPECT_EQ(linear(b), kBase + 112);
  EXPECT_EQ(linear(c), kBase + 224);
  heap.release(a);
  heap.release(c);
  // The hole at a holds 112 bytes and 200 rounds up to 208, so the search passes b and lands where
  // c was.
  EXPECT_EQ(heap.allocate(200), &pc::address_space[kBase + 224]) << "the first hole is too small";
  EXPECT_EQ(heap.allocate(50), a);
  EXPECT_EQ(heap.blocks_in_use(), 3u);
  EXPECT_EQ(heap.bytes_in_use(), 112u + 208u + 64u);  // b, the 200 and the 50, rounded to paragraphs
}

TEST(Heap, TheArenaIsBounded) {
  Heap heap(kBase, 1024, 0);
  void* all = heap.allocate(1024);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(heap.allocate(1), nullptr);
  heap.release(all);
  EXPECT_NE(heap.allocate(1024), nullptr);
  // In 32 bits, 0xFFFFFFF8 + 15 wraps to 7, which rounds down to 0 and would look like a tiny
  // request.
  EXPECT_EQ(heap.allocate(0xFFFFFFF8u), nullptr) << "a size that would wrap when rounded";
  EXPECT_EQ(heap.allocate(0), nullptr);
  EXPECT_EQ(heap.blocks_in_use(), 1u);
}

TEST(Heap, TheNthAllocationIsRefused) {
  Heap heap(kBase, 4096, 3);
  EXPECT_NE(heap.allocate(16), nullptr);
  EXPECT_NE(heap.allocate(16), nullptr);
  EXPECT_EQ(heap.allocate(16), nullptr);
  EXPECT_NE(heap.allocate(16), nullptr);
  // The refused third request counts too, and the fourth shows that the refusal happens once.
  EXPECT_EQ(heap.allocations(), 4u);
}

TEST(Heap, ReleasingAnythingElseChangesNothing) {
  Heap heap(kBase, 4096, 0);
  uint8_t* a = static_cast<uint8_t*>(heap.allocate(64));
  int outside = 0;
  heap.release(&outside);
  heap.release(nullptr);
  heap.release(a + 16);
  EXPECT_EQ(heap.blocks_in_use(), 1u);
  heap.release(a);
  heap.release(a);
  EXPECT_EQ(heap.blocks_in_use(), 0u);
}

TEST(Heap, BlocksStartOnAParagraph) {
  // The base is 3 bytes past a paragraph, so the heap has to round up its own start as well as the
  // sizes.
  Heap heap(kBase + 3, 4096, 0);
  for (uint32_t size : {1u, 15u, 17u, 33u}) {
    void* p = heap.allocate(size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(linear(p) % 16, 0u);
    EXPECT_EQ(FP_OFF(p), 0u);
  }
}

}  // namespace
