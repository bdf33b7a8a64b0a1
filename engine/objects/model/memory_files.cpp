/*
 * Keeps a model's files in a map under a key that folds letter case and turns "/" into "\", so
 * reads, folder listings and mesh loads find a file whatever spelling the caller uses. Each entry
 * also stores the path as added, and listings report names in that spelling.
 */
#include "engine/objects/model/memory_files.h"

#include <algorithm>

#include "engine/meshformats/z3d_file.h"
#include "platform/fs/content_path.h"

namespace zarv::engine {

using namespace zarv::platform;

std::string TMemoryModelFiles::Key(std::string_view path) {
  std::string key = LowerCase1252(path);
  std::replace(key.begin(), key.end(), '/', '\\');
  return key;
}

void TMemoryModelFiles::Add(std::string_view path, std::string bytes) {
  // Adding a path that differs only in case or separator replaces the earlier entry, including its
  // stored spelling.
  files_[Key(path)] = {std::string(path), std::move(bytes)};
}

bool TMemoryModelFiles::ReadFile(std::string_view path, std::string& bytes) const {
  const auto found = files_.find(Key(path));
  if (found == files_.end()) return false;
  bytes = found->second.second;
  return true;
}

std::vector<std::string> TMemoryModelFiles::FindFiles(std::string_view folder,
                                                      std::string_view pattern) const {
  const std::string prefix = Key(IncludeTrailingBackslash(folder));
  std::vector<std::string> names;
  for (const auto& [key, entry] : files_) {
    // Only direct children count: the key must start with the folder prefix, be longer than it,
    // and hold no further backslash.
    if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) continue;
    if (key.find('\\', prefix.size()) != std::string::npos) continue;
    const std::string name = ExtractFileName(entry.first);
    if (MatchesWildcard(name, pattern)) names.push_back(name);
  }
  // Sorted by the added spelling, since the map orders by lower-cased key.
  std::sort(names.begin(), names.end());
  return names;
}

bool TMemoryModelFiles::LoadMesh(TRenderContext& context, TAnimSubMesh& mesh, std::string_view path,
                                 std::string_view textureFolder) const {
  std::string bytes;
  if (!ReadFile(path, bytes)) return false;
  TX2Z3D_Mesh source;
  if (!ReadZ3dBytes(bytes, source)) return false;
  return mesh.LoadFromZ3d(context, source, path, textureFolder);
}

}  // namespace zarv::engine
