// A whole file's bytes, read-only, without copying them where the system can map the
// file into memory (large images are read this way).
#pragma once

#include <string>
#include <string_view>

namespace zarv::platform {

class TFileView {
 public:
  TFileView() = default;
  ~TFileView();
  TFileView(const TFileView&) = delete;
  TFileView& operator=(const TFileView&) = delete;

  // False when the content path names no readable regular file. `wholeFile` maps every
  // page at once (for callers that read it all); without it pages come in as touched.
  bool Open(std::string_view contentPath, bool wholeFile = true);
  void Close();
  std::string_view Bytes() const { return {data_, size_}; }

 private:
  const char* data_ = nullptr;
  size_t size_ = 0;
  bool mapped_ = false;
  std::string copy_;  // used where mapping is not possible (empty files, other systems)
};

}  // namespace zarv::platform
