// Files of a model held in memory: the from-memory side of the loader for tests, fuzzing
// and benchmarks. Paths compare like content paths (either separator, any letter case).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/objects/model/compl_obj.h"

namespace zarv::engine {

class TMemoryModelFiles : public TModelFileSource {
 public:
  void Add(std::string_view path, std::string bytes);

  bool ReadFile(std::string_view path, std::string& bytes) const override;
  std::vector<std::string> FindFiles(std::string_view folder, std::string_view pattern) const override;
  // Meshes are z3d bytes.
  bool LoadMesh(TRenderContext& context, TAnimSubMesh& mesh, std::string_view path,
                std::string_view textureFolder) const override;

 private:
  static std::string Key(std::string_view path);
  // Key -> (path as added, bytes).
  std::map<std::string, std::pair<std::string, std::string>> files_;
};

}  // namespace zarv::engine
