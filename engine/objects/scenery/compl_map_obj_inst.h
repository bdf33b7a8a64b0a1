// A placed copy of a scenery object: its placement, the values of the object's script
// variables, the model instance, a sound pack when asked for, and one camera per camera
// reflexion of the object. The junction editor places one copy of the object it edits.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/curves.h"
#include "engine/objects/model/compl_obj_inst.h"
#include "engine/objects/physics/phys_obj.h"
#include "engine/objects/scenery/compl_map_obj.h"
#include "engine/objects/sound/sound_pack.h"
#include "engine/render/camera.h"

namespace zarv::engine {

// The nearest mesh a ray meets: Distance in units of the ray direction's length.
struct TObjectRayHit {
  bool Hit = false;
  int32_t Mesh = -1;
  float Distance = 0;
};

class TComplMapObjInst : public TPhysObjInstance {
 public:
  // physicsValues are kept for the simulation. With sound, the object's AI sound file (when
  // aiSound and the object has one) or its sound file is loaded into a new pack; a pack
  // that fails to load is dropped. The context and the object must outlive the instance;
  // the model instance draws in that context, and the instance takes the context's next
  // running number.
  TComplMapObjInst(TRenderContext& context, TComplMapObj& object, int32_t physicsValue = 0,
                   bool aiSound = false, bool withSound = false, int32_t physicsValue2 = 0,
                   int32_t physicsValue3 = 0, platform::SoundDevice* soundDevice = nullptr);
  // The model instance, sound pack and cameras refer to the cells and matrix of this one.
  TComplMapObjInst(const TComplMapObjInst&) = delete;
  TComplMapObjInst& operator=(const TComplMapObjInst&) = delete;
  ~TComplMapObjInst() override;

  // Slot 2: the world matrix from position and rotation, then the model instance's frame
  // (animations, visibility).
  virtual void PrepareFrame();
  // Slot 3: draws the model instance as the last PrepareFrame placed it.
  virtual void Render();
  // Slot 4: the nearest of the model's meshes that the ray (world space) meets.
  virtual TObjectRayHit RayTest(const Vector3f& origin, const Vector3f& direction) const;
  // Slot 5: nothing.
  virtual void Idle() {}

  TComplMapObj& MapObject;
  TComplObjInst ModelInst;
  std::unique_ptr<TSoundPack> Sound;
  std::vector<std::unique_ptr<TCamera>> Cameras;  // one per camera reflexion of the object
  int32_t InstanceNumber = 0;
  // One cell per variable of the object: the predefined ones are the object's shared cell
  // (this instance's own when the host gave none), the others this instance's OwnValues.
  TVarList VarCells;
  std::vector<float> OwnValues;
  uint8_t Highlight = 0;
  std::array<int32_t, 3> PhysicsValues{0, 0, 0};

 private:
  void CreateVariableCells();
  void LoadSound(bool aiSound, platform::SoundDevice* soundDevice);
};

}  // namespace zarv::engine
