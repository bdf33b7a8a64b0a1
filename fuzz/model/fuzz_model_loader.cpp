// Loads a model configuration from arbitrary bytes. The input is cut at lines "=====" into
// the model file, a texture-change file "changes.txt" and item files "ctc\\<n>.cti"; the
// meshes "a.z3d" (three materials, two of them with the same texture, and two bones) and
// "b.z3d" are always there. After the load, every index the records hold must be usable.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/meshformats/z3d_file.h"
#include "engine/objects/model/compl_obj.h"
#include "engine/objects/model/memory_files.h"
#include "engine/render/d3d_init.h"
#include "engine/render/render_context.h"

namespace zarv::engine {
using namespace zarv::platform;

namespace {

constexpr const char* Base = "Obj\\";

std::string MeshBytes(bool withBones) {
  TX2Z3D_Mesh mesh;
  mesh.Vertices.resize(4);
  mesh.Vertices[1].Position = Vector3f{1, 0, 0};
  mesh.Vertices[2].Position = Vector3f{0, 1, 0};
  mesh.Vertices[3].Position = Vector3f{0, 0, 1};
  mesh.Triangles.resize(3);
  for (int t = 0; t < 3; ++t) {
    mesh.Triangles[t].Indices[0] = 0;
    mesh.Triangles[t].Indices[1] = 1 + t % 3;
    mesh.Triangles[t].Indices[2] = 1 + (t + 1) % 3;
    mesh.Triangles[t].MaterialIndex = t;
  }
  mesh.Materials.resize(3);
  mesh.Materials[0].TextureFileName = "a.bmp";
  mesh.Materials[1].TextureFileName = "a.bmp";
  mesh.Materials[2].TextureFileName = "b.bmp";
  D3DXMatrixTranslation(&mesh.Transform, 1, 2, 3);
  if (withBones) {
    for (const char* name : {"bone", "other"}) {
      TX2Z3D_Weights bone;
      bone.BoneName = name;
      bone.VertexIndices = {0, 1};
      bone.Weights = {0.5f, 1};
      mesh.Bones.push_back(bone);
    }
  }
  TResult<std::string> bytes = WriteZ3dBytes(mesh, false);
  return bytes ? std::move(bytes.Value()) : std::string();
}

// One device for every input; each input gets a render context of its own on it.
IDirect3DDevice9* EnsureEnvironment() {
  static IDirect3DDevice9* device = CreateDeviceWithoutWindow(16, 16);
  return device;
}

std::vector<std::string> SplitParts(const std::string& input) {
  std::vector<std::string> parts(1);
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    const bool last = end == std::string::npos;
    if (last) end = input.size();
    std::string line = input.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "=====") {
      parts.emplace_back();
    } else {
      parts.back() += input.substr(start, end - start + (last ? 0 : 1));
    }
    if (last) break;
    start = end + 1;
  }
  return parts;
}

// A failed load stops before the stages are completed, so only a load that succeeded must
// give every mesh a stage that exists.
void CheckRecords(const TComplObj& model, bool loaded) {
  for (const auto& mesh : model.Meshes) {
    if (mesh->BoneMeshes.size() != mesh->BoneNames.size()) __builtin_trap();
    if (mesh->OriginMatrices.size() != mesh->Animations.size()) __builtin_trap();
    if (mesh->OriginInverses.size() != mesh->Animations.size()) __builtin_trap();
    if (mesh->LodIndex < 0) __builtin_trap();
    if (loaded && static_cast<size_t>(mesh->LodIndex) >= model.LodThresholds.size()) __builtin_trap();
    for (const auto& light : mesh->Lights) {
      if (light->ConeVertices.size() > 48) __builtin_trap();
    }
  }
  for (const auto& master : model.MatlChangeMasters) {
    if (master->MaterialIndex < 0) {
      if (!master->Items.empty()) __builtin_trap();
      continue;
    }
    if (master->MeshIndex < 0 || static_cast<size_t>(master->MeshIndex) >= model.Meshes.size())
      __builtin_trap();
    if (static_cast<size_t>(master->MaterialIndex) >= model.Meshes[master->MeshIndex]->Materials.size())
      __builtin_trap();
  }
  for (const TFreeTex& free : model.FreeTextures) {
    if (free.Texture < 0 || free.StringVar < 0) __builtin_trap();
  }
  if (model.StringVarCount < 0) __builtin_trap();
}

}  // namespace
}  // namespace zarv::engine

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zarv::engine;
  // Fresh managers per input: names registered by earlier inputs would pile up.
  TRenderContext context(EnsureEnvironment());
  context.TextureManager = std::make_unique<TTextureMan>(context);
  context.BumpTextureManager = std::make_unique<TTextureMan>(context);
  static const std::string meshA = MeshBytes(true);
  static const std::string meshB = MeshBytes(false);
  const std::vector<std::string> parts = SplitParts(std::string(reinterpret_cast<const char*>(data), size));
  TMemoryModelFiles files;
  files.Add(std::string(Base) + "model\\a.z3d", meshA);
  files.Add(std::string(Base) + "model\\b.z3d", meshB);
  if (parts.size() > 1) files.Add(std::string(Base) + "changes.txt", parts[1]);
  for (size_t i = 2; i < parts.size(); ++i)
    files.Add(std::string(Base) + "ctc\\" + std::to_string(i) + ".cti", parts[i]);
  const TArrayOfString vars{"A", "B", "C"};
  const TArrayOfString stringVars{"S"};
  TContentContext content;
  content.KeepModelText = true;
  TComplObj model(content);
  const TStatus status =
      model.LoadModelFromText(context, parts[0], "fuzz.cfg", Base, vars, stringVars, size % 2 == 1, files);
  const bool loaded = status.Ok();
  // A failure always names the file it lies in.
  if (!loaded && status.Report().File.empty()) __builtin_trap();
  CheckRecords(model, loaded);
  if (loaded && model.SelectLod(1) < 0) __builtin_trap();
  return 0;
}
