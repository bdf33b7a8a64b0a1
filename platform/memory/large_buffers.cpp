#include "platform/memory/large_buffers.h"

#include <cstdint>

#if defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace zarv::platform {

namespace {

// Below this, a buffer spans too few huge pages to be worth a system call.
constexpr size_t HugePageAdviceMinimum = size_t{4} << 20;
constexpr uintptr_t SmallPage = 4096;

#if defined(__GLIBC__)
// Grows the heap now by the top pad and asks for huge pages in all of it, so the first
// tens of megabytes a batch run allocates fault in 2 MiB at a time. Later growth of the
// heap gets ordinary pages.
void AdviseHugePagesForHeapStart() {
  static bool advised = false;
  if (advised) return;
  advised = true;
  void* block = std::malloc(size_t{1} << 20);
  if (!block) return;
  void* end = sbrk(0);
  if (end != reinterpret_cast<void*>(-1) && end > block) {
    AdviseHugePages(block, static_cast<size_t>(static_cast<char*>(end) - static_cast<char*>(block)));
  }
  std::free(block);
}
#endif

}  // namespace

void ConfigureAllocatorForBatch() {
#if defined(__GLIBC__)
  // Blocks below the threshold come from the heap, whose freed memory the next block
  // reuses without fresh faults; above it every block is mapped and unmapped anew.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_TOP_PAD, 64 << 20);
  // Few arenas: batch runs are one thread or a few short-lived ones.
  mallopt(M_ARENA_MAX, 2);
  AdviseHugePagesForHeapStart();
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
