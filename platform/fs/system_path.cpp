/*
 * Converts between names the user gives and content paths, handing the encoding to content_path's
 * FromOsPath, ToContentPath and ToOsPath; the absolute form resolves against the working folder at
 * call time.
 */
#include "platform/fs/system_path.h"

#include "platform/fs/content_path.h"

#include <filesystem>

namespace zarv::platform {

std::string ContentPathOf(const SystemPath& path) {
  return FromOsPath(path.Name());
}

std::string AbsoluteContentPathOf(const SystemPath& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path.Name(), ec);
  // If the working folder can't be read, ec is set and the name stays as given; otherwise "." and
  // ".." drop out, so "./a/../b.x" in /w becomes /w/b.x.
  return ToContentPath(ec ? path.Name() : absolute.lexically_normal().string());
}

SystemPath SystemPathOf(std::string_view contentPath) {
  return SystemPath(ToOsPath(contentPath));
}

std::vector<SystemPath> SystemPaths(const std::vector<std::string>& arguments) {
  std::vector<SystemPath> paths;
  paths.reserve(arguments.size());
  for (const std::string& argument : arguments) paths.emplace_back(argument);
  return paths;
}

}  // namespace zarv::platform
