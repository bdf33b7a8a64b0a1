/*
 * Tests for the large-buffer helpers. ReserveUntouched should empty a vector and leave room for a
 * requested count, so later push_backs do not move the data, and it should keep a block that is
 * already big enough. The allocator settings and huge-page advice should leave memory usable, even
 * when called twice or given a null or unaligned range.
 */
#include "platform/memory/large_buffers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <numeric>

namespace zarv::platform {

namespace {

TEST(LargeBuffersTest, ReserveUntouchedGivesRoomThatFillsWithoutMoving) {
  // The counts 0, 10 and 3 << 20 (3,145,728) cover no room, a little room and several megabytes.
  for (size_t count : {size_t{0}, size_t{10}, size_t{3} << 20}) {
    SCOPED_TRACE(count);
    std::vector<uint32_t> values = {1, 2, 3};
    ReserveUntouched(values, count);
    EXPECT_TRUE(values.empty());
    ASSERT_GE(values.capacity(), count);
    const uint32_t* before = values.data();
    for (size_t i = 0; i < count; ++i) values.push_back(static_cast<uint32_t>(i));
    // With count 0 nothing is pushed and data() can be anything, so the address is only compared
    // when elements were written.
    if (count > 0) {
      EXPECT_EQ(values.data(), before);
    }
    // The sum of 0..count-1 is count*(count-1)/2, for example 45 for count 10. For count 0 the
    // wrapped count-1 is multiplied by 0, giving 0.
    EXPECT_EQ(std::accumulate(values.begin(), values.end(), uint64_t{0}), uint64_t{count} * (count - 1) / 2);
  }
}

TEST(LargeBuffersTest, ReserveUntouchedKeepsABigEnoughBuffer) {
  std::vector<uint32_t> values(1000, 7);
  const uint32_t* before = values.data();
  // A request of 500 is below the capacity of at least 1000 that is already there, so the same
  // block must stay.
  ReserveUntouched(values, 500);
  EXPECT_TRUE(values.empty());
  EXPECT_EQ(values.data(), before);
}

TEST(LargeBuffersTest, AllocatorSettingsAndAdviceLeaveMemoryUsable) {
  ConfigureAllocatorForBatch();
  ConfigureAllocatorForBatch();
#if defined(__GLIBC__) && defined(__x86_64__)
  // The run's next big block starts on a huge-page boundary, not in the heap's head.
  void* next = std::malloc(size_t{1} << 20);
  // The pointer may sit a small allocator header past the 2 MiB boundary, so any offset below one
  // 4096-byte page passes.
  EXPECT_LT(reinterpret_cast<uintptr_t>(next) % (uintptr_t{2} << 20), uintptr_t{4096});
  std::free(next);
#endif
  // A null start with a 1 GiB length must be accepted without touching memory.
  AdviseHugePages(nullptr, 1 << 30);
  std::vector<uint8_t> big(size_t{16} << 20, 1);
  // Starting one byte in gives an unaligned start and an odd length. The sum afterwards proves
  // that all 16 MiB of ones are still intact.
  AdviseHugePages(big.data() + 1, big.size() - 1);
  EXPECT_EQ(std::accumulate(big.begin(), big.end(), size_t{0}), big.size());
}

}  // namespace

}  // namespace zarv::platform
