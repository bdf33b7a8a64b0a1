// zarv_ximport: reads one .x file from standard input with Assimp and writes the flattened
// scene to standard output (x_import_scene.h). Assimp has faults of its own on some malformed
// files (crashes, endless loops, huge allocations), so the loader runs it in this separate
// process, started afresh for each file, with its address space limited; whatever happens
// here, the loader gets a result.
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <sys/resource.h>
#include <unistd.h>

#include <assimp/Importer.hpp>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "platform/gfx/d3dx/x_decl_data.h"
#include "platform/gfx/d3dx/x_import_scene.h"

namespace zarv::platform {
namespace {

// Far above what a real file needs (65535 vertices at most), far below what a malformed
// file can make the importer ask for.
constexpr rlim_t AddressSpaceLimit = rlim_t{4} << 30;

// PreTransformVertices bakes node transforms into the vertices so the meshes need no hierarchy;
// ValidateDataStructure makes inconsistent scenes fail the read instead of reaching the flattening
// code.
constexpr unsigned ImportFlags = aiProcess_PreTransformVertices | aiProcess_ConvertToLeftHanded |
                                 aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                                 aiProcess_ValidateDataStructure;
D3DCOLORVALUE ColorOf(const aiMaterial& material, const char* key, unsigned type, unsigned index,
                      D3DCOLORVALUE fallback) {
  aiColor4D color;
  // Any failure to read the key, absent or of another type, yields the fallback; alpha comes from
  // the file.
  if (material.Get(key, type, index, color) != AI_SUCCESS) return fallback;
  return {color.r, color.g, color.b, color.a};
}

std::string TextureFileOf(const aiMaterial& material) {
  const aiTextureType types[] = {aiTextureType_DIFFUSE,  aiTextureType_NORMALS, aiTextureType_HEIGHT,
                                 aiTextureType_SPECULAR, aiTextureType_AMBIENT, aiTextureType_EMISSIVE};
  // The first type in this order with a non-empty path in slot 0 wins; other slots are never
  // looked at.
  for (aiTextureType type : types) {
    aiString path;
    if (material.GetTexture(type, 0, &path) == AI_SUCCESS && path.length > 0) return path.C_Str();
  }
  return {};
}

MergedMaterial ConvertMaterial(const aiMaterial& source) {
  MergedMaterial out;
  D3DMATERIAL9& m = out.Material;
  // Mid-grey opaque when the file has no diffuse color.
  m.Diffuse = ColorOf(source, AI_MATKEY_COLOR_DIFFUSE, {0.5f, 0.5f, 0.5f, 1});
  D3DCOLORVALUE specular = ColorOf(source, AI_MATKEY_COLOR_SPECULAR, {0, 0, 0, 1});
  D3DCOLORVALUE emissive = ColorOf(source, AI_MATKEY_COLOR_EMISSIVE, {0, 0, 0, 1});
  // Specular and emissive alpha are forced to 1 whatever the file says, and ambient is always
  // opaque black.
  specular.a = 1;
  emissive.a = 1;
  m.Specular = specular;
  m.Emissive = emissive;
  m.Ambient = {0, 0, 0, 1};
  float power = 0;
  // Without a shininess key, Power keeps MergedMaterial's default.
  if (source.Get(AI_MATKEY_SHININESS, power) == AI_SUCCESS) m.Power = power;
  out.TextureFile = TextureFileOf(source);
  return out;
}

// The source vertex of every vertex, or nothing when one of them carries no tag.
std::vector<uint32_t> SourceVerticesOf(const aiMesh& mesh) {
  std::vector<uint32_t> sources;
  // Tags travel in the first vertex-color set; a mesh without one yields no sources.
  if (!mesh.HasVertexColors(0)) return sources;
  sources.resize(mesh.mNumVertices);
  for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
    const aiColor4D& tag = mesh.mColors[0][v];
    // A single undecodable tag discards them all, so either every vertex has a source or none
    // does.
    if (!SourceVertexOfTag(tag.r, tag.g, tag.b, tag.a, &sources[v])) return {};
  }
  return sources;
}

FlatMesh FlattenMesh(const aiMesh& mesh, bool readTags) {
  FlatMesh flat;
  flat.MaterialIndex = mesh.mMaterialIndex;
  // Parts records which of the zero-filled fields below carry real data.
  flat.Parts =
      static_cast<uint8_t>((mesh.HasNormals() ? PartNormals : 0) | (mesh.HasTextureCoords(0) ? PartTex0 : 0) |
                           (mesh.HasTextureCoords(1) ? PartTex1 : 0));
  // Every vertex takes FloatsPerVertex floats: position, normal, two UV pairs.
  flat.Vertices.reserve(mesh.mNumVertices * FloatsPerVertex);
  for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
    const aiVector3D p = mesh.mVertices[v];
    const aiVector3D n = mesh.HasNormals() ? mesh.mNormals[v] : aiVector3D(0, 0, 0);
    const aiVector3D t0 = mesh.HasTextureCoords(0) ? mesh.mTextureCoords[0][v] : aiVector3D(0, 0, 0);
    const aiVector3D t1 = mesh.HasTextureCoords(1) ? mesh.mTextureCoords[1][v] : aiVector3D(0, 0, 0);
    const float values[FloatsPerVertex] = {p.x, p.y, p.z, n.x, n.y, n.z, t0.x, t0.y, t1.x, t1.y};
    flat.Vertices.insert(flat.Vertices.end(), values, values + FloatsPerVertex);
  }
  for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
    const aiFace& face = mesh.mFaces[f];
    if (face.mNumIndices != 3) continue;  // points and lines are not drawn
    // Indices stay relative to this mesh's own vertices.
    flat.Triangles.insert(flat.Triangles.end(), face.mIndices, face.mIndices + 3);
  }
  if (readTags) flat.SourceVertices = SourceVerticesOf(mesh);
  return flat;
}

bool ImportFlatScene(const void* memory, size_t size, bool readTags, FlatScene& scene, std::string& error) {
  Assimp::Importer importer;
  const aiScene* imported = importer.ReadFileFromMemory(memory, size, ImportFlags, "x");
  if (!imported || !imported->mRootNode) {
    error = std::string("X file could not be read: ") + importer.GetErrorString();
    return false;
  }
  size_t vertexTotal = 0;
  // Totals all meshes before anything is converted, so a rejected file leaves the scene empty.
  for (unsigned m = 0; m < imported->mNumMeshes; ++m) vertexTotal += imported->mMeshes[m]->mNumVertices;
  if (vertexTotal > 0xFFFF) {
    error = "X file has more than 65535 vertices";
    return false;
  }
  // Materials come first; each FlatMesh's MaterialIndex indexes this list.
  for (unsigned i = 0; i < imported->mNumMaterials; ++i)
    scene.Materials.push_back(ConvertMaterial(*imported->mMaterials[i]));
  for (unsigned m = 0; m < imported->mNumMeshes; ++m)
    scene.Meshes.push_back(FlattenMesh(*imported->mMeshes[m], readTags));
  return true;
}

bool ReadAll(int fd, std::string& bytes) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    // An interrupted read is retried; any other error fails.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    // Input larger than MaxXFileBytes fails here instead of being buffered, and is reported as no
    // input.
    if (bytes.size() + static_cast<size_t>(got) > MaxXFileBytes) return false;
    bytes.append(buffer, static_cast<size_t>(got));
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure so the loop cannot spin.
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

void LimitAddressSpace() {
  // Sets both soft and hard limits, so the process cannot raise them again.
  const rlimit limit{AddressSpaceLimit, AddressSpaceLimit};
  setrlimit(RLIMIT_AS, &limit);
}

int RunImport(bool readTags) {
  // Done before any reading, so the importer's allocations are bounded as well.
  LimitAddressSpace();
  std::string file;
  if (!ReadAll(STDIN_FILENO, file))
    return WriteAll(STDOUT_FILENO, "ZXFEX file could not be read: no input") ? 0 : 1;
  FlatScene scene;
  std::string error;
  bool ok = false;
  try {
    // Under the address-space limit, an oversized allocation throws bad_alloc, which is caught and
    // turned into an error reply.
    ok = ImportFlatScene(file.data(), file.size(), readTags, scene, error);
  } catch (const std::bad_alloc&) {
    error = "X file could not be read: the importer ran out of memory";
  }
  // A failed import still exits 0 once its "ZXFE" reply is written; only a failed write to
  // standard output exits 1.
  return WriteAll(STDOUT_FILENO, ok ? SerializeScene(scene) : "ZXFE" + error) ? 0 : 1;
}

}  // namespace
}  // namespace zarv::platform

int main(int argc, char** argv) {
  // Tags are read only when the first argument equals XImportTagsSwitch; any other argument is
  // ignored.
  const bool readTags = argc > 1 && std::strcmp(argv[1], zarv::platform::XImportTagsSwitch) == 0;
  return zarv::platform::RunImport(readTags);
}
