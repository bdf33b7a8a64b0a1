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
constexpr uintptr_t HugePage = uintptr_t{2} << 20;
constexpr uintptr_t ChunkHeader = 2 * sizeof(size_t);
void* HeapHeadKeptForTheRun = nullptr;

// Where the next block taken from the heap's free top begins: the top ends at the break.
uintptr_t HeapTopBlockAddress() {
  const auto end = reinterpret_cast<uintptr_t>(sbrk(0));
  return end - mallinfo2().keepcost + ChunkHeader;
}

// Huge pages only fill whole aligned 2 MiB, and not where a 4 KiB page of the same 2 MiB
// was touched before. So the heap's head up to the next boundary is taken by one block,
// kept for the run and never written past its header (it costs no memory); taking it
// grows the heap by the top pad, and everything after the boundary is asked for huge
// pages: the first tens of megabytes a batch run allocates fault in 2 MiB at a time.
// (Nothing is probed by allocating, which would write a header further on.) Later
// growth of the heap gets ordinary pages.
void AdviseHugePagesForHeapStart() {
  static bool advised = false;
  if (advised) return;
  advised = true;
  const uintptr_t top = HeapTopBlockAddress();
  uintptr_t boundary = (top + ChunkHeader + HugePage - 1) & ~(HugePage - 1);
  if (boundary - top < 4 * ChunkHeader) boundary += HugePage;  // no block is that small
  HeapHeadKeptForTheRun = std::malloc(boundary - ChunkHeader - top);
  if (!HeapHeadKeptForTheRun) return;
  const auto end = reinterpret_cast<uintptr_t>(sbrk(0));
  if (end > boundary) AdviseHugePages(reinterpret_cast<void*>(boundary), end - boundary);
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
