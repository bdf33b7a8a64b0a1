/*
 * Builds and drives one placed copy of a scenery object. The constructor computes the placement
 * and builds one value cell per script variable. It then creates the model instance and points it
 * at those cells, adds a camera per camera reflexion tied to WorldMatrix, and can load a sound
 * pack that reads the same cells and matrix. Each frame, PrepareFrame updates the placement and
 * the model instance before Render draws it. RayTest tests a ray against the per-mesh world
 * matrices held by the model instance.
 */
#include "engine/objects/scenery/compl_map_obj_inst.h"

#include <exception>

#include "engine/foundation/log.h"
#include "platform/gfx/d3dx/d3dx_mesh.h"

namespace zarv::engine {

using namespace zarv::platform;

TComplMapObjInst::TComplMapObjInst(TRenderContext& context, TComplMapObj& object, int32_t physicsValue,
                                   bool aiSound, bool withSound, int32_t physicsValue2, int32_t physicsValue3,
                                   SoundDevice* soundDevice)
    : TPhysObjInstance(&object), MapObject(object), InstanceNumber(context.InstanceCounter++) {
  PhysicsValues = {physicsValue, physicsValue2, physicsValue3};
  // The placement is computed before the model instance, the cameras and the sound pack are set up
  // against WorldMatrix.
  UpdatePlacement();
  // The cells must exist before the model instance is given VarSlots and before LoadSound hands
  // VarCells to the pack.
  CreateVariableCells();
  ModelInst.Create(context, object.Model.get());
  ModelInst.VarSlots = &VarCells;
  ModelInst.Prepare();
  ModelInst.StringValues.resize(object.StringVarNames.size());
  for (const TCameraReflexion& record : object.CameraReflexions) {
    auto camera = std::make_unique<TCamera>();
    camera->SetupFromRecord(&WorldMatrix, nullptr, record);
    Cameras.push_back(std::move(camera));
  }
  if (withSound) LoadSound(aiSound, soundDevice);
}

TComplMapObjInst::~TComplMapObjInst() {
  // The pack and the model instance read the cells; they go first.
  Sound.reset();
  ModelInst.Destroy();
}

void TComplMapObjInst::CreateVariableCells() {
  const size_t count = MapObject.VarNames.size();
  const size_t predefined = static_cast<size_t>(MapObject.PredefinedVarCount());
  OwnValues.assign(count, 0.0f);  // never resized again: the cells point into it
  VarCells.resize(count);
  for (size_t v = 0; v < count; ++v) {
    // With 5 variables, 2 of them predefined, and a shared value present, cells 0 and 1 both point
    // at the one shared float and cells 2 to 4 point at OwnValues[2] to OwnValues[4].
    VarCells[v] = v < predefined && MapObject.SharedValue ? MapObject.SharedValue : &OwnValues[v];
  }
}

void TComplMapObjInst::LoadSound(bool aiSound, SoundDevice* soundDevice) {
  // The AI file is used only when asked for and non-empty; otherwise the plain sound file is used,
  // which may itself be empty.
  const std::string& name =
      aiSound && !MapObject.AiSoundFile.empty() ? MapObject.AiSoundFile : MapObject.SoundFile;
  if (name.empty()) return;
  Sound = std::make_unique<TSoundPack>(MapObject.Content(), soundDevice, VarCells, WorldMatrix);
  bool loaded = false;
  try {
    loaded = Sound->LoadSoundPack(MapObject.Folder + name, MapObject.VarNames);
  } catch (const std::exception& error) {
    WriteLog("The sound file \"" + MapObject.Folder + name + "\" could not be loaded: " + error.what(),
             LogLevel::Warning);
  }
  // A false return and a logged std::exception both leave Sound null, so callers see either a
  // loaded pack or none.
  if (!loaded) Sound.reset();
}

void TComplMapObjInst::PrepareFrame() {
  UpdatePlacement();
  ModelInst.Update(WorldMatrix, Scale);
  ModelInst.SetMeshTransforms();
  ModelInst.CheckVisibility();
}

void TComplMapObjInst::Render() {
  ModelInst.Render(false);
}

TObjectRayHit TComplMapObjInst::RayTest(const Vector3f& origin, const Vector3f& direction) const {
  TObjectRayHit nearest;
  const TComplObj* model = MapObject.Model.get();
  if (!model) return nearest;
  // Bounded by both mesh counts, so a model instance with fewer mesh instances than the model has
  // meshes is never indexed past its end.
  for (size_t i = 0; i < model->Meshes.size() && i < ModelInst.MeshInsts.size(); ++i) {
    const TAnimSubMesh& mesh = *model->Meshes[i];
    if (!mesh.Loaded || !mesh.Mesh) continue;
    Matrix4f inverse;
    // A mesh whose world matrix cannot be inverted cannot be tested in its own space and is
    // skipped.
    if (!D3DXMatrixInverse(&inverse, nullptr, &ModelInst.MeshInsts[i].World)) continue;
    // In the mesh's own space the ray keeps its parameter, so distances compare across meshes.
    Vector3f localOrigin;
    Vector3f localDirection;
    D3DXVec3TransformCoord(&localOrigin, &origin, &inverse);
    D3DXVec3TransformNormal(&localDirection, &direction, &inverse);
    BOOL hit = FALSE;
    DWORD face = 0;
    float u = 0;
    float v = 0;
    float distance = 0;
    if (FAILED(D3DXIntersect(mesh.Mesh.Get(), &localOrigin, &localDirection, &hit, &face, &u, &v, &distance,
                             nullptr, nullptr)) ||
        !hit) {
      continue;
    }
    // The comparison is strict, so on an equal distance the earlier mesh index is kept.
    if (!nearest.Hit || distance < nearest.Distance) nearest = {true, static_cast<int32_t>(i), distance};
  }
  return nearest;
}

}  // namespace zarv::engine
