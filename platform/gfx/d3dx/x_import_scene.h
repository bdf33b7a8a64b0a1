// What the .x importer hands back, flattened so that it can cross from the importing
// process: the helper program (platform/gfx/ximport) reads the file with Assimp and writes
// the scene to its standard output; the loader (d3dx_xfile_load.cpp) reads it back.
//
// The protocol: the file's bytes on the helper's standard input, "--tags" when the
// vertices carry source tags (x_decl_data.h); on its standard output "ZXF1" and the scene,
// or "ZXFE" and the error text. Both ends are this program's, so numbers keep the
// machine's own layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/device/d3d9_types.h"

namespace zarv::platform {

// Files beyond this size are refused before parsing.
inline constexpr size_t MaxXFileBytes = 256u << 20;
// The helper program, found next to the running program or in lib/zarv under the folder
// above it (an installed tree, where it lives beside the window libraries); the environment
// variable names another place (tests and tools run from elsewhere).
inline constexpr const char* XImportHelperName = "zarv_ximport";
inline constexpr const char* XImportHelperVariable = "ZARV_XIMPORT";
inline constexpr const char* XImportTagsSwitch = "--tags";

// Where the helper is looked for when the environment names none, in order.
std::vector<std::string> XImportHelperCandidates(const std::string& programFile);

struct MergedMaterial {
  D3DMATERIAL9 Material;
  std::string TextureFile;
};

// What the importer found, flattened so that it can cross from the importing process.
struct FlatMesh {
  uint32_t MaterialIndex = 0;
  uint8_t Parts = 0;                // PartNormals | PartTex0 | PartTex1
  std::vector<float> Vertices;      // per vertex: position, normal, tex0, tex1 (10 floats)
  std::vector<uint32_t> Triangles;  // three indices per face
  // Per vertex, the file vertex it was made from, when the import read tagged vertices
  // (x_decl_data.h); empty otherwise.
  std::vector<uint32_t> SourceVertices;
};
constexpr uint8_t PartNormals = 1;
constexpr uint8_t PartTex0 = 2;
constexpr uint8_t PartTex1 = 4;
constexpr size_t FloatsPerVertex = 10;

struct FlatScene {
  std::vector<MergedMaterial> Materials;
  std::vector<FlatMesh> Meshes;
};

// The scene as bytes ("ZXF1", counts followed by their arrays).
std::string SerializeScene(const FlatScene& scene);
// False when the bytes are not one whole serialized scene.
bool DeserializeScene(std::string_view bytes, FlatScene& scene);

}  // namespace zarv::platform
