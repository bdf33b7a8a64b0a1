// Paths the user gives (command line, file dialogs, drops, remembered folders) are the
// system's own names: UTF-8, '/' the only separator, and a backslash an ordinary character
// of a name. Content paths (content_path.h) are another kind: Windows-1252 text with '\'
// separators, read from content files. SystemPath keeps the first kind apart, so a name
// the user typed never passes for a content path by accident; it becomes one only through
// ContentPathOf, which keeps it naming exactly the same file.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarv::platform {

class SystemPath {
 public:
  SystemPath() = default;
  explicit SystemPath(std::string name) : name_(std::move(name)) {}
  // The name as the system spells it: for the file system and for messages.
  const std::string& Name() const { return name_; }
  bool Empty() const { return name_.empty(); }
  bool operator==(const SystemPath&) const = default;

 private:
  std::string name_;
};

// The content path naming the same file, for the engine (which resolves names relative to
// a file's folder): the system's separators stay, and a backslash of a name, like any
// character without a Windows-1252 byte, is escaped, so it is never taken as a separator.
std::string ContentPathOf(const SystemPath& path);
// The same made absolute first (a relative name means the working folder of now), for a
// name handed to content lookups, where a relative name would mean the main folder.
std::string AbsoluteContentPathOf(const SystemPath& path);
// The system's name of a content path, for messages, dialogs and settings.
SystemPath SystemPathOf(std::string_view contentPath);
// Each argument as the user gave it.
std::vector<SystemPath> SystemPaths(const std::vector<std::string>& arguments);

}  // namespace zarv::platform
