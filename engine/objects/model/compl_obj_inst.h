// A placed copy of a model: its world matrix, the current values of its animations, its
// own copies of the mesh materials, texture and material changes, text and free textures,
// light sprites, interior lights and smoke. The placed scenery object owns one, hands it
// its variables and drives it each frame: Update, SetMeshTransforms, CheckVisibility,
// Render. The model is shared and read only (the smoke sources excepted, see TRauchInst).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/curves.h"
#include "engine/foundation/geometry.h"
#include "engine/objects/model/compl_obj.h"
#include "engine/objects/model/smoke_emitter.h"
#include "engine/render/change_objects.h"
#include "engine/render/material_manager.h"
#include "engine/render/mesh_objects.h"

namespace zarv::engine {

// A light sprite of a mesh, placed in the world. Its drawing belongs to the host renderer.
struct TLampe {
  const TLampensetting* Setting = nullptr;  // not owned
  Vector3f Position;
  Vector3f Direction;
  Vector3f Direction2;
  float Brightness = 0;
};

struct TInteriorLightRecord {
  platform::D3DLIGHT9 Light{};
  bool On = false;
};

struct TAnimSubMeshInst {
  std::unique_ptr<TD3DShadowObject> ShadowVolume;
  Matrix4f World = IdentityMatrix;
  Matrix4f Local = IdentityMatrix;  // the animation matrix
  std::vector<TMaterialProp> Materials;
  bool MeshVisible = true;
  std::vector<TLampe> Lamps;
  std::vector<TInteriorLightRecord> InteriorLightRecords;
  std::vector<float> AnimValues;
  platform::ComPtr<platform::ID3DXMesh> SkinnedMesh;
  bool NeedsSkinning = false;
};

// The sentinel that no string equals, so that the first refresh always loads.
inline const std::string FreeTexSentinel = "&%$\xA7$";

struct TFreeTexInst {
  int32_t Texture = -1;
  std::string LastName = FreeTexSentinel;
};

// A smoke source of one instance: its emitter and where each of the thirteen parameters
// is read (the constant in the source or the variable's storage).
struct TRauchInst {
  TRauch* Rauch = nullptr;  // the model's, shared with the other instances
  TPartikelemitter Emitter;
  std::array<const float*, TRauch::ParameterCount> Parameters{};

  float Parameter(size_t k) const { return Parameters[k] ? *Parameters[k] : 0.0f; }
  // Sets the emitter from the bound parameters and the source's world matrix.
  void ApplyParameters();
};

class TComplObjInst {
 public:
  TComplObjInst() = default;
  TComplObjInst(const TComplObjInst&) = delete;
  TComplObjInst& operator=(const TComplObjInst&) = delete;
  // A move keeps the references into the lists valid (they point into heap storage).
  TComplObjInst(TComplObjInst&&) = default;
  TComplObjInst& operator=(TComplObjInst&&) = default;
  ~TComplObjInst() { Destroy(); }

  // Binds the render context and the model (neither owned; both outlive the instance). The
  // instance draws in that context and reads its view, switches and frame counters. The
  // owner then sets VarSlots.
  void Create(TRenderContext& context, TComplObj* model);
  // Builds the per-instance lists. The owner then sizes StringValues.
  void Prepare();
  // One frame: animations, changes, visibility switches, lamps, smoke, interior lights.
  void Update(const Matrix4f& world, float scale);
  // Copies each mesh's World into the mesh for shadows and picking.
  void SetMeshTransforms();
  // Distance, apparent size, range, minimum size and frustum; sets Visible.
  void CheckVisibility();
  void Render(bool shadowPass);
  // Frees everything Prepare built; the instance can be prepared again.
  void Destroy();

  // Draws the text textures: all of them, or only those whose string changed.
  void RefreshTextTextures(bool all);
  void RefreshFreeTextures();
  void Skin();

  int32_t CurrentLod = 0;
  float Distance = 0;
  float RangeRatio = 0;
  float ApparentSize = 0;
  bool LowTextureDetail = false;
  bool Visible = false;
  bool ForceFreeTexRefresh = false;
  float TextRefreshRequest = 0;
  TRenderContext* Context = nullptr;
  TComplObj* Model = nullptr;
  uint8_t ViewMask = 4;
  const TVarList* VarSlots = nullptr;  // the owner's slot table
  TArrayOfString StringValues;
  std::vector<TChangeTex> ChangeTexs;
  std::vector<TChangeMatl> ChangeMatls;
  std::vector<TFreeTexInst> FreeTexInsts;
  std::vector<std::unique_ptr<TRauchInst>> SmokeInsts;
  bool TextsDrawn = false;
  std::vector<platform::ComPtr<platform::IDirect3DTexture9>> TextTextureObjects;
  TArrayOfString TextTextureStrings;
  Matrix4f WorldMatrix = IdentityMatrix;
  Matrix4f ShadowMatrix = IdentityMatrix;
  std::vector<TAnimSubMeshInst> MeshInsts;
  std::vector<TInteriorLightRecord*> InteriorLightRefs;  // into MeshInsts
  int32_t LastSkinFrame = -1;
  std::vector<Matrix4f> ExternalBones;
  // Per free texture the texture drawn in its place (-1 none), as drawing reads it.
  std::vector<int32_t> FreeTexValues;

 private:
  // Variable v's storage, or none when v is not a valid slot.
  float* Slot(int32_t v) const;
  void TranslateMeshes(float scale);
  Matrix4f AnimationMatrix(const TAnimSubMesh& mesh, TAnimSubMeshInst& inst);
  void RefreshMaterials();
  void WriteComplexTextureChangeVariables();
  void RefreshTextureChanges();
  void PlaceMeshParts();
  void ApplySmokeParameters();
  void PlaceInteriorLights();
  void PrepareMesh(const TAnimSubMesh& mesh, TAnimSubMeshInst& inst);
  void PrepareSkinning(TAnimSubMesh& mesh, TAnimSubMeshInst& inst);
  void DrawTextTexture(size_t n);
  void RenderMeshes(bool shadowPass);
  void DrawMesh(TAnimSubMesh& mesh, TAnimSubMeshInst& inst);
  void SetInteriorLights(const TAnimSubMesh& mesh);
  void SetIlluminationLights(const TAnimSubMesh& mesh);
  void SkinMesh(const TAnimSubMesh& mesh, TAnimSubMeshInst& inst);
  void RenderSmoke();

  // The host's light switches as Render found them (lights 0 to 7).
  std::array<platform::BOOL, 8> hostLights_{};
};

// The free-texture string as a file name: characters no file name may hold become "%".
std::string FreeTextureFileName(const std::string& name);
// Rounds to the nearest integer with halves to even; false for values no int32 holds.
bool RoundToInt(float value, int32_t& result);
// Truncates toward zero; false for values no int32 holds.
bool TruncateToInt(float value, int32_t& result);
// One animation value after smoothing towards the target s from the previous value p.
float SmoothAnimValue(float target, float previous, float delay, float maxSpeed, float frameTimeMs);

}  // namespace zarv::engine
