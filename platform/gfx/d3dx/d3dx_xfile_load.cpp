// .x meshes through Assimp. Assimp's importer keeps the file's left-handed positions,
// normals, winding and v coordinates when asked to pre-transform the vertices and to
// convert to left-handed space; it splits each file mesh into one mesh per material,
// which are merged back here with the material number as face attribute. The import
// itself runs in a helper program of ours (zarv_ximport, started with posix_spawn for each
// file), because the importer can crash, hang or ask for all memory on malformed files;
// only checked, flattened data comes back (x_import_scene.h). A plain fork of this
// process would not do: the programs run threads (Qt, the GL driver), and a forked copy
// of a threaded process may only make async-signal-safe calls.
//
// Assimp passes over the DeclData blocks that carry our second texture coordinates;
// x_decl_data.h reads them from the text and tags the vertices so that the importer's
// vertices can be traced back to the file's.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/fs/content_path.h"
#include "platform/gfx/d3dx/d3dx_mesh.h"
#include "platform/gfx/d3dx/d3dx_texture.h"
#include "platform/gfx/d3dx/x_decl_data.h"
#include "platform/gfx/d3dx/x_import_scene.h"

extern char** environ;

namespace zarv::platform {

namespace {

// What the importing process may send back (65535 vertices and their faces fit easily).
constexpr size_t MaxImportBytes = 512u << 20;
constexpr int ImportSeconds = 60;

HRESULT Fail(HRESULT hr, std::string text) {
  SetD3DXLastErrorText(std::move(text));
  return hr;
}

// The helper program: ZARV_XIMPORT when set, else the first candidate that exists. When none
// does, the one beside the program is named in the error.
std::string ImportHelperPath() {
  if (const char* named = std::getenv(XImportHelperVariable); named && *named) return named;
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return XImportHelperName;
  const std::vector<std::string> candidates = XImportHelperCandidates(self.string());
  for (const std::string& candidate : candidates) {
    if (std::filesystem::exists(candidate, ec)) return candidate;
  }
  return candidates.front();
}

}  // namespace

std::vector<std::string> XImportHelperCandidates(const std::string& programFile) {
  const std::filesystem::path folder = std::filesystem::path(programFile).parent_path();
  return {(folder / XImportHelperName).string(),
          (folder.parent_path() / "lib" / "zarv" / XImportHelperName).string()};
}

namespace {

// The file's bytes in an anonymous memory file, to become the helper's standard input.
int MemoryFileWith(const void* memory, size_t size) {
  const int fd = memfd_create("zarv-ximport-input", MFD_CLOEXEC);
  if (fd < 0) return -1;
  const char* bytes = static_cast<const char*>(memory);
  size_t done = 0;
  while (done < size) {
    const ssize_t written = write(fd, bytes + done, size - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      close(fd);
      return -1;
    }
    done += static_cast<size_t>(written);
  }
  if (lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Starts the helper with `input` as its standard input and `output` as its standard output.
pid_t SpawnImportHelper(const std::string& helper, bool readTags, int input, int output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  std::string program = helper;
  std::string tags = XImportTagsSwitch;
  char* argv[] = {program.data(), readTags ? tags.data() : nullptr, nullptr};
  pid_t child = -1;
  const int failed = posix_spawn(&child, helper.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : child;
}

// Everything the helper writes, until it closes its output or the deadline passes.
std::string ReceiveUntil(int fd, std::chrono::steady_clock::time_point deadline, bool& timedOut) {
  std::string received;
  char buffer[65536];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd waitFor{fd, POLLIN, 0};
    const int ready = poll(&waitFor, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timedOut = ready == 0;
      break;
    }
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (received.size() + static_cast<size_t>(got) > MaxImportBytes) break;
    received.append(buffer, static_cast<size_t>(got));
  }
  return received;
}

// The importer runs in the helper process: whatever happens there, the program gets a result.
bool ImportIsolated(const void* memory, size_t size, bool readTags, FlatScene& scene, std::string& error) {
  const std::string helper = ImportHelperPath();
  const int input = MemoryFileWith(memory, size);
  if (input < 0) {
    error = "X file could not be read: no memory for the importer's input";
    return false;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    close(input);
    error = "X file could not be read: no pipe";
    return false;
  }
  const pid_t child = SpawnImportHelper(helper, readTags, input, fds[1]);
  close(input);
  close(fds[1]);
  if (child < 0) {
    close(fds[0]);
    error = "X file could not be read: the importer program " + helper + " could not be started";
    return false;
  }
  bool timedOut = false;
  const std::string received =
      ReceiveUntil(fds[0], std::chrono::steady_clock::now() + std::chrono::seconds(ImportSeconds), timedOut);
  close(fds[0]);
  if (timedOut) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut) {
    error = "X file could not be read: the importer did not finish";
    return false;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "X file could not be read: the importer failed on it";
    return false;
  }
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
  for (FlatMesh& mesh : scene.Meshes) {
    for (size_t v = 0; v < mesh.SourceVertices.size(); ++v) {
      const D3DXVECTOR2* coords = FindSecondTexCoord(declData, mesh.SourceVertices[v]);
      if (!coords) continue;
      mesh.Vertices[v * FloatsPerVertex + 8] = coords->x;
      mesh.Vertices[v * FloatsPerVertex + 9] = coords->y;
      mesh.Parts |= PartTex1;
    }
  }
}

// The import, with the second texture coordinates of DeclData blocks when the file has
// usable ones. Should the tagged text fail where the file itself would not, the file is
// read as it is and the coordinates are left out.
bool ImportWithDeclData(const void* memory, size_t size, FlatScene& scene, std::vector<std::string>& warnings,
                        std::string& error) {
  XDeclDataScan declData = ScanXDeclData(std::string_view(static_cast<const char*>(memory), size));
  warnings = std::move(declData.Warnings);
  if (declData.HasSecondTexCoords()) {
    const std::string tagged =
        TagSourceVertices(std::string_view(static_cast<const char*>(memory), size), declData);
    if (ImportIsolated(tagged.data(), tagged.size(), true, scene, error)) {
      ApplySecondTexCoords(declData, scene);
      return true;
    }
    scene = FlatScene();
    warnings.push_back("DeclData blocks ignored: the file could not be read with them");
  }
  return ImportIsolated(memory, size, false, scene, error);
}

std::string JoinWarnings(const std::vector<std::string>& warnings) {
  std::string text;
  for (const std::string& warning : warnings) text += (text.empty() ? "" : "; ") + warning;
  return text;
}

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
  std::vector<int> materialSlot(materialCount, -1);
  size_t vertexTotal = 0;
  for (const FlatMesh& mesh : scene.Meshes) {
    if (mesh.MaterialIndex < materialCount && !mesh.Triangles.empty()) materialSlot[mesh.MaterialIndex] = 0;
    vertexTotal += mesh.Vertices.size() / FloatsPerVertex;
    merged.HasNormals |= (mesh.Parts & PartNormals) != 0;
    merged.HasTex0 |= (mesh.Parts & PartTex0) != 0;
    merged.HasTex1 |= (mesh.Parts & PartTex1) != 0;
  }
  if (vertexTotal > 0xFFFF) return Fail(D3DXERR_INVALIDDATA, "X file has more than 65535 vertices");
  for (size_t i = 0; i < materialCount; ++i) {
    if (materialSlot[i] < 0) continue;
    materialSlot[i] = static_cast<int>(merged.Materials.size());
    merged.Materials.push_back(scene.Materials[i]);
  }
  for (const FlatMesh& mesh : scene.Meshes) {
    const auto base = static_cast<uint32_t>(merged.Positions.size());
    const size_t vertexCount = mesh.Vertices.size() / FloatsPerVertex;
    for (size_t v = 0; v < vertexCount; ++v) {
      const float* f = mesh.Vertices.data() + v * FloatsPerVertex;
      merged.Positions.push_back({f[0], f[1], f[2]});
      merged.Normals.push_back({f[3], f[4], f[5]});
      merged.Tex0.push_back({f[6], f[7]});
      merged.Tex1.push_back({f[8], f[9]});
    }
    const DWORD attribute = mesh.MaterialIndex < materialCount
                                ? static_cast<DWORD>(std::max(0, materialSlot[mesh.MaterialIndex]))
                                : 0;
    for (size_t t = 0; t < mesh.Triangles.size(); t += 3) {
      for (int k = 0; k < 3; ++k) {
        if (mesh.Triangles[t + k] >= vertexCount)
          return Fail(D3DXERR_INVALIDDATA, "X file face refers to a missing vertex");
      }
      for (int k = 0; k < 3; ++k)
        merged.Indices.push_back(static_cast<uint16_t>(base + mesh.Triangles[t + k]));
      merged.Attributes.push_back(attribute);
    }
  }
  if (merged.Indices.empty()) return Fail(D3DXERR_LOADEDMESHASNODATA, "X file holds no triangles");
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
  DWORD fvf = D3DFVF_XYZ;
  if (merged.HasNormals) fvf |= D3DFVF_NORMAL;
  if (merged.HasTex1) {
    fvf |= D3DFVF_TEX2;
  } else if (merged.HasTex0) {
    fvf |= D3DFVF_TEX1;
  }
  ComPtr<ID3DXMesh> created;
  HRESULT hr = D3DXCreateMeshFVF(static_cast<DWORD>(merged.Attributes.size()),
                                 static_cast<DWORD>(merged.Positions.size()), options & ~D3DXMESH_32BIT, fvf,
                                 device, created.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  const FvfLayout& layout = created->VertexLayout();
  uint8_t* vertices = nullptr;
  created->LockVertexBuffer(0, reinterpret_cast<void**>(&vertices));
  for (size_t i = 0; i < merged.Positions.size(); ++i) {
    uint8_t* vertex = vertices + i * layout.Size;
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
  if (mesh) *mesh = nullptr;
  if (!memory || !device || !mesh) return Fail(D3DERR_INVALIDCALL, "D3DXLoadMeshFromX: missing argument");
  if (sizeOfMemory > MaxXFileBytes) return Fail(D3DXERR_INVALIDDATA, "X file too large");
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
    D3DXCreateBuffer(built->GetNumFaces() * 3 * sizeof(DWORD), adjacency);
    built->GenerateAdjacency(0.0f, static_cast<DWORD*>((*adjacency)->GetBufferPointer()));
  }
  if (materials) *materials = MaterialBuffer(merged.Materials).Detach();
  if (effectInstances) {
    D3DXCreateBuffer(static_cast<DWORD>(merged.Materials.size() * sizeof(D3DXEFFECTINSTANCE)),
                     effectInstances);
    auto* records = static_cast<D3DXEFFECTINSTANCE*>((*effectInstances)->GetBufferPointer());
    for (size_t i = 0; i < merged.Materials.size(); ++i) records[i] = D3DXEFFECTINSTANCE{};
  }
  if (numMaterials) *numMaterials = static_cast<DWORD>(merged.Materials.size());
  *mesh = built.Detach();
  // Parts of the file left out do not fail the load; the caller may log them as warnings.
  SetD3DXLastErrorText(JoinWarnings(warnings));
  return D3D_OK;
}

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
  if (FAILED(hr) || !D3DXLastErrorText().empty())
    SetD3DXLastErrorText(std::string(filename) + ": " + D3DXLastErrorText());
  return hr;
}

}  // namespace zarv::platform
