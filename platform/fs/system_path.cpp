#include "platform/fs/system_path.h"

#include "platform/fs/content_path.h"

namespace zarv::platform {

std::string ContentPathOf(const SystemPath& path) {
  return FromOsPath(path.Name());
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
