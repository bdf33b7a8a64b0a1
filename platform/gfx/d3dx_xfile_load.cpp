// .x meshes through Assimp. Assimp's importer keeps the file's left-handed positions,
// normals, winding and v coordinates when asked to pre-transform the vertices and to
// convert to left-handed space; it splits each file mesh into one mesh per material,
// which are merged back here with the material number as face attribute. The import
// itself runs in a child process, because the importer can crash or hang on malformed
// files; only checked, flattened data comes back.
//
// Assimp passes over the DeclData blocks that carry our second texture coordinates;
// x_decl_data.h reads them from the text and tags the vertices so that the importer's
// vertices can be traced back to the file's.
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/fs/content_path.h"
#include "platform/gfx/d3dx_mesh.h"
#include "platform/gfx/d3dx_texture.h"
#include "platform/gfx/x_decl_data.h"

namespace zarv::platform {

namespace {

// PreTransformVertices applies the frames and flattens the node tree, and JoinIdenticalVertices
// together with the per-material split renumbers the vertices, so imported vertices are traced
// back by tag and not by index; after Triangulate only points, lines and triangles remain.
constexpr unsigned ImportFlags = aiProcess_PreTransformVertices | aiProcess_ConvertToLeftHanded |
                                 aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                                 aiProcess_ValidateDataStructure;
// Files beyond this size are refused before parsing.
constexpr size_t MaxFileBytes = 256u << 20;
// What the importing process may send back (65535 vertices and their faces fit easily).
constexpr size_t MaxImportBytes = 512u << 20;
// The wait for the importing process, from fork to its last byte; past it the child is killed and
// the load fails.
constexpr int ImportSeconds = 60;

// Stores the text for D3DXLastErrorText and hands back the code, so each failure reads as one
// return statement.
HRESULT Fail(HRESULT hr, std::string text) {
  SetD3DXLastErrorText(std::move(text));
  return hr;
}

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

// The colour under the key, alpha included, or the fallback when the material does not have that
// key.
D3DCOLORVALUE ColorOf(const aiMaterial& material, const char* key, unsigned type, unsigned index,
                      D3DCOLORVALUE fallback) {
  aiColor4D color;
  if (material.Get(key, type, index, color) != AI_SUCCESS) return fallback;
  return {color.r, color.g, color.b, color.a};
}

// The first slot-0 texture found in this order of types; a material with none gets an empty name,
// which MaterialBuffer turns into a null file name.
std::string TextureFileOf(const aiMaterial& material) {
  const aiTextureType types[] = {aiTextureType_DIFFUSE,  aiTextureType_NORMALS, aiTextureType_HEIGHT,
                                 aiTextureType_SPECULAR, aiTextureType_AMBIENT, aiTextureType_EMISSIVE};
  for (aiTextureType type : types) {
    aiString path;
    if (material.GetTexture(type, 0, &path) == AI_SUCCESS && path.length > 0) return path.C_Str();
  }
  return {};
}

// Diffuse keeps the file's alpha, specular and emissive alpha are forced to 1, and ambient is
// always black; Power is set only when the material has a shininess value.
MergedMaterial ConvertMaterial(const aiMaterial& source) {
  MergedMaterial out;
  D3DMATERIAL9& m = out.Material;
  m.Diffuse = ColorOf(source, AI_MATKEY_COLOR_DIFFUSE, {0.5f, 0.5f, 0.5f, 1});
  D3DCOLORVALUE specular = ColorOf(source, AI_MATKEY_COLOR_SPECULAR, {0, 0, 0, 1});
  D3DCOLORVALUE emissive = ColorOf(source, AI_MATKEY_COLOR_EMISSIVE, {0, 0, 0, 1});
  specular.a = 1;
  emissive.a = 1;
  m.Specular = specular;
  m.Emissive = emissive;
  m.Ambient = {0, 0, 0, 1};
  float power = 0;
  if (source.Get(AI_MATKEY_SHININESS, power) == AI_SUCCESS) m.Power = power;
  out.TextureFile = TextureFileOf(source);
  return out;
}

// The source vertex of every vertex, or nothing when one of them carries no tag.
std::vector<uint32_t> SourceVerticesOf(const aiMesh& mesh) {
  // The tag set is the first colour set TagSourceVertices adds to each mesh, so set 0 is read; a
  // mesh without colours, or with any vertex whose colour is not a tag, yields an empty list, and
  // ApplySecondTexCoords then leaves that mesh alone.
  std::vector<uint32_t> sources;
  if (!mesh.HasVertexColors(0)) return sources;
  sources.resize(mesh.mNumVertices);
  for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
    const aiColor4D& tag = mesh.mColors[0][v];
    if (!SourceVertexOfTag(tag.r, tag.g, tag.b, tag.a, &sources[v])) return {};
  }
  return sources;
}

// Every vertex becomes FloatsPerVertex floats in fixed places: position 0-2, normal 3-5, tex0 6-7,
// tex1 8-9. Parts the mesh lacks are written as zeros and left out of Parts, so MergeScene can
// tell which parts any mesh really has.
FlatMesh FlattenMesh(const aiMesh& mesh, bool readTags) {
  FlatMesh flat;
  flat.MaterialIndex = mesh.mMaterialIndex;
  flat.Parts =
      static_cast<uint8_t>((mesh.HasNormals() ? PartNormals : 0) | (mesh.HasTextureCoords(0) ? PartTex0 : 0) |
                           (mesh.HasTextureCoords(1) ? PartTex1 : 0));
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
    flat.Triangles.insert(flat.Triangles.end(), face.mIndices, face.mIndices + 3);
  }
  // Tags are read only from the tagged text; in an untagged import colour set 0 would be the
  // file's own colours.
  if (readTags) flat.SourceVertices = SourceVerticesOf(mesh);
  return flat;
}

// Runs in the importing process.
bool ImportFlatScene(const void* memory, size_t size, bool readTags, FlatScene& scene, std::string& error) {
  // The importer owns the scene it returns, so everything needed is copied into FlatScene before
  // the importer goes out of scope.
  Assimp::Importer importer;
  const aiScene* imported = importer.ReadFileFromMemory(memory, size, ImportFlags, "x");
  if (!imported || !imported->mRootNode) {
    error = std::string("X file could not be read: ") + importer.GetErrorString();
    return false;
  }
  size_t vertexTotal = 0;
  for (unsigned m = 0; m < imported->mNumMeshes; ++m) vertexTotal += imported->mMeshes[m]->mNumVertices;
  // The same limit MergeScene checks, tested here so a scene too big for 16-bit indices is refused
  // with a clear message before it is flattened and sent.
  if (vertexTotal > 0xFFFF) {
    error = "X file has more than 65535 vertices";
    return false;
  }
  for (unsigned i = 0; i < imported->mNumMaterials; ++i)
    scene.Materials.push_back(ConvertMaterial(*imported->mMaterials[i]));
  for (unsigned m = 0; m < imported->mNumMeshes; ++m)
    scene.Meshes.push_back(FlattenMesh(*imported->mMeshes[m], readTags));
  return true;
}

// The flat scene as bytes: counts followed by their arrays, in this process's own
// number layout (both ends are this program).
template <typename T>
void Put(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
void PutArray(std::string& out, const std::vector<T>& values) {
  // An array is its element count as 32 bits followed by its raw elements; two floats take 4 + 8 =
  // 12 bytes.
  Put(out, static_cast<uint32_t>(values.size()));
  if (!values.empty()) out.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

std::string SerializeScene(const FlatScene& scene) {
  // The tag lets the parent tell a scene from an error text ("ZXFE") on the same stream.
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

// Reads back what Put and PutArray wrote, in the same order and layout; Offset only moves past
// bytes known to be there.
struct ByteReader {
  std::string_view Bytes;
  size_t Offset = 0;

  template <typename T>
  bool Get(T& value) {
    if (Bytes.size() - Offset < sizeof value) return false;
    std::memcpy(&value, Bytes.data() + Offset, sizeof value);
    Offset += sizeof value;
    return true;
  }
  template <typename T>
  bool GetArray(std::vector<T>& values) {
    uint32_t count = 0;
    // Division instead of count times size, so a huge count from damaged bytes cannot overflow the
    // check.
    if (!Get(count) || (Bytes.size() - Offset) / sizeof(T) < count) return false;
    values.resize(count);
    if (count > 0) std::memcpy(values.data(), Bytes.data() + Offset, count * sizeof(T));
    Offset += count * sizeof(T);
    return true;
  }
};

bool DeserializeScene(std::string_view bytes, FlatScene& scene) {
  // Only a whole scene is accepted: each array must fit the bytes left, vertex and triangle arrays
  // must split evenly, source lists must match the vertex count, and no byte may be left over.
  // Meshes already read stay in scene on failure.
  if (bytes.substr(0, 4) != "ZXF1") return false;
  ByteReader reader{bytes, 4};
  uint32_t materialCount = 0;
  if (!reader.Get(materialCount)) return false;
  for (uint32_t i = 0; i < materialCount; ++i) {
    MergedMaterial material;
    std::vector<char> name;
    if (!reader.Get(material.Material) || !reader.GetArray(name)) return false;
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
  return reader.Offset == bytes.size();
}

// Writes until every byte is out, since a pipe may take fewer at once; an interrupted call is
// retried, and any other error or a zero-byte write ends with false.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// The importer has faults of its own on some malformed files (crashes, endless loops),
// so it runs in a child process: whatever happens there, the program gets a result.
bool ImportIsolated(const void* memory, size_t size, bool readTags, FlatScene& scene, std::string& error) {
  // The child writes its answer into fds[1]; the parent reads it from fds[0].
  int fds[2];
  if (pipe(fds) != 0) {
    error = "X file could not be read: no pipe";
    return false;
  }
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    error = "X file could not be read: no process";
    return false;
  }
  // The child runs on a copy of the parent's memory, so it reads the file bytes at the same
  // address without their being sent.
  if (child == 0) {
    close(fds[0]);
    // A fault in the importer ends this process quietly; the parent reports it.
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(fault, SIG_DFL);
    FlatScene imported;
    std::string childError;
    const bool ok = ImportFlatScene(memory, size, readTags, imported, childError);
    // A failed import still exits 0 because its error text was delivered; the parent tells the two
    // answers apart by their first four bytes.
    const bool sent = WriteAll(fds[1], ok ? SerializeScene(imported) : "ZXFE" + childError);
    // _exit ends the child without running the parent's exit handlers or flushing its copied
    // buffers.
    _exit(sent ? 0 : 1);
  }
  // The parent drops its write end so that read returns 0 once the child's end is closed by its
  // exit; with the end still open, the loop would only stop at the deadline.
  close(fds[1]);
  std::string received;
  bool timedOut = false;
  // One deadline for the whole read; each poll waits only for what remains of it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(ImportSeconds);
  char buffer[65536];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd waitFor{fds[0], POLLIN, 0};
    // A result of 0 means the time ran out with nothing to read.
    const int ready = poll(&waitFor, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timedOut = ready == 0;
      break;
    }
    const ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // 0 is end of file: the child has finished writing or has died.
    if (got <= 0) break;
    // An answer beyond MaxImportBytes stops the read; the load then fails below, either on the
    // child's exit status once its writes into the closed pipe fail, or on the incomplete scene.
    if (received.size() + static_cast<size_t>(got) > MaxImportBytes) break;
    received.append(buffer, static_cast<size_t>(got));
  }
  close(fds[0]);
  // Only a child past the deadline is killed; waitpid reaps it in every case, so no ended child is
  // left behind.
  if (timedOut) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut) {
    error = "X file could not be read: the importer did not finish";
    return false;
  }
  // A fault ends the child by a signal, since its handlers were reset to the default, and
  // WIFEXITED then reports it as not exited.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "X file could not be read: the importer failed on it";
    return false;
  }
  // The child's own error text follows the four-byte marker.
  if (received.substr(0, 4) == "ZXFE") {
    error = received.substr(4);
    return false;
  }
  if (!DeserializeScene(received, scene)) {
    error = "X file could not be read: incomplete import";
    return false;
  }
  return true;
}

// The file's second texture coordinates onto the imported vertices made from their vertices.
void ApplySecondTexCoords(const XDeclDataScan& declData, FlatScene& scene) {
  // FindSecondTexCoord gives null for vertices whose mesh has no DeclData coordinates; those keep
  // the importer's tex1 or zeros. Floats 8 and 9 are tex1 in the FlattenMesh layout.
  for (FlatMesh& mesh : scene.Meshes) {
    for (size_t v = 0; v < mesh.SourceVertices.size(); ++v) {
      const D3DXVECTOR2* coords = FindSecondTexCoord(declData, mesh.SourceVertices[v]);
      if (!coords) continue;
      mesh.Vertices[v * FloatsPerVertex + 8] = coords->x;
      mesh.Vertices[v * FloatsPerVertex + 9] = coords->y;
      // One matched vertex is enough to mark the mesh as having tex1.
      mesh.Parts |= PartTex1;
    }
  }
}

// The import, with the second texture coordinates of DeclData blocks when the file has
// usable ones. Should the tagged text fail where the file itself would not, the file is
// read as it is and the coordinates are left out.
bool ImportWithDeclData(const void* memory, size_t size, FlatScene& scene, std::vector<std::string>& warnings,
                        std::string& error) {
  // The scan reads the original bytes; its warnings are kept even when the tagged import is later
  // given up.
  XDeclDataScan declData = ScanXDeclData(std::string_view(static_cast<const char*>(memory), size));
  warnings = std::move(declData.Warnings);
  // Without usable second coordinates the text is imported unchanged and untagged.
  if (declData.HasSecondTexCoords()) {
    const std::string tagged =
        TagSourceVertices(std::string_view(static_cast<const char*>(memory), size), declData);
    if (ImportIsolated(tagged.data(), tagged.size(), true, scene, error)) {
      ApplySecondTexCoords(declData, scene);
      return true;
    }
    // A failed attempt may have appended part of a scene, so it is cleared before the retry; the
    // retry's error, if any, replaces the first one.
    scene = FlatScene();
    warnings.push_back("DeclData blocks ignored: the file could not be read with them");
  }
  return ImportIsolated(memory, size, false, scene, error);
}

std::string JoinWarnings(const std::vector<std::string>& warnings) {
  std::string text;
  // Joined with "; ": {"a", "b"} gives "a; b", and no warnings give an empty string.
  for (const std::string& warning : warnings) text += (text.empty() ? "" : "; ") + warning;
  return text;
}

// All imported meshes as one vertex list and one face list, whose attributes number the used
// materials from 0.
struct MergedMesh {
  std::vector<D3DXVECTOR3> Positions;
  std::vector<D3DXVECTOR3> Normals;
  std::vector<D3DXVECTOR2> Tex0;
  std::vector<D3DXVECTOR2> Tex1;
  std::vector<uint16_t> Indices;
  std::vector<DWORD> Attributes;
  std::vector<MergedMaterial> Materials;
  bool HasNormals = false;
  bool HasTex0 = false;
  bool HasTex1 = false;
};

HRESULT MergeScene(const FlatScene& scene, MergedMesh& merged) {
  // Materials that faces use, in the file's order.
  const size_t materialCount = scene.Materials.size();
  // -1 marks a material no face uses; used ones are renumbered densely in file order below.
  // Example: three materials of which meshes with faces use 0 and 2 give slots 0 and 1, so
  // material 2 becomes attribute 1.
  std::vector<int> materialSlot(materialCount, -1);
  size_t vertexTotal = 0;
  for (const FlatMesh& mesh : scene.Meshes) {
    // A mesh with no triangles, or with a material number out of range, does not make a material
    // used.
    if (mesh.MaterialIndex < materialCount && !mesh.Triangles.empty()) materialSlot[mesh.MaterialIndex] = 0;
    vertexTotal += mesh.Vertices.size() / FloatsPerVertex;
    merged.HasNormals |= (mesh.Parts & PartNormals) != 0;
    merged.HasTex0 |= (mesh.Parts & PartTex0) != 0;
    merged.HasTex1 |= (mesh.Parts & PartTex1) != 0;
  }
  // Indices are 16 bits, so at most 65535 vertices; within that limit base plus any checked index
  // below fits in uint16_t.
  if (vertexTotal > 0xFFFF) return Fail(D3DXERR_INVALIDDATA, "X file has more than 65535 vertices");
  for (size_t i = 0; i < materialCount; ++i) {
    if (materialSlot[i] < 0) continue;
    materialSlot[i] = static_cast<int>(merged.Materials.size());
    merged.Materials.push_back(scene.Materials[i]);
  }
  for (const FlatMesh& mesh : scene.Meshes) {
    // base is where this mesh's vertices start in the merged list; its triangle indices are
    // shifted by it.
    const auto base = static_cast<uint32_t>(merged.Positions.size());
    const size_t vertexCount = mesh.Vertices.size() / FloatsPerVertex;
    for (size_t v = 0; v < vertexCount; ++v) {
      const float* f = mesh.Vertices.data() + v * FloatsPerVertex;
      merged.Positions.push_back({f[0], f[1], f[2]});
      merged.Normals.push_back({f[3], f[4], f[5]});
      merged.Tex0.push_back({f[6], f[7]});
      merged.Tex1.push_back({f[8], f[9]});
    }
    // An out-of-range material number maps to attribute 0; the max only matters for a slot of -1,
    // which belongs to a mesh with no faces to carry it.
    const DWORD attribute = mesh.MaterialIndex < materialCount
                                ? static_cast<DWORD>(std::max(0, materialSlot[mesh.MaterialIndex]))
                                : 0;
    for (size_t t = 0; t < mesh.Triangles.size(); t += 3) {
      for (int k = 0; k < 3; ++k) {
        // Each index must lie within its own mesh; after the shift by base an index into another
        // mesh would no longer be caught.
        if (mesh.Triangles[t + k] >= vertexCount)
          return Fail(D3DXERR_INVALIDDATA, "X file face refers to a missing vertex");
      }
      for (int k = 0; k < 3; ++k)
        merged.Indices.push_back(static_cast<uint16_t>(base + mesh.Triangles[t + k]));
      merged.Attributes.push_back(attribute);
    }
  }
  if (merged.Indices.empty()) return Fail(D3DXERR_LOADEDMESHASNODATA, "X file holds no triangles");
  // Faces with no used material get one grey material, so attribute 0 always names a material.
  if (merged.Materials.empty()) {
    MergedMaterial grey;
    grey.Material.Diffuse = {0.5f, 0.5f, 0.5f, 1};
    grey.Material.Ambient = {0, 0, 0, 1};
    grey.Material.Specular = {0, 0, 0, 1};
    grey.Material.Emissive = {0, 0, 0, 1};
    merged.Materials.push_back(grey);
  }
  return D3D_OK;
}

HRESULT BuildMesh(const MergedMesh& merged, DWORD options, IDirect3DDevice9* device, ID3DXMesh** mesh) {
  // TEX2 is chosen whenever any vertex has tex1; tex0 then fills set 0 even if it is all zeros, so
  // the second coordinates stay in set 1.
  DWORD fvf = D3DFVF_XYZ;
  if (merged.HasNormals) fvf |= D3DFVF_NORMAL;
  if (merged.HasTex1) {
    fvf |= D3DFVF_TEX2;
  } else if (merged.HasTex0) {
    fvf |= D3DFVF_TEX1;
  }
  ComPtr<ID3DXMesh> created;
  // 32-bit indices are masked out of the options because the merged indices are 16 bits and are
  // copied at 2 bytes each below; the face count is the attribute count.
  HRESULT hr = D3DXCreateMeshFVF(static_cast<DWORD>(merged.Attributes.size()),
                                 static_cast<DWORD>(merged.Positions.size()), options & ~D3DXMESH_32BIT, fvf,
                                 device, created.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  const FvfLayout& layout = created->VertexLayout();
  uint8_t* vertices = nullptr;
  created->LockVertexBuffer(0, reinterpret_cast<void**>(&vertices));
  for (size_t i = 0; i < merged.Positions.size(); ++i) {
    uint8_t* vertex = vertices + i * layout.Size;
    // Each part goes to the offset the created mesh's own layout gives, with a stride of
    // layout.Size: 12 bytes for three floats, 8 for two.
    std::memcpy(vertex + layout.Position, &merged.Positions[i], 12);
    if (layout.Normal >= 0) std::memcpy(vertex + layout.Normal, &merged.Normals[i], 12);
    if (layout.TexCount >= 1) std::memcpy(vertex + layout.TexCoord[0], &merged.Tex0[i], 8);
    if (layout.TexCount >= 2) std::memcpy(vertex + layout.TexCoord[1], &merged.Tex1[i], 8);
  }
  created->UnlockVertexBuffer();
  void* indices = nullptr;
  created->LockIndexBuffer(0, &indices);
  std::memcpy(indices, merged.Indices.data(), merged.Indices.size() * 2);
  created->UnlockIndexBuffer();
  DWORD* attributes = nullptr;
  created->LockAttributeBuffer(0, &attributes);
  std::copy(merged.Attributes.begin(), merged.Attributes.end(), attributes);
  created->UnlockAttributeBuffer();
  *mesh = created.Detach();
  return D3D_OK;
}

// One buffer holds every D3DXMATERIAL followed by the texture names they point into. Example: two
// materials, one naming a.dds, take 2 * sizeof(D3DXMATERIAL) + 6 bytes, the name's terminator
// included.
ComPtr<ID3DXBuffer> MaterialBuffer(const std::vector<MergedMaterial>& materials) {
  size_t size = materials.size() * sizeof(D3DXMATERIAL);
  for (const MergedMaterial& m : materials) {
    if (!m.TextureFile.empty()) size += m.TextureFile.size() + 1;
  }
  ComPtr<ID3DXBuffer> buffer;
  D3DXCreateBuffer(static_cast<DWORD>(size), buffer.ReleaseAndGetAddressOf());
  auto* records = static_cast<D3DXMATERIAL*>(buffer->GetBufferPointer());
  char* strings = reinterpret_cast<char*>(records + materials.size());
  for (size_t i = 0; i < materials.size(); ++i) {
    // Records start zeroed, so a material without a texture has a null file name.
    records[i] = D3DXMATERIAL{};
    records[i].MatD3D = materials[i].Material;
    if (materials[i].TextureFile.empty()) continue;
    std::memcpy(strings, materials[i].TextureFile.c_str(), materials[i].TextureFile.size() + 1);
    records[i].pTextureFilename = strings;
    strings += materials[i].TextureFile.size() + 1;
  }
  return buffer;
}

}  // namespace

HRESULT D3DXLoadMeshFromXInMemory(const void* memory, DWORD sizeOfMemory, DWORD options,
                                  IDirect3DDevice9* device, ID3DXBuffer** adjacency, ID3DXBuffer** materials,
                                  ID3DXBuffer** effectInstances, DWORD* numMaterials, ID3DXMesh** mesh) {
  // The out pointer is cleared first, so every failure leaves null in it.
  if (mesh) *mesh = nullptr;
  if (!memory || !device || !mesh) return Fail(D3DERR_INVALIDCALL, "D3DXLoadMeshFromX: missing argument");
  // The size is checked before any scanning, parsing or forking.
  if (sizeOfMemory > MaxFileBytes) return Fail(D3DXERR_INVALIDDATA, "X file too large");
  FlatScene scene;
  std::vector<std::string> warnings;
  std::string error;
  if (!ImportWithDeclData(memory, sizeOfMemory, scene, warnings, error))
    return Fail(D3DXERR_INVALIDDATA, error);
  MergedMesh merged;
  HRESULT hr = MergeScene(scene, merged);
  if (FAILED(hr)) return hr;
  ComPtr<ID3DXMesh> built;
  hr = BuildMesh(merged, options, device, built.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  if (adjacency) {
    // Three adjacency entries per face; an epsilon of 0 treats only exactly equal positions as
    // shared.
    D3DXCreateBuffer(built->GetNumFaces() * 3 * sizeof(DWORD), adjacency);
    built->GenerateAdjacency(0.0f, static_cast<DWORD*>((*adjacency)->GetBufferPointer()));
  }
  if (materials) *materials = MaterialBuffer(merged.Materials).Detach();
  if (effectInstances) {
    D3DXCreateBuffer(static_cast<DWORD>(merged.Materials.size() * sizeof(D3DXEFFECTINSTANCE)),
                     effectInstances);
    auto* records = static_cast<D3DXEFFECTINSTANCE*>((*effectInstances)->GetBufferPointer());
    // Every material gets an empty effect instance record.
    for (size_t i = 0; i < merged.Materials.size(); ++i) records[i] = D3DXEFFECTINSTANCE{};
  }
  if (numMaterials) *numMaterials = static_cast<DWORD>(merged.Materials.size());
  *mesh = built.Detach();
  // Parts of the file left out do not fail the load; the caller may log them as warnings.
  SetD3DXLastErrorText(JoinWarnings(warnings));
  return D3D_OK;
}

// Reads the whole file into memory and loads it through D3DXLoadMeshFromXInMemory.
HRESULT D3DXLoadMeshFromXA(LPCSTR filename, DWORD options, IDirect3DDevice9* device, ID3DXBuffer** adjacency,
                           ID3DXBuffer** materials, ID3DXBuffer** effectInstances, DWORD* numMaterials,
                           ID3DXMesh** mesh) {
  if (mesh) *mesh = nullptr;
  if (!filename) return Fail(D3DERR_INVALIDCALL, "D3DXLoadMeshFromX: no file name");
  std::string bytes;
  if (!ReadFileBytes(filename, bytes))
    return Fail(D3DERR_NOTFOUND, std::string(filename) + ": file could not be read");
  HRESULT hr = D3DXLoadMeshFromXInMemory(bytes.data(), static_cast<DWORD>(bytes.size()), options, device,
                                         adjacency, materials, effectInstances, numMaterials, mesh);
  // The file name is put in front of any error or warning text; an empty text after a successful
  // load stays empty.
  if (FAILED(hr) || !D3DXLastErrorText().empty())
    SetD3DXLastErrorText(std::string(filename) + ": " + D3DXLastErrorText());
  return hr;
}

}  // namespace zarv::platform
