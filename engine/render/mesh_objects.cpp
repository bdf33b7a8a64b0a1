/*
 * Loads meshes from z3d records or DirectX .x files into D3DX meshes and draws them one subset at
 * a time. Load and LoadFromZ3d set Context first, because every later step takes the device, the
 * content folders, the default material and the texture manager from it. Both load paths give each
 * subset a TMaterialProp copied from the context's DefaultMaterial, register its texture through
 * AssignTexture and apply the reflection-target rule. FinishLoad then derives the bounding box.
 * Drawing sets the world matrix, hands each subset's material to the context's material manager
 * and draws the subset.
 */
#include "engine/render/mesh_objects.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/foundation/log.h"
#include "engine/foundation/namespaces.h"
#include "engine/foundation/numbers.h"
#include "engine/meshformats/z3d_file.h"
#include "platform/fs/content_folders.h"
#include "platform/fs/content_path.h"
#include "platform/gfx/d3dx/d3dx_texture.h"

namespace zarv::engine {

using namespace zarv::platform;

namespace {

// Puts the text in front of the user as an error-severity message; only the one-time missing-mesh
// notice uses it.
void ShowPlainMessage(const std::string& text) {
  ReportToUser({ReportTopic::Message, ReportSeverity::Error, "", 0, text});
}

// The extension is lower-cased before comparing, so "car.X" also takes the D3DX path.
bool IsXFileName(std::string_view fileName) {
  return LowerCase1252(ExtractFileExt(fileName)) == ".x";
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Transform objects

void TD3DTransformObject::SetMatrix() {
  AddBenchEntry("Meshrendern - Matrix setzen/ausrechnen", 7);
  // Without a context or device, only the bench entry is recorded.
  if (Context && Context->D3DDevice) Context->D3DDevice->SetTransform(D3DTS_WORLD, &World);
}

bool TD3DTransformObject::OutsideFrustum() const {
  // The eight corners of the local box are moved into world space by World, then tested against
  // the frustum planes.
  Vector3f corners[8];
  TransformedBoxCorners(BoxMin, BoxMax, World, corners);
  // Without a context no view was ever set up: as with a frustum never built, it is outside.
  return BoxOutsideFrustum(Context ? Context->ViewFrustum : TViewFrustum{}, corners);
}

// ---------------------------------------------------------------------------------------
// Mesh objects

TD3DMeshObject::~TD3DMeshObject() {
  ReleaseMesh();
}

void TD3DMeshObject::ReleaseMesh() {
  // The three buffers are only filled by .x loading; on a z3d mesh resetting them changes nothing.
  EffectInstances.Reset();
  MaterialBuffer.Reset();
  Adjacency.Reset();
  Mesh.Reset();
}

void TD3DMeshObject::Render(bool applyMaterials) {
  SetMatrix();
  // The world matrix is set once for all subsets, and subset i takes Materials[i] because the
  // attribute value equals the material number. With no materials nothing is drawn and no
  // missing-mesh report is made.
  for (size_t i = 0; i < Materials.size(); ++i) {
    AddBenchEntry("Meshrendern - Load Material", 7);
    if (applyMaterials && Context && Context->MaterialManager)
      Context->MaterialManager->ApplyMaterial(Materials[i], nullptr);
    AddBenchEntry("Meshrendern - Commit Changes", 7);
    AddBenchEntry("Meshrendern - DrawSubset", 7);
    if (Mesh) {
      Mesh->DrawSubset(static_cast<DWORD>(i));
    } else {
      // Reported per subset: for three materials on the first draw, the first subset shows the box
      // and the other two only log.
      ReportMissingMesh();
    }
  }
}

// Drawing runs every frame: a box each time would leave the window unusable, so the user
// sees it once for this object and the log gets the rest.
void TD3DMeshObject::ReportMissingMesh() {
  if (MissingMeshShown) {
    WriteLog(std::string(MissingMeshText) + " (drawn again without its mesh)", LogLevel::Warning);
    return;
  }
  MissingMeshShown = true;
  ShowPlainMessage(MissingMeshText);
}

void TD3DMeshObject::SetAttributeRanges(const std::vector<int32_t>& indexStarts) {
  if (!Mesh) return;
  DWORD* attributes = nullptr;
  // When the lock fails the attributes stay as they were.
  if (FAILED(Mesh->LockAttributeBuffer(D3DLOCK_DISCARD, &attributes))) return;
  const int64_t faceCount = Mesh->GetNumFaces();
  for (size_t t = 0; t < Materials.size() && t + 1 < indexStarts.size(); ++t) {
    // Ranges are in indices, so they are divided by 3 into faces and clamped to 0..faceCount.
    // Example: indexStarts {0, 30, 66} gives faces 0..9 attribute 0 and faces 10..21 attribute 1.
    // Only as many ranges as both materials and starts allow are written.
    const int64_t first = std::max<int64_t>(indexStarts[t] / 3, 0);
    const int64_t end = std::min<int64_t>(indexStarts[t + 1] / 3, faceCount);
    for (int64_t face = first; face < end; ++face) attributes[face] = static_cast<DWORD>(t);
  }
  Mesh->UnlockAttributeBuffer();
}

int32_t TD3DMeshObject::FindMaterial(std::string_view textureName, int32_t occurrence) const {
  int32_t matches = 0;
  for (size_t i = 0; i < TextureNames.size(); ++i) {
    if (!SameTextNoCase(TextureNames[i], textureName)) continue;
    // Example: names {"a.bmp", "A.BMP", "b.bmp"}; occurrence 1 of "a.bmp" returns 1, occurrence 2
    // returns -1. A negative occurrence never matches.
    if (matches == occurrence) return static_cast<int32_t>(i);
    ++matches;
  }
  return -1;
}

void TD3DMeshObject::AssignTexture(std::string_view textureFolder, std::string_view textureName,
                                   int32_t material) {
  // An index outside Materials is ignored.
  if (material < 0 || static_cast<size_t>(material) >= Materials.size()) return;
  const TContentFolders& folders = Context ? Context->Folders() : WorkingFolderLookup();
  std::string folder;
  // Lookup order is the given folder, then "texture\", then the bare name; a texture missing from
  // both folders is still registered with an empty folder after the warning.
  if (folders.FileExists(std::string(textureFolder) + std::string(textureName))) {
    folder = std::string(textureFolder);
  } else if (folders.FileExists("texture\\" + std::string(textureName))) {
    folder = "texture\\";
  } else {
    WriteLog("Did not find texture file \"" + std::string(textureName) + "\"!", LogLevel::Warning);
  }
  // Without a texture manager the material keeps its TextureIndex, for a fresh load
  // DefaultMaterial's -1.
  if (!Context || !Context->TextureManager) return;
  Materials[static_cast<size_t>(material)].TextureIndex =
      Context->TextureManager->GetTexture(folder + std::string(textureName), true, false, false, false);
}

void ApplyReflectionTargetRule(const std::string& textureName, TMaterialProp& material) {
  static constexpr std::string_view Prefix = "reflexion";
  static constexpr std::string_view Suffix = ".bmp";
  // Example: "reflexion300.bmp" has ".bmp" at 12, which is 16 minus 4. The digits "300" parse, and
  // 300 & 0xFF gives ReflexionIndex 44.
  if (textureName.compare(0, Prefix.size(), Prefix) != 0) return;
  const size_t suffixAt = textureName.find(Suffix);
  // find returns the first ".bmp", so "reflexion1.bmp.bmp" is rejected because that match does not
  // end the name.
  if (suffixAt == std::string::npos || suffixAt + Suffix.size() != textureName.size()) return;
  if (suffixAt < Prefix.size()) return;
  int number = 0;
  if (!TryStrToInt(std::string_view(textureName).substr(Prefix.size(), suffixAt - Prefix.size()), number))
    return;
  material.MeshEnvMap = true;
  material.ReflexionIndex = static_cast<uint8_t>(number & 0xFF);
}

// ---------------------------------------------------------------------------------------
// Mesh file objects

bool TD3DMeshFileObject::Load(TRenderContext& context, std::string_view fileName,
                              std::string_view textureFolder) {
  Context = &context;
  FileName = std::string(fileName);
  const bool built =
      IsXFileName(fileName) ? LoadXFile(fileName, textureFolder) : LoadZ3dMeshFile(fileName, textureFolder);
  // On failure Loaded and the box are left as they were.
  if (!built) return false;
  FinishLoad();
  return true;
}

bool TD3DMeshFileObject::LoadFromZ3d(TRenderContext& context, const TX2Z3D_Mesh& source,
                                     std::string_view fileName, std::string_view textureFolder) {
  Context = &context;
  FileName = std::string(fileName);
  Mesh.Reset();
  if (!BuildFromZ3d(source, textureFolder)) return false;
  FinishLoad();
  return true;
}

void TD3DMeshFileObject::FinishLoad() {
  // Example: BoxMin (-1, 0, -2) and BoxMax (3, 2, 2) give half extents (2, 1, 2) and centre (1, 1,
  // 0), on the world axes.
  MeshBoundingBox(Mesh.Get(), &BoxMin, &BoxMax);
  Box.Axes[0] = Vector3f{1, 0, 0};
  Box.Axes[1] = Vector3f{0, 1, 0};
  Box.Axes[2] = Vector3f{0, 0, 1};
  Box.HalfExtents[0] = (BoxMax.x - BoxMin.x) / 2;
  Box.HalfExtents[1] = (BoxMax.y - BoxMin.y) / 2;
  Box.HalfExtents[2] = (BoxMax.z - BoxMin.z) / 2;
  Box.Center = Vector3f{(BoxMax.x + BoxMin.x) / 2, (BoxMax.y + BoxMin.y) / 2, (BoxMax.z + BoxMin.z) / 2};
  Loaded = true;
}

bool TD3DMeshFileObject::LoadZ3dMeshFile(std::string_view fileName, std::string_view textureFolder) {
  Mesh.Reset();
  std::unique_ptr<TX2Z3D_Mesh> source;
  if (const TStatus loaded = zarv::engine::LoadZ3dFile(Context->Folders(), fileName, source); !loaded) {
    // A failed read is shown to the user; a successful read that yields no record fails without a
    // message.
    ReportToUser(loaded.Report());
    return false;
  }
  if (!source) return false;
  return BuildFromZ3d(*source, textureFolder);
}

std::string Z3dMeshDefect(const TX2Z3D_Mesh& mesh) {
  // Triangles are checked in order, and only the first defect is returned. Example: with 4
  // vertices, triangle 2 naming vertex 4 gives "triangle 2 names vertex 4 of 4". A mesh without
  // triangles yields "".
  const int64_t vertexCount = mesh.VertexCount();
  const int64_t materialCount = static_cast<int64_t>(mesh.Materials.size());
  for (size_t t = 0; t < mesh.Triangles.size(); ++t) {
    const TX2Z3D_Triangle& triangle = mesh.Triangles[t];
    for (const int32_t corner : triangle.Indices) {
      if (corner < 0 || corner >= vertexCount) {
        return "triangle " + IntToStr(static_cast<long long>(t)) + " names vertex " + IntToStr(corner) +
               " of " + IntToStr(vertexCount);
      }
    }
    if (triangle.MaterialIndex < 0 || triangle.MaterialIndex >= materialCount) {
      return "triangle " + IntToStr(static_cast<long long>(t)) + " names material " +
             IntToStr(triangle.MaterialIndex) + " of " + IntToStr(materialCount);
    }
  }
  return "";
}

bool TD3DMeshFileObject::BuildFromZ3d(const TX2Z3D_Mesh& source, std::string_view textureFolder) {
  // Cleared first so that bone data from an earlier build does not survive a rebuild from a mesh
  // without bones.
  BoneWeights.clear();
  BoneNames.clear();
  VertexBones.clear();

  // Indices are checked here, before anything reaches a device buffer: the reader does not.
  const std::string defect = Z3dMeshDefect(source);
  if (!defect.empty()) {
    WriteLog("The z3d file \"" + FileName + "\" is broken: " + defect + "!", LogLevel::Error);
    return false;
  }

  ID3DXMesh* created = nullptr;
  // One face per triangle and one vertex per source vertex, in the managed pool, in the common
  // 40-byte layout.
  const HRESULT createResult =
      D3DXCreateMeshFVF(static_cast<DWORD>(source.TriangleCount()), static_cast<DWORD>(source.VertexCount()),
                        D3DXMESH_MANAGED, MeshVertexFvf, Context->D3DDevice, &created);
  LogD3DError(createResult, "Z3D Mesh: Create", LogLevel::Error);
  Mesh = ComPtr<ID3DXMesh>(created);
  if (FAILED(createResult) || !Mesh) {
    Mesh.Reset();
    return false;
  }

  void* vertexData = nullptr;
  HRESULT result = Mesh->LockVertexBuffer(0, &vertexData);
  LogD3DError(result, "Z3D Mesh: Get Vertex Buffer", LogLevel::Warning);
  if (FAILED(result)) return false;
  auto* vertices = static_cast<TMeshVertex*>(vertexData);
  for (size_t v = 0; v < source.Vertices.size(); ++v) {
    const TX2Z3D_Vertex& from = source.Vertices[v];
    vertices[v].Position = from.Position;
    vertices[v].Normal = from.Normal;
    vertices[v].TexCoord = from.TexCoord;
    // The second coordinate pair is the position's x and z: a vertex at (5, 1, -3) gets (5, -3).
    vertices[v].TexCoord2 = Vector2f{from.Position.x, from.Position.z};
  }
  Mesh->UnlockVertexBuffer();

  void* indexData = nullptr;
  result = Mesh->LockIndexBuffer(0, &indexData);
  LogD3DError(result, "Z3D Mesh: Get Index Buffer", LogLevel::Warning);
  if (FAILED(result)) return false;
  // Indices are 16-bit, as the vertex layout of these meshes requires.
  auto* indices = static_cast<uint16_t*>(indexData);
  for (size_t t = 0; t < source.Triangles.size(); ++t) {
    for (int corner = 0; corner < 3; ++corner) {
      indices[t * 3 + static_cast<size_t>(corner)] =
          static_cast<uint16_t>(source.Triangles[t].Indices[corner]);
    }
  }
  // The unlock result is kept and returned at the end, so a failed unlock makes the build report
  // failure after the materials are filled in.
  const HRESULT indexUnlock = Mesh->UnlockIndexBuffer();

  DWORD* attributes = nullptr;
  // Triangle t gets its material index as attribute, which makes subset t equal material t. If the
  // lock fails, no attribute is written.
  if (SUCCEEDED(Mesh->LockAttributeBuffer(D3DLOCK_DISCARD, &attributes))) {
    for (size_t t = 0; t < source.Triangles.size(); ++t) {
      attributes[t] = static_cast<DWORD>(source.Triangles[t].MaterialIndex);
    }
    Mesh->UnlockAttributeBuffer();
  }

  Materials.assign(source.Materials.size(), Context->DefaultMaterial);
  TextureNames.assign(source.Materials.size(), std::string());
  for (size_t i = 0; i < source.Materials.size(); ++i) {
    const TX2Z3D_Material& from = source.Materials[i];
    TextureNames[i] = from.TextureFileName;
    AssignTexture(textureFolder, from.TextureFileName, static_cast<int32_t>(i));
    D3DMATERIAL9& material = Materials[i].Material;
    material.Diffuse = from.Diffuse;
    // The file's ambient colour is replaced by white.
    material.Ambient = D3DCOLORVALUE{1, 1, 1, 1};
    material.Specular = from.Specular;
    material.Emissive = from.Emissive;
    material.Power = from.Power;
    Materials[i].FreeTexIndices.clear();
    // Applied after the texture name is stored; it only sets MeshEnvMap and ReflexionIndex.
    ApplyReflectionTargetRule(TextureNames[i], Materials[i]);
  }

  LocalMatrix = source.Transform;
  if (!source.Bones.empty()) BuildBones(source);
  return SUCCEEDED(indexUnlock);
}

void TD3DMeshFileObject::BuildBones(const TX2Z3D_Mesh& source) {
  // Weights go into a vertex-by-bone grid, with row v holding every bone's weight for vertex v.
  const size_t vertexCount = source.Vertices.size();
  const size_t boneCount = source.Bones.size();
  for (const TX2Z3D_Weights& bone : source.Bones) BoneNames.push_back(bone.BoneName);

  // The first entry of a bone that names a vertex gives that vertex its weight.
  std::vector<float> weights(vertexCount * boneCount, 0.0f);
  std::vector<bool> named(vertexCount * boneCount, false);
  for (size_t j = 0; j < boneCount; ++j) {
    const TX2Z3D_Weights& bone = source.Bones[j];
    const size_t entries = std::min(bone.VertexIndices.size(), bone.Weights.size());
    for (size_t e = 0; e < entries; ++e) {
      const size_t v = bone.VertexIndices[e];
      // Vertex numbers beyond the mesh are skipped. When a bone lists a vertex twice, say with 0.3
      // and then 0.7, the 0.3 stays.
      if (v >= vertexCount || named[v * boneCount + j]) continue;
      named[v * boneCount + j] = true;
      weights[v * boneCount + j] = bone.Weights[e];
    }
  }

  BoneWeights.assign(vertexCount, std::vector<float>());
  VertexBones.assign(vertexCount, -1);
  for (size_t v = 0; v < vertexCount; ++v) {
    const float* vertexWeights = &weights[v * boneCount];
    float sum = 0;
    for (size_t j = 0; j < boneCount; ++j) sum += vertexWeights[j];
    // A vertex that no bone weights keeps an empty weight list and bone -1.
    if (sum == 0) continue;
    std::vector<float>& normalised = BoneWeights[v];
    normalised.resize(boneCount);
    size_t dominant = 0;
    for (size_t j = 0; j < boneCount; ++j) {
      // Each weight is divided by the row's sum: weights 1 and 3 become 0.25 and 0.75, and bone 1
      // becomes dominant. Because the comparison is strict, a tie keeps the lower bone.
      normalised[j] = vertexWeights[j] / sum;
      if (normalised[j] > normalised[dominant]) dominant = j;
    }
    VertexBones[v] = static_cast<int32_t>(dominant);
  }
}

bool TD3DMeshFileObject::LoadXFile(std::string_view fileName, std::string_view textureFolder) {
  // Drops any earlier mesh and buffers before the out-parameters are refilled.
  ReleaseMesh();
  DWORD materialCount = 0;
  ID3DXMesh* loaded = nullptr;
  // The mesh function opens the file by its content path: a relative one inside the main folder.
  const std::string path = Context->Folders().InMainFolder(fileName);
  const HRESULT result =
      D3DXLoadMeshFromXA(path.c_str(), D3DXMESH_MANAGED, Context->D3DDevice,
                         Adjacency.ReleaseAndGetAddressOf(), MaterialBuffer.ReleaseAndGetAddressOf(),
                         EffectInstances.ReleaseAndGetAddressOf(), &materialCount, &loaded);
  Mesh = ComPtr<ID3DXMesh>(loaded);
  if (FAILED(result) || !Mesh) {
    // Releases the buffers too, so a failed load leaves no partial state.
    ReleaseMesh();
    return false;
  }
  // The file loaded but something in it was left out.
  if (!D3DXLastErrorText().empty()) WriteLog(D3DXLastErrorText(), LogLevel::Warning);
  // Every mesh object carries the same 40-byte vertices, whatever the file held; a second
  // coordinate set the file lacks stays zero.
  if (Mesh->GetFVF() != MeshVertexFvf) {
    ID3DXMesh* converted = nullptr;
    const HRESULT cloned =
        Mesh->CloneMeshFVF(D3DXMESH_MANAGED, MeshVertexFvf, Context->D3DDevice, &converted);
    LogD3DError(cloned, "X Mesh: Clone", LogLevel::Error);
    if (FAILED(cloned) || !converted) {
      ReleaseMesh();
      return false;
    }
    Mesh = ComPtr<ID3DXMesh>(converted);
  }

  // Without a material buffer the mesh gets no materials.
  const auto* xMaterials =
      MaterialBuffer ? static_cast<const D3DXMATERIAL*>(MaterialBuffer->GetBufferPointer()) : nullptr;
  if (!xMaterials) materialCount = 0;
  Materials.assign(materialCount, Context->DefaultMaterial);
  TextureNames.assign(materialCount, std::string());
  for (DWORD i = 0; i < materialCount; ++i) {
    // The file's material is copied and only the textured ones get a white ambient colour.
    // Materials[i] itself keeps the TextureIndex that AssignTexture set, because only its Material
    // field is replaced below.
    D3DMATERIAL9 material = xMaterials[i].MatD3D;
    const char* textureFile = xMaterials[i].pTextureFilename;
    TextureNames[i] = textureFile ? std::string(textureFile) : std::string();
    if (!TextureNames[i].empty()) {
      material.Ambient.r = 1.0f;
      material.Ambient.g = 1.0f;
      material.Ambient.b = 1.0f;
      AssignTexture(textureFolder, TextureNames[i], static_cast<int32_t>(i));
    }
    ApplyReflectionTargetRule(TextureNames[i], Materials[i]);
    Materials[i].Material = material;
    Materials[i].FreeTexIndices.clear();
  }
  return true;
}

HRESULT TD3DMeshFileObject::DrawSubset(const std::vector<TChangeTex>* changeTexList,
                                       const std::vector<TChangeMatl>* /*changeMatlList*/, bool applyMaterial,
                                       DWORD subset, bool setMatrix, ID3DXMesh* altMesh) {
  if (setMatrix) SetMatrix();
  AddBenchEntry("Meshrendern - Vorbereitung", 7);
  if (applyMaterial) {
    // A set override wins over the subset's own material. A subset beyond Materials with no
    // override is drawn without applying any material.
    const TMaterialProp* material = Context ? Context->MaterialOverride : nullptr;
    if (!material && subset < Materials.size()) material = &Materials[subset];
    AddBenchEntry("Meshrendern - Load Material", 7);
    if (material && Context && Context->MaterialManager)
      Context->MaterialManager->ApplyMaterial(*material, changeTexList);
  }
  AddBenchEntry("Meshrendern - Commit Changes", 7);
  AddBenchEntry("Meshrendern - DrawSubset", 7);
  // altMesh is drawn after the material of this object's subset is applied.
  ID3DXMesh* mesh = altMesh ? altMesh : Mesh.Get();
  if (!mesh) return D3DERR_INVALIDCALL;
  return mesh->DrawSubset(subset);
}

HRESULT TD3DMeshFileObject::DrawFirstSubset(bool applyMaterial) {
  // Subset 0 with the matrix set and no change lists.
  return DrawSubset(nullptr, nullptr, applyMaterial, 0, true, nullptr);
}

}  // namespace zarv::engine
