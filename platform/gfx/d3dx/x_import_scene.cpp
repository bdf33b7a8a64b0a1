/*
 * Turns a flattened import scene into one byte string and back, for the trip from the importing
 * helper to the loader. SerializeScene writes the tag "ZXF1", then the material count with each
 * material's record and texture name, then the mesh count with each mesh's material number, part
 * flags and three arrays; every array is a 32-bit count followed by its raw elements.
 * DeserializeScene reads the same order through ByteReader, whose Offset only moves past bytes it
 * has checked are there. It accepts the bytes only when every count fits, every mesh has whole
 * vertices and triangles, and nothing is left over.
 */
#include "platform/gfx/d3dx/x_import_scene.h"

#include <algorithm>
#include <cstring>

namespace zarv::platform {

namespace {

template <typename T>
void Put(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
void PutArray(std::string& out, const std::vector<T>& values) {
  Put(out, static_cast<uint32_t>(values.size()));
  if (!values.empty()) out.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

struct ByteReader {
  std::string_view Bytes;
  size_t Offset = 0;

  template <typename T>
  bool Get(T& value) {
    // Offset never passes the end of Bytes, so the subtraction counts the bytes left; a short tail
    // fails without moving Offset.
    if (Bytes.size() - Offset < sizeof value) return false;
    std::memcpy(&value, Bytes.data() + Offset, sizeof value);
    Offset += sizeof value;
    return true;
  }
  template <typename T>
  bool GetArray(std::vector<T>& values) {
    uint32_t count = 0;
    // The count is checked by dividing the bytes left by the element size, which cannot overflow
    // the way count times size could: with 10 bytes left a float array may hold at most 2, so a
    // count of 3 fails.
    if (!Get(count) || (Bytes.size() - Offset) / sizeof(T) < count) return false;
    values.resize(count);
    if (count > 0) std::memcpy(values.data(), Bytes.data() + Offset, count * sizeof(T));
    Offset += count * sizeof(T);
    return true;
  }
};

}  // namespace

std::string SerializeScene(const FlatScene& scene) {
  std::string out = "ZXF1";
  Put(out, static_cast<uint32_t>(scene.Materials.size()));
  for (const MergedMaterial& m : scene.Materials) {
    Put(out, m.Material);
    PutArray(out, std::vector<char>(m.TextureFile.begin(), m.TextureFile.end()));
  }
  Put(out, static_cast<uint32_t>(scene.Meshes.size()));
  for (const FlatMesh& mesh : scene.Meshes) {
    Put(out, mesh.MaterialIndex);
    Put(out, mesh.Parts);
    PutArray(out, mesh.Vertices);
    PutArray(out, mesh.Triangles);
    PutArray(out, mesh.SourceVertices);
  }
  return out;
}

bool DeserializeScene(std::string_view bytes, FlatScene& scene) {
  if (bytes.substr(0, 4) != "ZXF1") return false;
  ByteReader reader{bytes, 4};
  uint32_t materialCount = 0;
  if (!reader.Get(materialCount)) return false;
  for (uint32_t i = 0; i < materialCount; ++i) {
    MergedMaterial material;
    std::vector<char> name;
    if (!reader.Get(material.Material) || !reader.GetArray(name)) return false;
    // The texture name is kept only up to its first NUL.
    material.TextureFile.assign(name.begin(), std::find(name.begin(), name.end(), '\0'));
    scene.Materials.push_back(std::move(material));
  }
  uint32_t meshCount = 0;
  if (!reader.Get(meshCount)) return false;
  for (uint32_t i = 0; i < meshCount; ++i) {
    FlatMesh mesh;
    if (!reader.Get(mesh.MaterialIndex) || !reader.Get(mesh.Parts) || !reader.GetArray(mesh.Vertices) ||
        !reader.GetArray(mesh.Triangles) || !reader.GetArray(mesh.SourceVertices)) {
      return false;
    }
    if (mesh.Vertices.size() % FloatsPerVertex != 0 || mesh.Triangles.size() % 3 != 0) return false;
    if (!mesh.SourceVertices.empty() && mesh.SourceVertices.size() != mesh.Vertices.size() / FloatsPerVertex)
      return false;
    scene.Meshes.push_back(std::move(mesh));
  }
  // Trailing bytes make the whole scene invalid; meshes and materials already pushed stay in
  // scene, which is appended to and never cleared here.
  return reader.Offset == bytes.size();
}

}  // namespace zarv::platform
