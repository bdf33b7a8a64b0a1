// The render objects drawn as meshes: a root with a ready flag, a transform level with a
// bounding box and a world matrix, a mesh level with the D3DX mesh and one material per
// subset, and a file level that loads a mesh from a z3d file or a DirectX .x file.
//
// Vertices are 40 bytes (position, normal, two texture coordinate pairs), indices 16-bit,
// and each material is one subset (attribute value = material number).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/geometry.h"
#include "engine/foundation/namespaces.h"
#include "engine/render/change_objects.h"
#include "engine/render/material_manager.h"
#include "engine/render/render_context.h"
#include "platform/gfx/d3dx/d3dx_mesh.h"

namespace zarv::engine {

class TX2Z3D_Mesh;

// The vertex layout of every mesh built here.
constexpr platform::DWORD MeshVertexFvf =
    platform::D3DFVF_XYZ | platform::D3DFVF_NORMAL | platform::D3DFVF_TEX2;
struct TMeshVertex {
  Vector3f Position;
  Vector3f Normal;
  Vector2f TexCoord;
  Vector2f TexCoord2;
};
static_assert(sizeof(TMeshVertex) == 40);

class TD3DObject {
 public:
  TD3DObject() = default;
  TD3DObject(const TD3DObject&) = delete;
  TD3DObject& operator=(const TD3DObject&) = delete;
  virtual ~TD3DObject() = default;

  virtual void SetMatrix() {}

  bool Ready = false;
  // The context the object was loaded or built for (not owned); it draws there. None:
  // nothing is created or drawn.
  TRenderContext* Context = nullptr;
};

class TD3DTransformObject : public TD3DObject {
 public:
  // Sets the world transform of the context's device to World.
  void SetMatrix() override;
  void SetWorld(const Matrix4f& matrix) { World = matrix; }
  // True when the box BoxMin..BoxMax, placed by World, lies outside the view frustum of
  // the context's view (or outside, without a context).
  bool OutsideFrustum() const;

  Vector3f BoxMax;
  Vector3f BoxMin;
  Matrix4f World = IdentityMatrix;
};

// What a model instance would create for a shadow-casting mesh; no program here turns
// shadows on, so it carries nothing of its own.
class TD3DShadowObject : public TD3DTransformObject {};

class TD3DMeshObject : public TD3DTransformObject {
 public:
  TD3DMeshObject() = default;
  ~TD3DMeshObject() override;

  // Draws every subset in material order, applying each material first when asked.
  // Without a mesh the user is told once (MissingMeshText); later draws only log it.
  void Render(bool applyMaterials);
  // Gives the faces of index range t (indexStarts[t] .. indexStarts[t + 1], in indices)
  // the attribute t, for every material t.
  void SetAttributeRanges(const std::vector<int32_t>& indexStarts);
  // Index of match number `occurrence` (from 0) of textureName among TextureNames,
  // ignoring letter case; -1 when there are not that many.
  int32_t FindMaterial(std::string_view textureName, int32_t occurrence) const;
  // Registers the material's texture: from textureFolder when it is there, else from the
  // main "texture\" folder, else under its bare name after a warning.
  void AssignTexture(std::string_view textureFolder, std::string_view textureName, int32_t material);
  // Drops the mesh and the buffers kept from .x loading.
  void ReleaseMesh();

  Matrix4f LocalMatrix = IdentityMatrix;
  platform::ComPtr<platform::ID3DXMesh> Mesh;
  OrientedBox Box;
  platform::ComPtr<platform::ID3DXBuffer> Adjacency;
  platform::ComPtr<platform::ID3DXBuffer> MaterialBuffer;
  platform::ComPtr<platform::ID3DXBuffer> EffectInstances;
  std::vector<TMaterialProp> Materials;
  std::vector<std::string> TextureNames;  // as the mesh file names them, one per material

 private:
  void ReportMissingMesh();
  bool MissingMeshShown = false;
};

inline constexpr const char* MissingMeshText = "Nilles Mesh!";

class TD3DMeshFileObject : public TD3DMeshObject {
 public:
  // A .x file (extension compared ignoring case) through D3DX, anything else as z3d, on
  // the context's device with its textures in the context's manager; the object then
  // draws in that context. textureFolder: where the mesh's textures are looked for first
  // (with trailing separator).
  virtual bool Load(TRenderContext& context, std::string_view fileName, std::string_view textureFolder);
  // Builds the mesh from a z3d record that is already in memory.
  bool LoadFromZ3d(TRenderContext& context, const TX2Z3D_Mesh& source, std::string_view fileName,
                   std::string_view textureFolder);

  // Draws one subset; the material override replaces the subset's material while it is
  // set. changeMatlList is accepted and not used. altMesh, when given, is drawn instead of
  // Mesh.
  platform::HRESULT DrawSubset(const std::vector<TChangeTex>* changeTexList,
                               const std::vector<TChangeMatl>* changeMatlList, bool applyMaterial,
                               platform::DWORD subset, bool setMatrix, platform::ID3DXMesh* altMesh);
  platform::HRESULT DrawFirstSubset(bool applyMaterial);

  bool Loaded = false;
  std::string FileName;
  std::vector<std::vector<float>> BoneWeights;  // per vertex one weight per bone, or none
  std::vector<int32_t> VertexBones;             // per vertex the dominant bone, -1 none
  std::vector<std::string> BoneNames;

 private:
  bool LoadXFile(std::string_view fileName, std::string_view textureFolder);
  bool LoadZ3dMeshFile(std::string_view fileName, std::string_view textureFolder);
  bool BuildFromZ3d(const TX2Z3D_Mesh& source, std::string_view textureFolder);
  void BuildBones(const TX2Z3D_Mesh& source);
  void FinishLoad();
};

// The reflection-target rule: a texture named "reflexion<N>.bmp" (exact letter case) makes
// the material a reflection target with number N (low 8 bits).
void ApplyReflectionTargetRule(const std::string& textureName, TMaterialProp& material);

// Why a z3d mesh cannot be built (a triangle naming a missing vertex or material), or ""
// when it can.
std::string Z3dMeshDefect(const TX2Z3D_Mesh& mesh);

}  // namespace zarv::engine
