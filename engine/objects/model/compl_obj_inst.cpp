/*
 * Gives each placed copy of a shared TComplObj its own state and draws it. Create binds the render
 * context and model, then Prepare builds per-copy lists that match the model's meshes by index:
 * copied materials, lamps, interior light records, smoke emitters tied to variable slots or model
 * constants, and skinning clones. VarSlots must be set before Prepare, because the smoke
 * parameters take their slot pointers then. Each frame Update derives the mesh matrices from the
 * animation steps and then places lamps, smoke and interior lights from them. CheckVisibility sets
 * Visible, Distance and ApparentSize, which Render then uses to pick the level of detail, skin and
 * draw. The model's smoke sources are shared, so each copy writes its matrix into them just before
 * reading it back.
 */
#include "engine/objects/model/compl_obj_inst.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/log.h"
#include "engine/foundation/namespaces.h"
#include "engine/render/camera.h"
#include "engine/render/d3d_init.h"
#include "engine/render/texture_manager.h"
#include "platform/fs/content_path.h"

namespace zarv::engine {

using namespace zarv::platform;

namespace {

// Device lights 4 to 7 carry a mesh's interior lights.
constexpr DWORD FirstInteriorDeviceLight = 4;
// Device lights 0 to 7: RenderMeshes saves and restores the enable state of each, and
// SetInteriorLights fills from 4 up to this bound.
constexpr DWORD DeviceLightCount = 8;
// Beyond this an integer cast of a float is not defined.
constexpr float IntLimit = 2.0e9f;

// The sign is tested before the unsigned cast, so -1 (the "none" of every Var field) cannot wrap
// into a large index that passes.
bool ValidIndex(int32_t index, size_t count) {
  return index >= 0 && static_cast<size_t>(index) < count;
}

// NaN, both infinities and negatives all become 0, so a broken delay or speed counts as not set.
float NonNegative(float value) {
  return std::isfinite(value) && value > 0 ? value : 0.0f;
}

// D3DX row-vector order: a point multiplied by the result goes through a first, then b.
Matrix4f Multiply(const Matrix4f& a, const Matrix4f& b) {
  Matrix4f result;
  D3DXMatrixMultiply(&result, &a, &b);
  return result;
}

// Red sits in the low byte. For example, 0x0080FF gives red 1.0, green 128/255 ≈ 0.502, blue 0 and
// alpha 0.
D3DCOLORVALUE ColourOf(int32_t colour) {
  return D3DCOLORVALUE{static_cast<float>(colour & 0xFF) / 255.0f,
                       static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                       static_cast<float>((colour >> 16) & 0xFF) / 255.0f, 0.0f};
}

// Out-of-range and non-finite values are clamped before rounding. For example, 0.5 gives
// lround(127.5) = 128, 1.7 gives 255 and NaN gives 0.
uint8_t ColourByte(float value) {
  const float clamped = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
  return static_cast<uint8_t>(std::lround(clamped * 255.0f));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Helpers

bool RoundToInt(float value, int32_t& result) {
  // Refuses NaN, infinities and magnitudes of 2e9 and above, so the cast stays inside int32. Under
  // the default rounding mode, ties go to even: 2.5 gives 2 and 3.5 gives 4.
  if (!std::isfinite(value) || std::fabs(value) >= IntLimit) return false;
  result = static_cast<int32_t>(std::nearbyint(value));
  return true;
}

// Rounds toward zero: 2.9 gives 2 and -0.5 gives 0. Out-of-range values are refused as in
// RoundToInt.
bool TruncateToInt(float value, int32_t& result) {
  if (!std::isfinite(value) || std::fabs(value) >= IntLimit) return false;
  result = static_cast<int32_t>(std::trunc(value));
  return true;
}

// Moves previous toward target by one frame. Delay is a share per second, capped at the whole gap.
// MaxSpeed caps the move in units per second. With a frame time of 0 or below, the value stays at
// previous unless both limits are off.
float SmoothAnimValue(float target, float previous, float delay, float maxSpeed, float frameTimeMs) {
  delay = NonNegative(delay);
  maxSpeed = NonNegative(maxSpeed);
  const float frameTime = NonNegative(frameTimeMs);
  const float step = maxSpeed * frameTime / 1000.0f;
  const float share = std::min(frameTime / 1000.0f * delay, 1.0f);
  // The tests run after NonNegative, so negative or NaN settings also count as off, and the value
  // jumps straight to the target.
  if (delay == 0 && maxSpeed == 0) return target;
  // Speed only. For example, previous 0, target 10, speed 20/s and a 20 ms frame give a step of
  // 0.4, so the result is 0.4.
  if (delay == 0) return previous + std::clamp(target - previous, -step, step);
  // Delay only: an exponential approach. With delay 5 and a 20 ms frame the share is 0.1, so from
  // 0 toward 10 the value becomes 1. A frame of 200 ms or more reaches the target at once.
  if (maxSpeed == 0) return previous + share * (target - previous);
  // Both limits: the delay's move is then capped by the speed. With the two examples above, min(1,
  // 0.4) gives 0.4.
  return previous + std::clamp(share * (target - previous), -step, step);
}

// Replaces each of / ? * " < > | with '%', so "A/B?" becomes "A%B%". Backslashes and ':' pass
// through unchanged.
std::string FreeTextureFileName(const std::string& name) {
  std::string result = name;
  for (char& c : result) {
    if (c == '/' || c == '?' || c == '*' || c == '"' || c == '<' || c == '>' || c == '|') c = '%';
  }
  return result;
}

// Maps the 13 parameters onto the emitter in order; 10 to 12 become the red, green and blue bytes.
// Velocity and emission point go through the source's WorldMatrix, which ApplySmokeParameters has
// just set for this copy.
void TRauchInst::ApplyParameters() {
  const Matrix4f& world = Rauch->WorldMatrix;
  Vector3f direction = Rauch->Direction;
  // The direction is normalised, so parameter 2 alone sets the speed.
  D3DXVec3Normalize(&direction, &direction);
  Emitter.EmissionRate = Parameter(0);
  Emitter.Lifetime = Parameter(1);
  Emitter.Velocity = TransformDirection(direction * Parameter(2), world);
  Emitter.EmissionPoint = TransformPoint(Rauch->Position, world);
  Emitter.SpeedVariation = Parameter(3);
  Emitter.Damping = Parameter(4);
  Emitter.Gravity = Parameter(5);
  Emitter.BirthSize = Parameter(6);
  Emitter.SizeGrowth = Parameter(7);
  Emitter.BirthOpacity = Parameter(8);
  Emitter.StoredValue = Parameter(9);
  Emitter.Colour =
      D3DCOLOR_ARGB(0xFF, ColourByte(Parameter(10)), ColourByte(Parameter(11)), ColourByte(Parameter(12)));
}

// ---------------------------------------------------------------------------------------
// Life cycle

void TComplObjInst::Create(TRenderContext& context, TComplObj* model) {
  // Drops the lists built for any earlier model. Prepare must follow, because Create leaves them
  // empty; a LastSkinFrame of -1 means no frame has been skinned yet.
  Destroy();
  Context = &context;
  Model = model;
  ViewMask = 4;
  ShadowMatrix = IdentityMatrix;
  LastSkinFrame = -1;
  ExternalBones.clear();
}

// Returns null when there are no slots or v is -1 or out of range. Callers treat null as "no
// variable".
float* TComplObjInst::Slot(int32_t v) const {
  if (!VarSlots || !ValidIndex(v, VarSlots->size())) return nullptr;
  return (*VarSlots)[static_cast<size_t>(v)];
}

// Rebuilds every per-copy list from the current Model. The change objects and the smoke parameters
// take VarSlots as it is now.
void TComplObjInst::Prepare() {
  Destroy();
  if (!Model) return;
  for (const auto& master : Model->TexChangeMasters) ChangeTexs.emplace_back(master.get(), VarSlots);
  for (const auto& master : Model->MatlChangeMasters) ChangeMatls.emplace_back(master.get(), VarSlots);
  // Each per-copy list is indexed like Model->Meshes; every later loop pairs the two by index.
  MeshInsts.resize(Model->Meshes.size());
  for (size_t i = 0; i < Model->Meshes.size(); ++i) {
    // One smoothed value per animation step, starting at 0.
    MeshInsts[i].AnimValues.assign(Model->Meshes[i]->Animations.size(), 0.0f);
    PrepareSkinning(*Model->Meshes[i], MeshInsts[i]);
  }
  TextTextureObjects.resize(Model->TextTextures.size());
  TextTextureStrings.resize(Model->TextTextures.size());
  FreeTexInsts.resize(Model->FreeTextures.size());
  // -1 means no texture until RefreshFreeTextures loads one.
  FreeTexValues.assign(Model->FreeTextures.size(), -1);
  // PrepareMesh numbers the smoke emitters by SmokeInsts.size() + 1, so they count 1, 2, … across
  // the meshes in order.
  for (size_t i = 0; i < Model->Meshes.size(); ++i) PrepareMesh(*Model->Meshes[i], MeshInsts[i]);
  // The references into the records are taken once every list has its final size.
  for (TAnimSubMeshInst& inst : MeshInsts) {
    // The references follow the model's numbering of interior lights, meshes in order, which
    // InteriorLightSlots indexes. They point into the records' vectors, so those vectors must not
    // grow while the references are held.
    for (TInteriorLightRecord& record : inst.InteriorLightRecords) InteriorLightRefs.push_back(&record);
  }
}

// Clones the shared mesh so that skinned positions of this copy never change the geometry of the
// other copies. A failed clone leaves NeedsSkinning false, so Skin passes the mesh by.
void TComplObjInst::PrepareSkinning(TAnimSubMesh& mesh, TAnimSubMeshInst& inst) {
  if (!mesh.Loaded || !mesh.Mesh || mesh.BoneMeshes.empty() || mesh.VertexBones.empty()) return;
  const HRESULT result = mesh.Mesh->CloneMeshFVF(D3DXMESH_MANAGED, MeshVertexFvf, Context->D3DDevice,
                                                 inst.SkinnedMesh.ReleaseAndGetAddressOf());
  LogD3DError(result, "Skinning: Erstellen eines Mesh-Clons", LogLevel::Error);
  if (FAILED(result) || !inst.SkinnedMesh) {
    inst.SkinnedMesh.Reset();
    return;
  }
  inst.NeedsSkinning = true;
  // This is a flag on the shared model, so every copy's Render then calls Skin; Skin skips meshes
  // that have no clone.
  Model->UsesSkinning = true;
}

void TComplObjInst::PrepareMesh(const TAnimSubMesh& mesh, TAnimSubMeshInst& inst) {
  // Copied, so that material changes of this copy leave the shared mesh and the other copies
  // untouched.
  inst.Materials = mesh.Materials;
  for (const auto& light : mesh.Lights) {
    TLampe lamp;
    // Points at the model's setting, which must outlive this copy.
    lamp.Setting = light.get();
    lamp.Brightness = light->Brightness;
    inst.Lamps.push_back(lamp);
  }
  for (const TInteriorLight& light : mesh.InteriorLights) {
    TInteriorLightRecord record;
    record.Light.Type = D3DLIGHT_POINT;
    record.Light.Diffuse = ColourOf(light.Colour);
    record.Light.Specular = record.Light.Diffuse;
    record.Light.Ambient = D3DCOLORVALUE{0, 0, 0, 0};
    // For example, Distance 10 gives Attenuation2 = 0.01, so the strength is 1/(0.01·d²): 1 at 10
    // units and 0.25 at 20.
    record.Light.Range = 100;
    record.Light.Attenuation1 = 0;
    // A distance of 0 would divide by zero (and all three factors 0 is no valid light):
    // such a light shines at full strength at any distance.
    const float distanceSquared = light.Distance * light.Distance;
    const bool fades = std::isfinite(distanceSquared) && distanceSquared > 0;
    record.Light.Attenuation0 = fades ? 0.0f : 1.0f;
    record.Light.Attenuation2 = fades ? 1.0f / distanceSquared : 0.0f;
    inst.InteriorLightRecords.push_back(record);
  }
  for (const auto& smoke : mesh.Smokes) {
    auto smokeInst = std::make_unique<TRauchInst>();
    smokeInst->Rauch = smoke.get();
    smokeInst->Emitter = TPartikelemitter(static_cast<uint32_t>(SmokeInsts.size() + 1));
    for (size_t k = 0; k < TRauch::ParameterCount; ++k) {
      const float* slot = Slot(smoke->ValueVars[k]);
      // Each parameter points either at the live variable slot or at the model's constant, so
      // later changes to either reach ApplyParameters without another Prepare.
      smokeInst->Parameters[k] = slot ? slot : &smoke->Values[k];
    }
    SmokeInsts.push_back(std::move(smokeInst));
  }
}

void TComplObjInst::Destroy() {
  // InteriorLightRefs is cleared before MeshInsts, whose records it points into. TextsDrawn false
  // makes the next Update draw all text textures again.
  SmokeInsts.clear();
  TextTextureObjects.clear();
  TextTextureStrings.clear();
  ChangeTexs.clear();
  ChangeMatls.clear();
  FreeTexInsts.clear();
  FreeTexValues.clear();
  InteriorLightRefs.clear();
  MeshInsts.clear();
  TextsDrawn = false;
}

// ---------------------------------------------------------------------------------------
// Update

void TComplObjInst::Update(const Matrix4f& world, float scale) {
  if (!Model) return;
  // The first Update after Prepare draws every text texture. After that, only a nonzero
  // TextRefreshRequest redraws them, and the request is then cleared.
  if (!TextsDrawn) {
    RefreshTextTextures(true);
    TextsDrawn = true;
  }
  WorldMatrix = world;
  AddBenchEntry("ComplObjInst: Translate Meshs", 3);
  // Matrices come first, because PlaceMeshParts, the smoke and the interior lights all read
  // inst.World.
  TranslateMeshes(scale);
  AddBenchEntry("ComplObjInst: Refresh ChangeTexs", 3);
  RefreshMaterials();
  if (TextRefreshRequest != 0) {
    RefreshTextTextures(false);
    TextRefreshRequest = 0;
  }
  // The set's values are written into their variables before the texture changes read them, so a
  // change takes effect in the same frame.
  WriteComplexTextureChangeVariables();
  RefreshTextureChanges();
  AddBenchEntry("ComplObjInst: other", 3);
  PlaceMeshParts();
  AddBenchEntry("ComplObjInst: Rauchsystem Precalc", 3);
  ApplySmokeParameters();
  AddBenchEntry("ComplObjInst: Translate Interior Lights", 3);
  PlaceInteriorLights();
  AddBenchEntry("ComplObjInst: create shadow volumes", 3);
  // Shadow volumes are built only under the host's shadow switch, which no program here
  // turns on; the object stands ready for a host that does.
  if (Context->ShadowsEnabled) {
    for (size_t i = 0; i < MeshInsts.size(); ++i) {
      // Only meshes marked CastsShadow get a volume, and each gets it once.
      if (Model->Meshes[i]->CastsShadow && !MeshInsts[i].ShadowVolume) {
        MeshInsts[i].ShadowVolume = std::make_unique<TD3DShadowObject>();
        MeshInsts[i].ShadowVolume->Context = Context;
      }
    }
  }
  AddBenchEntry("ComplObjInst: end", 3);
}

// Local is the animation matrix, then the uniform scale, then (for shadow meshes) ShadowMatrix.
// World is Local times WorldMatrix. A scale of 0, 1 or a non-finite scale is left out. Skinning
// uses Local as bone matrices.
void TComplObjInst::TranslateMeshes(float scale) {
  for (size_t i = 0; i < MeshInsts.size() && i < Model->Meshes.size(); ++i) {
    const TAnimSubMesh& mesh = *Model->Meshes[i];
    TAnimSubMeshInst& inst = MeshInsts[i];
    Matrix4f b = AnimationMatrix(mesh, inst);
    if (scale != 1 && scale != 0 && std::isfinite(scale)) {
      Matrix4f scaling;
      D3DXMatrixScaling(&scaling, scale, scale, scale);
      b = Multiply(b, scaling);
    }
    if (mesh.IsShadow) b = Multiply(b, ShadowMatrix);
    inst.Local = b;
    inst.World = Multiply(b, WorldMatrix);
  }
}

// For each step, b becomes b · inverse origin · motion · origin, so the motion acts about or along
// the x axis of that step's origin frame. Steps are limited by the shortest of the four lists.
Matrix4f TComplObjInst::AnimationMatrix(const TAnimSubMesh& mesh, TAnimSubMeshInst& inst) {
  Matrix4f b = IdentityMatrix;
  const size_t steps = std::min({mesh.Animations.size(), mesh.OriginMatrices.size(),
                                 mesh.OriginInverses.size(), inst.AnimValues.size()});
  for (size_t j = 0; j < steps; ++j) {
    const TAnimStep& step = mesh.Animations[j];
    b = Multiply(b, mesh.OriginInverses[j]);
    Matrix4f a = IdentityMatrix;
    // With Factor 0 the motion is the identity, the origin frames cancel, and the smoothed value
    // is not updated.
    if (step.Factor != 0) {
      const float* slot = Slot(step.Var);
      // A missing variable reads as 0, giving just Offset. For example, Factor 90, a variable at
      // 0.5 and Offset 0 make a 45° rotation.
      float s = step.Factor * (slot ? *slot : 0.0f) + step.Offset;
      const bool smoothed = NonNegative(step.Delay) != 0 || NonNegative(step.MaxSpeed) != 0;
      // A value no motion can follow leaves the part where it was.
      if (!std::isfinite(s)) s = smoothed ? inst.AnimValues[j] : 0.0f;
      if (smoothed) {
        s = SmoothAnimValue(s, inst.AnimValues[j], step.Delay, step.MaxSpeed, Context->ModelFrameTimeMs);
        // Stored per copy and per step, so the next frame smooths on from here.
        inst.AnimValues[j] = s;
      }
      // Any Kind other than 1 is treated as a rotation in degrees.
      if (step.Kind == 1) {
        D3DXMatrixTranslation(&a, s, 0, 0);
      } else {
        D3DXMatrixRotationX(&a, DegToRad(s));
      }
    }
    b = Multiply(Multiply(b, a), mesh.OriginMatrices[j]);
  }
  return b;
}

// The variable value is truncated: 1 to Items.size() picks Items[v-1] (2.7 picks Items[1]). Any
// other value, including 0, negatives and non-finite values, restores the mesh's own material.
void TComplObjInst::RefreshMaterials() {
  for (const auto& master : Model->MatlChangeMasters) {
    const float* slot = Slot(master->Var);
    if (!slot) continue;
    // A master whose mesh or material was not found has nothing to change.
    if (!ValidIndex(master->MeshIndex, MeshInsts.size()) ||
        !ValidIndex(master->MeshIndex, Model->Meshes.size()))
      continue;
    const TAnimSubMesh& mesh = *Model->Meshes[static_cast<size_t>(master->MeshIndex)];
    TAnimSubMeshInst& inst = MeshInsts[static_cast<size_t>(master->MeshIndex)];
    if (!ValidIndex(master->MaterialIndex, inst.Materials.size()) ||
        !ValidIndex(master->MaterialIndex, mesh.Materials.size()))
      continue;
    const size_t material = static_cast<size_t>(master->MaterialIndex);
    int32_t v = 0;
    const bool picksItem =
        TruncateToInt(*slot, v) && v >= 1 && static_cast<size_t>(v) <= master->Items.size();
    inst.Materials[material] =
        picksItem ? master->Items[static_cast<size_t>(v - 1)] : mesh.Materials[material];
  }
}

// The rounded variable picks a set counting from 0 (1.4 picks set 1), and each pair of that set is
// written into its variable. A set beyond SetVars, or a missing variable, writes nothing, so the
// variables keep their earlier values.
void TComplObjInst::WriteComplexTextureChangeVariables() {
  for (const TCTCSet& set : Model->CtcSets) {
    const float* slot = Slot(set.Var);
    int32_t v = 0;
    if (!slot || !RoundToInt(*slot, v) || !ValidIndex(v, set.SetVars.size())) continue;
    for (const TCTCSetVar& pair : set.SetVars[static_cast<size_t>(v)]) {
      if (float* target = Slot(pair.Var)) *target = pair.Value;
    }
  }
}

void TComplObjInst::RefreshTextureChanges() {
  for (TChangeTex& change : ChangeTexs) change.Update();
}

void TComplObjInst::PlaceMeshParts() {
  for (size_t i = 0; i < MeshInsts.size() && i < Model->Meshes.size(); ++i) {
    TAnimSubMesh& mesh = *Model->Meshes[i];
    TAnimSubMeshInst& inst = MeshInsts[i];
    // A mesh without a visibility variable is shown. With one, the rounded value must equal
    // VisibleValue, and a non-finite value hides the mesh.
    inst.MeshVisible = true;
    if (const float* slot = Slot(mesh.VisibleVar)) {
      int32_t v = 0;
      inst.MeshVisible = RoundToInt(*slot, v) && v == mesh.VisibleValue;
    }
    for (TLampe& lamp : inst.Lamps) {
      const TLampensetting& setting = *lamp.Setting;
      lamp.Position = TransformPoint(setting.Position, inst.World);
      // Directions are carried to world space except for omni lamps with a nonzero DirMode.
      if (!(setting.Omni && setting.DirMode != 0)) {
        lamp.Direction = TransformDirection(setting.Direction, inst.World);
        lamp.Direction2 = TransformDirection(setting.Direction2, inst.World);
      }
      lamp.Brightness = setting.Brightness;
      // Without a variable the lamp has the setting's brightness. With one, the brightness is
      // scaled by the variable's value.
      if (const float* slot = Slot(setting.Var)) lamp.Brightness *= *slot;
    }
    // The smoke source is shared by every copy, so this matrix holds only until the next copy
    // writes its own.
    for (const auto& smoke : mesh.Smokes) smoke->WorldMatrix = inst.World;
  }
}

void TComplObjInst::ApplySmokeParameters() {
  // Each instance writes its matrix into the shared source just before reading it back,
  // so the sources of the same mesh are matched to this instance's emitters here.
  size_t next = 0;
  for (size_t i = 0; i < MeshInsts.size() && i < Model->Meshes.size(); ++i) {
    TAnimSubMesh& mesh = *Model->Meshes[i];
    for (const auto& smoke : mesh.Smokes) {
      // Stops early if the model holds more smoke sources than this copy had at Prepare.
      if (next >= SmokeInsts.size()) return;
      smoke->WorldMatrix = MeshInsts[i].World;
      SmokeInsts[next++]->ApplyParameters();
    }
  }
}

void TComplObjInst::PlaceInteriorLights() {
  for (size_t i = 0; i < MeshInsts.size() && i < Model->Meshes.size(); ++i) {
    const TAnimSubMesh& mesh = *Model->Meshes[i];
    TAnimSubMeshInst& inst = MeshInsts[i];
    for (size_t k = 0; k < inst.InteriorLightRecords.size() && k < mesh.InteriorLights.size(); ++k) {
      const TInteriorLight& light = mesh.InteriorLights[k];
      TInteriorLightRecord& record = inst.InteriorLightRecords[k];
      const float* slot = Slot(light.Var);
      // A light without a variable is on. One with a variable is on at a value of 0.5 or more, and
      // off when the slot is missing.
      record.On = light.Var < 0 || (slot && *slot >= 0.5f);
      if (record.On) {
        const Vector3f position = TransformPoint(light.Position, inst.World);
        // Only lights that are on move, so a light that is off keeps its last position.
        record.Light.Position = D3DVECTOR{position.x, position.y, position.z};
      }
    }
  }
}

void TComplObjInst::SetMeshTransforms() {
  if (!Model) return;
  for (size_t i = 0; i < MeshInsts.size() && i < Model->Meshes.size(); ++i) {
    // The mesh objects are shared, so the last copy to call this wins. DrawMesh sets the matrix
    // again before each draw.
    Model->Meshes[i]->SetWorld(MeshInsts[i].World);
  }
}

// ---------------------------------------------------------------------------------------
// Visibility

void TComplObjInst::CheckVisibility() {
  Visible = false;
  if (!Model) return;
  const Vector3f origin = TransformPoint(Vector3f{0, 0, 0}, WorldMatrix);
  const Vector3f offset = origin - Context->CameraPosition;
  // Measured from the model origin, not from the box centre.
  Distance = D3DXVec3Length(&offset);
  // Without a view range set nothing is too far away.
  RangeRatio = Context->ViewRange > 0 ? std::max(Distance - Model->Radius, 0.0f) / Context->ViewRange : 0.0f;
  const float fieldOfView = Context->ActiveCamera ? Context->ActiveCamera->FieldOfView : 0.0f;
  // This is the model's diameter over the width the view spans at that distance. For example,
  // Radius 10, distance 100 and a 45° field of view give 20/78.54 ≈ 0.25. Without a camera the
  // size is 1.
  ApparentSize = Context->ActiveCamera ? 2 * Model->Radius / (Distance * fieldOfView * Pi32 / 180.0f) : 1.0f;
  if (RangeRatio > 1 && !Model->NoDistanceCheck) return;
  // A larger DetailFactor hides sooner. With 2, the object disappears once its apparent size falls
  // below twice MinApparentSize.
  if (Distance > 0 && fieldOfView > 0 && Model->DetailFactor != 0 &&
      ApparentSize / Model->DetailFactor < Context->MinApparentSize)
    return;
  Vector3f corners[8];
  TransformedBoxCorners(Model->BoxMin, Model->BoxMax, WorldMatrix, corners);
  // The model box is tested with its eight corners moved into world space.
  if (BoxOutsideFrustum(Context->ViewFrustum, corners)) return;
  // With TexDetailFactor 1, textures drop in detail once the apparent size is below 0.5.
  LowTextureDetail = Model->TexDetailFactor != 0 && ApparentSize / Model->TexDetailFactor < 0.5f;
  Visible = true;
}

// ---------------------------------------------------------------------------------------
// Render

void TComplObjInst::Render(bool shadowPass) {
  if (!Visible || !Model) return;
  CurrentLod = Model->SelectLod(ApparentSize);
  if (!shadowPass) RefreshFreeTextures();
  if (Model->UsesSkinning) {
    Skin();
    LastSkinFrame = Context->ModelFrameNumber;
  }
  Context->LowTextureDetailActive = LowTextureDetail || Context->GlobalLowTextureDetail;
  RenderMeshes(shadowPass);
  if (Context->D3DDevice) {
    // Whatever blending the meshes set, the device is left opaque with alpha test off.
    Context->D3DDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    Context->D3DDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    Context->D3DDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    Context->D3DDevice->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    Context->D3DDevice->SetRenderState(D3DRS_ALPHAREF, 8);
  }
  // Smoke is stepped and drawn only in the normal pass.
  if (!shadowPass && Context->SmokeDisplayEnabled) RenderSmoke();
}

void TComplObjInst::RenderMeshes(bool shadowPass) {
  if (!Context->D3DDevice) return;
  for (DWORD light = 0; light < DeviceLightCount; ++light)
    Context->D3DDevice->GetLightEnable(light, &hostLights_[light]);
  // These tables are visible to the draw calls only during this loop and are cleared after it, so
  // no later object sees this copy's.
  Context->DrawVariables = VarSlots;
  Context->DrawTextTextures = &TextTextureObjects;
  Context->DrawFreeTextures = &Model->FreeTextures;
  Context->DrawFreeTextureValues = &FreeTexValues;
  for (size_t i = 0; i < MeshInsts.size() && i < Model->Meshes.size(); ++i) {
    TAnimSubMesh& mesh = *Model->Meshes[i];
    TAnimSubMeshInst& inst = MeshInsts[i];
    if (mesh.IsShadow != shadowPass) continue;
    // Interior lights are set first, because an illumination bit of 0x10 may then switch device
    // lights 4 to 7 off again.
    if (!Model->ExternalLighting) SetInteriorLights(mesh);
    // Viewpoint 0 means any view. Otherwise the mesh needs a bit in common with ViewMask: with the
    // default mask 4, Viewpoint 4 shows and Viewpoint 1 does not.
    const bool inView = mesh.Viewpoint == 0 || (mesh.Viewpoint & ViewMask) != 0;
    if (mesh.LodIndex != CurrentLod || !inView || !inst.MeshVisible || !mesh.Loaded) continue;
    if (!Model->ExternalLighting) SetIlluminationLights(mesh);
    DrawMesh(mesh, inst);
  }
  Context->MaterialOverride = nullptr;
  Context->DrawVariables = nullptr;
  Context->DrawTextTextures = nullptr;
  Context->DrawFreeTextures = nullptr;
  Context->DrawFreeTextureValues = nullptr;
  // The host's lights as they were: what a mesh switched stays with that mesh.
  if (!Model->ExternalLighting) {
    for (DWORD light = 0; light < DeviceLightCount; ++light)
      Context->D3DDevice->LightEnable(light, hostLights_[light]);
  }
}

// Each of the four slots holds an interior light number counted over the whole model. Lights that
// are valid and on take device lights 4, 5, … in turn. For example, slots {0,1,2,3} with light 1
// off put lights 0, 2 and 3 on devices 4, 5 and 6.
void TComplObjInst::SetInteriorLights(const TAnimSubMesh& mesh) {
  DWORD deviceLight = FirstInteriorDeviceLight;
  for (const int8_t number : mesh.InteriorLightSlots) {
    if (!ValidIndex(number, InteriorLightRefs.size())) continue;
    const TInteriorLightRecord& record = *InteriorLightRefs[static_cast<size_t>(number)];
    if (!record.On) continue;
    Context->D3DDevice->SetLight(deviceLight, &record.Light);
    Context->D3DDevice->LightEnable(deviceLight, TRUE);
    ++deviceLight;
  }
  // Interior lights of an earlier mesh must not shine on this one.
  for (; deviceLight < DeviceLightCount; ++deviceLight) Context->D3DDevice->LightEnable(deviceLight, FALSE);
}

// A set bit switches a host light off, and a light stays on only if the host had it on and its bit
// is clear. Light 3 uses bit 0x04 when GlobalLightingMode is 0 and 0x08 otherwise. Device light 2
// is not touched.
void TComplObjInst::SetIlluminationLights(const TAnimSubMesh& mesh) {
  const uint8_t bits = mesh.Illumination;
  const uint8_t lightThreeBit = Context->GlobalLightingMode == 0 ? 0x04 : 0x08;
  const auto keep = [&](DWORD light, uint8_t bit) {
    Context->D3DDevice->LightEnable(light, hostLights_[light] && (bits & bit) == 0);
  };
  keep(0, 0x01);
  keep(1, 0x02);
  keep(3, lightThreeBit);
  if (bits & 0x10) {
    for (DWORD light = FirstInteriorDeviceLight; light < DeviceLightCount; ++light) {
      Context->D3DDevice->LightEnable(light, FALSE);
    }
  }
}

void TComplObjInst::DrawMesh(TAnimSubMesh& mesh, TAnimSubMeshInst& inst) {
  mesh.SetWorld(inst.World);
  mesh.SetMatrix();
  ID3DXMesh* alternative = inst.SkinnedMesh ? inst.SkinnedMesh.Get() : nullptr;
  // One draw per material of this copy, each with that material as the override for its subset. A
  // skinned clone, when present, is drawn in place of the shared geometry.
  for (size_t subset = 0; subset < inst.Materials.size(); ++subset) {
    Context->MaterialOverride = &inst.Materials[subset];
    mesh.DrawSubset(&ChangeTexs, &ChangeMatls, true, static_cast<DWORD>(subset), false, alternative);
  }
  Context->MaterialOverride = nullptr;
}

void TComplObjInst::RenderSmoke() {
  // Each emitter advances by the frame time once per Render call.
  const float seconds = NonNegative(Context->ModelFrameTimeMs) / 1000.0f;
  for (const auto& smoke : SmokeInsts) {
    smoke->Emitter.Step(seconds);
    smoke->Emitter.Render(*Context);
  }
}

// ---------------------------------------------------------------------------------------
// Free textures

void TComplObjInst::RefreshFreeTextures() {
  if (!Model) return;
  for (size_t i = 0; i < FreeTexInsts.size() && i < Model->FreeTextures.size(); ++i) {
    const int32_t stringVar = Model->FreeTextures[i].StringVar;
    // A free texture without a valid string variable is skipped and keeps its texture.
    if (!ValidIndex(stringVar, StringValues.size())) continue;
    const std::string& value = StringValues[static_cast<size_t>(stringVar)];
    TFreeTexInst& inst = FreeTexInsts[i];
    if (value == inst.LastName && !ForceFreeTexRefresh) continue;
    const std::string name = FreeTextureFileName(value);
    const TContentFolders& folders = Model->Content().Folders;
    std::string folder;
    if (folders.FileExists(Model->BasePath + "texture\\" + name)) {
      folder = Model->BasePath + "texture\\";
    } else if (folders.FileExists("texture\\" + name)) {
      folder = "texture\\";
    }
    if (folder.empty()) {
      WriteLog("Did not find texture file \"" + name + "\"!", LogLevel::Warning);
      inst.Texture = -1;
    } else {
      inst.Texture = Context->TextureManager
                         ? Context->TextureManager->GetTexture(folder + name, true, false, false, false)
                         : -1;
    }
    // Stored even when the file was missing, so the warning appears once per change of name, not
    // every frame.
    inst.LastName = value;
    FreeTexValues[i] = inst.Texture;
  }
  // Cleared only after every free texture had its reload.
  ForceFreeTexRefresh = false;
}

// ---------------------------------------------------------------------------------------
// Skinning

void TComplObjInst::Skin() {
  for (size_t i = 0; i < MeshInsts.size() && i < Model->Meshes.size(); ++i) {
    const TAnimSubMesh& mesh = *Model->Meshes[i];
    TAnimSubMeshInst& inst = MeshInsts[i];
    // SkinMesh clears NeedsSkinning after writing the clone. Only meshes of the current level of
    // detail and view are skinned.
    if (!inst.SkinnedMesh || !inst.NeedsSkinning) continue;
    const bool inView = mesh.Viewpoint == 0 || (mesh.Viewpoint & ViewMask) != 0;
    if (mesh.LodIndex != CurrentLod || !inView) continue;
    SkinMesh(mesh, inst);
  }
}

void TComplObjInst::SkinMesh(const TAnimSubMesh& mesh, TAnimSubMeshInst& inst) {
  // Skinning reads and writes whole mesh vertices; another layout is left as it is.
  if (mesh.Mesh->GetNumBytesPerVertex() != sizeof(TMeshVertex) ||
      inst.SkinnedMesh->GetNumBytesPerVertex() != sizeof(TMeshVertex))
    return;
  // Bones without a valid source keep the identity matrix.
  std::vector<Matrix4f> bones(mesh.BoneMeshes.size(), IdentityMatrix);
  for (size_t b = 0; b < bones.size(); ++b) {
    const int32_t value = mesh.BoneMeshes[b];
    if (ValidIndex(value, MeshInsts.size())) {
      bones[b] = MeshInsts[static_cast<size_t>(value)].Local;
    } else if (value <= -2 && ValidIndex(-value - 2, ExternalBones.size())) {
      bones[b] = ExternalBones[static_cast<size_t>(-value - 2)];
    }
  }
  void* source = nullptr;
  void* target = nullptr;
  // The shared source is locked read-only first. If the clone's lock then fails, the source is
  // unlocked before returning.
  HRESULT result = mesh.Mesh->LockVertexBuffer(D3DLOCK_READONLY, &source);
  LogD3DError(result, "Z3D Skinning: Get Vertex Buffer", LogLevel::Error);
  if (FAILED(result)) return;
  result = inst.SkinnedMesh->LockVertexBuffer(0, &target);
  LogD3DError(result, "Z3D Skinning: Get Vertex Buffer", LogLevel::Error);
  if (FAILED(result)) {
    mesh.Mesh->UnlockVertexBuffer();
    return;
  }
  const auto* from = static_cast<const TMeshVertex*>(source);
  auto* to = static_cast<TMeshVertex*>(target);
  // The smaller count keeps both buffers in range if the two meshes differ.
  const size_t count = std::min<size_t>(mesh.Mesh->GetNumVertices(), inst.SkinnedMesh->GetNumVertices());
  for (size_t v = 0; v < count && v < mesh.VertexBones.size(); ++v) {
    const int32_t bone = mesh.VertexBones[v];
    if (!ValidIndex(bone, bones.size())) continue;
    // Each vertex follows one bone, read from the unskinned source. Vertices without a valid bone
    // keep the clone's earlier position.
    to[v].Position = TransformPoint(from[v].Position, bones[static_cast<size_t>(bone)]);
  }
  inst.SkinnedMesh->UnlockVertexBuffer();
  mesh.Mesh->UnlockVertexBuffer();
  // Only positions moved, so the clone's normals are recomputed from the new shape.
  D3DXComputeNormals(inst.SkinnedMesh.Get(), nullptr);
  inst.NeedsSkinning = false;
}

}  // namespace zarv::engine
