// The physical description of a scenery object (mass, inertia, centre of gravity, an
// oriented box with its corners, collision flags, a collision mesh name) and of its placed
// copies. No program here simulates bodies: the values are kept, derived and written back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/geometry.h"

namespace zarv::engine {

class TPhysObj {
 public:
  TPhysObj();
  virtual ~TPhysObj() = default;

  // The values at the start of loading an object.
  void ResetPhysics();
  // The moments as a file writes them (a, b, c), stored (a, c, b); the matrices follow.
  void SetMomentOfInertiaFromFile(float a, float b, float c);
  // The inertia matrix from the moments and its inverse. An axis with a zero moment has
  // no inverse: it gets 0 there (after a warning) instead of a stale or undefined value.
  void RecomputeInertia();
  // The eight corners from the box centre, axes and half extents.
  void RecomputeCorners();
  // Keeps the path; the mesh would only be read for a physics simulation.
  void SetCollisionMesh(std::string_view path);

  float Mass = 1.0f;
  Vector3f MomentOfInertia{100, 100, 100};
  Matrix4f InertiaMatrix = IdentityMatrix;
  Matrix4f InverseInertiaMatrix = IdentityMatrix;
  Vector3f CentreOfGravity;
  std::array<Vector3f, 3> BoxAxes{Vector3f{1, 0, 0}, Vector3f{0, 1, 0}, Vector3f{0, 0, 1}};
  std::array<float, 3> HalfExtents{0, 0, 0};
  Vector3f BoxCentre;
  std::array<Vector3f, 8> Corners{};
  bool Fixed = false;
  bool NoCollision = false;
  bool CollisionDefault = true;
  bool Surface = false;
  bool CrashModePole = false;
  std::array<float, 2> CrashModeValues{0, 0};
  bool CollisionMeshLoaded = false;
  std::string CollisionMeshFile;
};

// The placement of a copy of an object: position and rotation, an optional parent.
class TMapObjInst {
 public:
  virtual ~TMapObjInst() = default;

  // World = rotation and position, then the parent's matrix when there is one; the inverse follows.
  void UpdatePlacement();

  Vector3f Position;
  Quaternion4f Rotation;
  float Scale = 1.0f;
  const Matrix4f* ParentMatrix = nullptr;  // none: the world
  Vector3f ParentOrigin;
  Matrix4f WorldMatrix = IdentityMatrix;
  Matrix4f InverseWorldMatrix = IdentityMatrix;
};

class TPhysObjInstance : public TMapObjInst {
 public:
  explicit TPhysObjInstance(const TPhysObj* object) : Object(object) {}

  // The simulation's two slots: hand the state to a physics world, integrate one frame.
  // Nothing is simulated in these programs.
  virtual void HandToPhysicsWorld() {}
  virtual void Integrate(float /*frameSeconds*/) {}

  // The object's mass plus that of every attached child, each instance counted once
  // (a child list that loops back does not recurse forever).
  float TotalMass() const;

  const TPhysObj* Object = nullptr;  // not owned
  void* Body = nullptr;
  void* GeometryTransform = nullptr;
  void* Geometry = nullptr;
  void* BallJoint = nullptr;
  Vector3f BallJointAnchor;
  Vector3f LinearVelocity;
  Vector3f ForceAccumulator;
  Vector3f TorqueAccumulator;
  std::array<Vector3f, 3> BodyAxes{Vector3f{1, 0, 0}, Vector3f{0, 1, 0}, Vector3f{0, 0, 1}};
  Vector3f AngularVelocity;
  std::array<float, 3> SpeedFactors{0, 0, 0};
  bool SimulationFlag = false;
  int32_t SimulationCounter = 0;
  std::vector<TPhysObjInstance*> Children;  // not owned
};

}  // namespace zarv::engine
