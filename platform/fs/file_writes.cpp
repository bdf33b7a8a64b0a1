// Writing content files: each write goes to a temporary file of its own in the target's
// folder and replaces the target only when all of it is on the disk; symbolic links are
// written through, replaced files keep their permissions, and the run's inputs are never
// written over.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs/content_path.h"

namespace zarv::platform {

namespace stdfs = std::filesystem;

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool WriteAllParts(int fd, const std::vector<std::string_view>& parts) {
  for (std::string_view part : parts) {
    if (!WriteAll(fd, part)) return false;
  }
  return true;
}

// The file a write to `path` lands in: a symbolic link is followed to the file it names
// (through any chain of links), so the link stays a link and the linked file gets the new
// bytes. A link that names nothing yet gives the name it points at.
std::string FollowLinks(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::error_code ec;
    const stdfs::path linked = stdfs::read_symlink(current, ec);
    if (ec) return current;
    current = linked.is_absolute() ? linked.string() : (stdfs::path(current).parent_path() / linked).string();
  }
  return current;  // a loop of links: the write fails on it and says so
}

// A temporary file of its own beside the target, created exclusively, so two runs writing
// the same output at once never share one. Created with the usual 0666 less the umask.
int CreateUniqueTemporary(const std::string& target, std::string& temporary) {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const unsigned number = seed ^ (counter.fetch_add(1) * 2654435761u);
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".zarv-%ld-%08x", static_cast<long>(::getpid()), number);
    temporary = target + suffix;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Writes the bytes and puts them on the disk before returning, so the rename that follows
// can never replace a good file with one whose contents were still in memory at a crash.
// An existing target's permission bits go over to the new file.
bool WriteDurably(int fd, const std::vector<std::string_view>& parts, const struct stat* oldFile) {
  bool ok = !oldFile || ::fchmod(fd, oldFile->st_mode & 07777) == 0;
  ok = ok && WriteAllParts(fd, parts) && ::fsync(fd) == 0;
  const int writeError = errno;
  ok = ::close(fd) == 0 && ok;
  if (!ok && errno == 0) errno = writeError;
  return ok;
}

// Best effort: the rename itself reaches the disk with its folder.
void SyncFolderOf(const std::string& path) {
  const stdfs::path folder = stdfs::path(path).parent_path();
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

thread_local int lastWriteError = 0;

bool FailWrite(int errorNumber) {
  lastWriteError = errorNumber != 0 ? errorNumber : EIO;
  return false;
}

// The files the current run reads, by device and inode, so any spelling of one (another
// letter case, a link, "./") is known as the same file.
struct FileIdentity {
  dev_t Device = 0;
  ino_t Inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

bool IdentityOf(const std::string& osPath, FileIdentity& identity) {
  struct stat info {};
  if (::stat(osPath.c_str(), &info) != 0) return false;
  identity = {info.st_dev, info.st_ino};
  return true;
}

std::mutex runInputsMutex;
std::vector<FileIdentity> runInputs;  // the union of every live TRunInputs

bool IsRunInputFile(const std::string& osPath) {
  FileIdentity identity;
  if (!IdentityOf(osPath, identity)) return false;
  std::lock_guard<std::mutex> lock(runInputsMutex);
  return std::find(runInputs.begin(), runInputs.end(), identity) != runInputs.end();
}

}  // namespace

TRunInputs::~TRunInputs() {
  std::lock_guard<std::mutex> lock(runInputsMutex);
  for (const auto& [device, inode] : added_) {
    const auto it = std::find(runInputs.begin(), runInputs.end(),
                              FileIdentity{static_cast<dev_t>(device), static_cast<ino_t>(inode)});
    if (it != runInputs.end()) runInputs.erase(it);
  }
}

void TRunInputs::Add(std::string_view contentPath) {
  FileIdentity identity;
  if (!IdentityOf(ResolveContentPath(contentPath), identity)) return;  // nothing there to lose
  std::lock_guard<std::mutex> lock(runInputsMutex);
  runInputs.push_back(identity);
  added_.emplace_back(identity.Device, identity.Inode);
}

bool IsRunInput(std::string_view contentPath) {
  return IsRunInputFile(ResolveContentPath(contentPath));
}

int LastWriteError() {
  return lastWriteError;
}

std::string WriteErrorText(int errorNumber) {
  if (errorNumber == WriteTargetIsInput) return "it is one of the files this run reads";
  if (errorNumber == 0) return "the write failed";
  return ErrorNumberText(errorNumber);
}

std::string ErrorNumberText(int errorNumber) {
  char buffer[256];
  // The GNU strerror_r returns its text (maybe a static one) instead of filling the buffer.
  return Utf8ToWin1252(::strerror_r(errorNumber, buffer, sizeof buffer));
}

bool WriteFileBytes(std::string_view contentPath, std::string_view bytes) {
  return WriteFileParts(contentPath, {bytes});
}

bool WriteFileParts(std::string_view contentPath, const std::vector<std::string_view>& parts) {
  lastWriteError = 0;
  const std::string target = FollowLinks(ResolveContentPath(contentPath));
  if (IsRunInputFile(target)) return FailWrite(WriteTargetIsInput);
  struct stat oldFile {};
  const bool hadFile = ::stat(target.c_str(), &oldFile) == 0 && S_ISREG(oldFile.st_mode);
  std::string temporary;
  const int fd = CreateUniqueTemporary(target, temporary);
  if (fd < 0) return FailWrite(errno);
  errno = 0;
  if (!WriteDurably(fd, parts, hadFile ? &oldFile : nullptr) ||
      ::rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return FailWrite(error);
  }
  SyncFolderOf(target);
  return true;
}

}  // namespace zarv::platform
