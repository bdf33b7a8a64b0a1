// Texture and material changes: a numeric model variable picks which texture replaces a
// mesh texture, or which material item a mesh material shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/curves.h"
#include "engine/render/material_manager.h"

namespace zarv::engine {

class TTexChangeMaster {
 public:
  explicit TTexChangeMaster(int32_t var) : Var(var) {}

  std::string TextureName;        // the mesh texture to replace, as the mesh file names it
  std::vector<int32_t> Textures;  // one texture index per variable value 0, 1, 2, ...
  int32_t Var = -1;               // numeric variable index
};

class TChangeTex {
 public:
  TChangeTex(const TTexChangeMaster* master, const TVarList* vars) : Master(master), Vars(vars) {}

  int32_t CurrentTexture = -1;
  const TTexChangeMaster* Master = nullptr;  // not owned
  int32_t LastValue = -2;                    // no value yet: the first update always applies
  const TVarList* Vars = nullptr;            // the owner's numeric variables

  // Follows the master's variable: the texture for its value truncated toward zero, -1 when
  // the value has no texture.
  void Update();
};

class TMatlChangeMaster {
 public:
  explicit TMatlChangeMaster(int32_t var) : Var(var) {}

  std::string TextureName;
  int32_t MeshIndex = 0;
  int32_t MaterialIndex = 0;
  std::vector<TMaterialProp> Items;
  int32_t Var = -1;
};

class TChangeMatl {
 public:
  TChangeMatl(const TMatlChangeMaster* master, const TVarList* vars) : Master(master), Vars(vars) {}

  const TMatlChangeMaster* Master = nullptr;  // not owned
  const TVarList* Vars = nullptr;
};

}  // namespace zarv::engine
