#include "platform/fs/content_folders.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include <sys/stat.h>

#include "platform/fs/content_path.h"

namespace zarv::platform {

namespace stdfs = std::filesystem;

namespace {

bool Exists(const stdfs::path& p) {
  std::error_code ec;
  return stdfs::exists(p, ec);
}

// A folder's entries by their case-folded names, each mapped to the smallest real name
// that folds to it (so the choice does not depend on directory order).
struct FolderListing {
  struct timespec Modified {};
  bool Trusted = false;
  std::unordered_map<std::string, std::string> ByFoldedName;
};

// Listings of the folders searched so far. A listing stays valid while the folder's
// modification time is unchanged. File systems stamp changes with a coarse clock, so a
// second change within the same tick can leave the time as it was: a listing taken less
// than a tenth of a second after the folder's last change is not trusted, and the folder
// is listed again on the next search. Listings are kept by the folder's identity on the
// disk, never by its name: a relative name means another folder after the working folder
// changed, and two folders can carry the same modification time (a copied tree).
}  // namespace

class FolderListingCache {
 public:
  std::string Find(const stdfs::path& folder, const std::string& name) {
    const std::string path = folder.empty() ? std::string(".") : folder.string();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return {};
    const std::string key = std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    const std::string folded = LowerCase1252(FromOsPath(name));
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = listings_.find(key);
    if (it == listings_.end() || !it->second.Trusted || !SameTime(it->second.Modified, info.st_mtim)) {
      if (listings_.size() > kMaxFolders) listings_.clear();
      it = listings_.insert_or_assign(key, List(path, info.st_mtim)).first;
    }
    const auto found = it->second.ByFoldedName.find(folded);
    return found == it->second.ByFoldedName.end() ? std::string() : found->second;
  }

 private:
  static constexpr size_t kMaxFolders = 4096;

  static bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  }
  static bool ChangedJustBefore(const struct timespec& modified, const struct timespec& now) {
    const double age =
        static_cast<double>(now.tv_sec - modified.tv_sec) + (now.tv_nsec - modified.tv_nsec) * 1e-9;
    return age < 0.1;
  }

  static FolderListing List(const std::string& folder, const struct timespec& modified) {
    FolderListing listing;
    listing.Modified = modified;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    listing.Trusted = !ChangedJustBefore(modified, now);
    std::error_code ec;
    for (const auto& entry : stdfs::directory_iterator(folder, ec)) {
      std::string entryName = entry.path().filename().string();
      auto [slot, inserted] =
          listing.ByFoldedName.try_emplace(LowerCase1252(FromOsPath(entryName)), entryName);
      if (!inserted && entryName < slot->second) slot->second = std::move(entryName);
    }
    return listing;
  }

  std::mutex mutex_;
  std::unordered_map<std::string, FolderListing> listings_;
};

bool IsAbsoluteContentPath(std::string_view contentPath) {
  return !contentPath.empty() && IsPathSeparator(contentPath.front());
}

TContentFolders::TContentFolders() : listings_(std::make_unique<FolderListingCache>()) {}

TContentFolders::TContentFolders(std::string mainFolder)
    : MainFolder(std::move(mainFolder)), listings_(std::make_unique<FolderListingCache>()) {}

TContentFolders::~TContentFolders() = default;

std::string TContentFolders::InMainFolder(std::string_view contentPath) const {
  if (MainFolder.empty() || contentPath.empty() || IsAbsoluteContentPath(contentPath))
    return std::string(contentPath);
  return IncludeTrailingBackslash(MainFolder) + std::string(contentPath);
}

std::string TContentFolders::Resolve(std::string_view contentPath) const {
  const std::string asWritten = ToOsPath(InMainFolder(contentPath));
  if (asWritten.empty() || Exists(asWritten)) return asWritten;

  const bool absolute = asWritten.front() == '/';
  stdfs::path resolved = absolute ? stdfs::path("/") : stdfs::path();
  bool searching = true;  // once a component matches nothing, the rest cannot exist either
  size_t start = absolute ? 1 : 0;
  while (start <= asWritten.size()) {
    size_t end = asWritten.find('/', start);
    if (end == std::string::npos) end = asWritten.size();
    const std::string component = asWritten.substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;
    if (component == "." || component == ".." || !searching) {
      resolved /= component;
      continue;
    }
    stdfs::path candidate = resolved / component;
    if (!Exists(candidate)) {
      const std::string match = listings_->Find(resolved, component);
      if (match.empty()) {
        searching = false;
      } else {
        candidate = resolved / match;
      }
    }
    resolved = candidate;
  }
  std::string result = resolved.string();
  if (asWritten.back() == '/' && (result.empty() || result.back() != '/')) result += '/';
  return result;
}

bool TContentFolders::FileExists(std::string_view contentPath) const {
  std::error_code ec;
  return stdfs::is_regular_file(Resolve(contentPath), ec);
}

bool TContentFolders::DirectoryExists(std::string_view contentPath) const {
  std::error_code ec;
  return stdfs::is_directory(Resolve(contentPath), ec);
}

std::vector<std::string> TContentFolders::FindFiles(std::string_view folder, std::string_view pattern) const {
  std::vector<std::string> names;
  std::error_code ec;
  const std::string osFolder = Resolve(folder);
  stdfs::directory_iterator it(osFolder.empty() ? "." : osFolder, ec);
  if (ec) return names;
  for (const auto& entry : it) {
    if (!entry.is_regular_file(ec)) continue;
    std::string name = FromOsPath(entry.path().filename().string());
    if (MatchesWildcard(name, pattern)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool TContentFolders::ReadFileBytes(std::string_view contentPath, std::string& bytes) const {
  // Only regular files: a folder opens as a stream on some systems and reports a size
  // that would be taken for the length of its contents.
  const std::string path = Resolve(contentPath);
  std::error_code ec;
  if (!stdfs::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  in.seekg(0, std::ios::beg);
  bytes.resize(static_cast<size_t>(size));
  if (size > 0) in.read(bytes.data(), size);
  return in.gcount() == size;
}

bool TContentFolders::ReadTextLines(std::string_view contentPath, std::vector<std::string>& lines) const {
  std::string bytes;
  if (!ReadFileBytes(contentPath, bytes)) return false;
  lines = SplitLines(bytes);
  return true;
}

}  // namespace zarv::platform
