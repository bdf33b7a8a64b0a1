// .x meshes through Assimp. Assimp's importer keeps the file's left-handed positions,
// normals, winding and v coordinates when asked to pre-transform the vertices and to
// convert to left-handed space; it splits each file mesh into one mesh per material,
// which are merged back here with the material number as face attribute.
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>

#include <cstring>
#include <vector>

#include "platform/fs/content_path.h"
#include "platform/gfx/d3dx_mesh.h"
#include "platform/gfx/d3dx_texture.h"

namespace {

constexpr unsigned ImportFlags = aiProcess_PreTransformVertices | aiProcess_ConvertToLeftHanded |
                                 aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                                 aiProcess_ValidateDataStructure;
// Files beyond this size are refused before parsing.
constexpr size_t MaxFileBytes = 256u << 20;

HRESULT Fail(HRESULT hr, std::string text) {
  SetD3DXLastErrorText(std::move(text));
  return hr;
}

struct MergedMaterial {
  D3DMATERIAL9 Material;
  std::string TextureFile;
};

D3DCOLORVALUE ColorOf(const aiMaterial& material, const char* key, unsigned type, unsigned index,
                      D3DCOLORVALUE fallback) {
  aiColor4D color;
  if (material.Get(key, type, index, color) != AI_SUCCESS) return fallback;
  return {color.r, color.g, color.b, color.a};
}

std::string TextureFileOf(const aiMaterial& material) {
  const aiTextureType types[] = {aiTextureType_DIFFUSE,  aiTextureType_NORMALS, aiTextureType_HEIGHT,
                                 aiTextureType_SPECULAR, aiTextureType_AMBIENT, aiTextureType_EMISSIVE};
  for (aiTextureType type : types) {
    aiString path;
    if (material.GetTexture(type, 0, &path) == AI_SUCCESS && path.length > 0) return path.C_Str();
  }
  return {};
}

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

HRESULT MergeScene(const aiScene& scene, MergedMesh& merged) {
  // Materials that faces use, in the file's order.
  std::vector<int> materialSlot(scene.mNumMaterials, -1);
  size_t vertexTotal = 0;
  for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
    const aiMesh& mesh = *scene.mMeshes[m];
    if (mesh.mMaterialIndex < scene.mNumMaterials) materialSlot[mesh.mMaterialIndex] = 0;
    vertexTotal += mesh.mNumVertices;
    merged.HasNormals |= mesh.HasNormals();
    merged.HasTex0 |= mesh.HasTextureCoords(0);
    merged.HasTex1 |= mesh.HasTextureCoords(1);
  }
  if (vertexTotal > 0xFFFF) return Fail(D3DXERR_INVALIDDATA, "X file has more than 65535 vertices");
  for (unsigned i = 0; i < scene.mNumMaterials; ++i) {
    if (materialSlot[i] < 0) continue;
    materialSlot[i] = static_cast<int>(merged.Materials.size());
    merged.Materials.push_back(ConvertMaterial(*scene.mMaterials[i]));
  }
  for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
    const aiMesh& mesh = *scene.mMeshes[m];
    const auto base = static_cast<uint32_t>(merged.Positions.size());
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
      const aiVector3D& p = mesh.mVertices[v];
      merged.Positions.push_back({p.x, p.y, p.z});
      const aiVector3D n = mesh.HasNormals() ? mesh.mNormals[v] : aiVector3D(0, 0, 0);
      merged.Normals.push_back({n.x, n.y, n.z});
      const aiVector3D t0 = mesh.HasTextureCoords(0) ? mesh.mTextureCoords[0][v] : aiVector3D(0, 0, 0);
      merged.Tex0.push_back({t0.x, t0.y});
      const aiVector3D t1 = mesh.HasTextureCoords(1) ? mesh.mTextureCoords[1][v] : aiVector3D(0, 0, 0);
      merged.Tex1.push_back({t1.x, t1.y});
    }
    const DWORD attribute =
        mesh.mMaterialIndex < scene.mNumMaterials ? static_cast<DWORD>(materialSlot[mesh.mMaterialIndex]) : 0;
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
      const aiFace& face = mesh.mFaces[f];
      if (face.mNumIndices != 3) continue;  // points and lines are not drawn
      bool valid = true;
      for (int k = 0; k < 3; ++k) valid &= face.mIndices[k] < mesh.mNumVertices;
      if (!valid) return Fail(D3DXERR_INVALIDDATA, "X file face refers to a missing vertex");
      for (int k = 0; k < 3; ++k) merged.Indices.push_back(static_cast<uint16_t>(base + face.mIndices[k]));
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
  if (sizeOfMemory > MaxFileBytes) return Fail(D3DXERR_INVALIDDATA, "X file too large");
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFileFromMemory(memory, sizeOfMemory, ImportFlags, "x");
  if (!scene || !scene->mRootNode) {
    return Fail(D3DXERR_INVALIDDATA, std::string("X file could not be read: ") + importer.GetErrorString());
  }
  MergedMesh merged;
  HRESULT hr = MergeScene(*scene, merged);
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
  SetD3DXLastErrorText({});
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
  if (FAILED(hr)) SetD3DXLastErrorText(std::string(filename) + ": " + D3DXLastErrorText());
  return hr;
}
