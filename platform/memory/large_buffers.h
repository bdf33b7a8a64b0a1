// Fresh memory for big buffers (images of tens of megabytes, whole meshes) costs a page
// fault per 4 KiB page the first time it is written; in a short batch run those faults
// are most of the system time. Two remedies live here:
// - ConfigureAllocatorForBatch(), for programs to call first thing in a batch run: the
//   C library keeps freed memory for the next buffer instead of handing it back and
//   faulting it in again, and grows its heap in big steps;
// - ReserveUntouched(), for code that fills a big vector completely: capacity without
//   writing a byte (no zero-fill of memory that is overwritten next), with the kernel
//   asked for huge pages, so filling it faults once per 2 MiB instead of per 4 KiB.
#pragma once

#include <cstddef>
#include <vector>

namespace zarv::platform {

// Allocator settings for a process that reads, converts and writes files and ends:
// no returning of freed memory to the system, big blocks from the heap where glibc
// allows it. Harmless to call more than once; does nothing where unsupported.
void ConfigureAllocatorForBatch();

// Asks for huge pages in the whole 4 KiB pages of [data, data + bytes), before they are
// first written. Small ranges and systems without the feature are left alone.
void AdviseHugePages(void* data, size_t bytes);

// Empties values and gives it room for count elements without writing any of them;
// fill it with insert/push_back/assign, which then never reallocate.
template <typename T>
void ReserveUntouched(std::vector<T>& values, size_t count) {
  values.clear();
  if (values.capacity() < count) {
    std::vector<T>().swap(values);
    values.reserve(count);
    AdviseHugePages(values.data(), count * sizeof(T));
  }
}

}  // namespace zarv::platform
