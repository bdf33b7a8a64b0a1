#include "platform/memory/large_buffers.h"

#include <cstdint>

#if defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace zarv::platform {

namespace {

// Below this, a buffer spans too few huge pages to be worth a system call.
constexpr size_t HugePageAdviceMinimum = size_t{4} << 20;
constexpr uintptr_t SmallPage = 4096;

}  // namespace

void ConfigureAllocatorForBatch() {
#if defined(__GLIBC__)
  // Blocks below the threshold come from the heap, whose freed memory the next block
  // reuses without fresh faults; above it every block is mapped and unmapped anew.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_TOP_PAD, 64 << 20);
  // One arena: batch runs are one thread or a few short-lived ones.
  mallopt(M_ARENA_MAX, 2);
#endif
}

void AdviseHugePages(void* data, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (!data || bytes < HugePageAdviceMinimum) return;
  const auto begin = (reinterpret_cast<uintptr_t>(data) + SmallPage - 1) & ~(SmallPage - 1);
  const auto end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(SmallPage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace zarv::platform
