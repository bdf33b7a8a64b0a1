/*
 * Open first closes any earlier view, then on systems with mmap maps a non-empty regular file
 * read-only; otherwise it reads the whole file into copy_ through ReadFileBytes. Bytes points into
 * whichever one holds the data, so it stays valid only until the next Open or Close.
 */
#include "platform/fs/file_view.h"

#include "platform/fs/content_path.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define ZARV_HAVE_MMAP 1
#endif

namespace zarv::platform {

TFileView::~TFileView() {
  Close();
}

void TFileView::Close() {
#ifdef ZARV_HAVE_MMAP
  // Only a mapping is unmapped, with the length it was mapped with; copied bytes are freed by
  // clearing copy_.
  if (mapped_) ::munmap(const_cast<char*>(data_), size_);
#endif
  data_ = nullptr;
  size_ = 0;
  mapped_ = false;
  copy_.clear();
}

bool TFileView::Open(std::string_view contentPath, bool wholeFile) {
  Close();
#ifdef ZARV_HAVE_MMAP
  const std::string path = ResolveContentPath(contentPath);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (regular && info.st_size > 0) {
      int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
      if (wholeFile) flags |= MAP_POPULATE;
#endif
      void* address = ::mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, flags, fd, 0);
      if (address != MAP_FAILED) {
        ::close(fd);
        data_ = static_cast<const char*>(address);
        size_ = static_cast<size_t>(info.st_size);
        mapped_ = true;
        return true;
      }
    }
    ::close(fd);
    // A file that is not regular, or whose fstat failed, is refused; an empty or unmappable
    // regular file, or one that would not open, falls through to the read below.
    if (!regular) return false;
  }
#endif
  if (!ReadFileBytes(contentPath, copy_)) return false;
  data_ = copy_.data();
  size_ = copy_.size();
  return true;
}

}  // namespace zarv::platform
