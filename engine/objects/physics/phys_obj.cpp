/*
 * Keeps and derives the physical values of scenery objects and the placement of their placed
 * copies. The inertia matrix and its inverse are recomputed whenever the moments change, and the
 * corners are derived from the box. Each placed copy builds its world matrix and inverse from
 * rotation, position and an optional parent. TotalMass walks the attached children.
 */
#include "engine/objects/physics/phys_obj.h"

#include <cmath>
#include <unordered_set>

#include "engine/foundation/log.h"

namespace zarv::engine {

using namespace zarv::platform;

TPhysObj::TPhysObj() {
  // The reset computes the inverse inertia (0.01 on each axis for the default moments of 100),
  // replacing the identity the member initialiser gives.
  ResetPhysics();
}

void TPhysObj::ResetPhysics() {
  Mass = 1.0f;
  MomentOfInertia = Vector3f{100, 100, 100};
  RecomputeInertia();
  Fixed = false;
  NoCollision = false;
  CollisionDefault = true;
  Surface = false;
  CrashModePole = false;
  CrashModeValues = {0, 0};
  CollisionMeshLoaded = false;
  // Box, centre of gravity and corners are not reset here.
  CollisionMeshFile.clear();
}

void TPhysObj::SetMomentOfInertiaFromFile(float a, float b, float c) {
  MomentOfInertia = Vector3f{a, c, b};
  RecomputeInertia();
}

void TPhysObj::RecomputeInertia() {
  InertiaMatrix = IdentityMatrix;
  InertiaMatrix.m11 = MomentOfInertia.x;
  InertiaMatrix.m22 = MomentOfInertia.y;
  InertiaMatrix.m33 = MomentOfInertia.z;
  // When D3DX finds the matrix singular, the inverse is built per axis instead: moments 4, 2 and 0
  // give 0.25, 0.5 and 0.
  if (D3DXMatrixInverse(&InverseInertiaMatrix, nullptr, &InertiaMatrix) != nullptr) return;
  WriteLog("The moment of inertia has a zero (or invalid) axis; that axis gets no inverse!",
           LogLevel::Warning);
  InverseInertiaMatrix = IdentityMatrix;
  const float moments[3] = {MomentOfInertia.x, MomentOfInertia.y, MomentOfInertia.z};
  for (int axis = 0; axis < 3; ++axis) {
    const float m = moments[axis];
    InverseInertiaMatrix.At(axis, axis) = (m != 0 && std::isfinite(1.0f / m)) ? 1.0f / m : 0.0f;
  }
}

void TPhysObj::RecomputeCorners() {
  static constexpr float Signs[8][3] = {{1, 1, 1},  {1, 1, -1},  {1, -1, 1},  {1, -1, -1},
                                        {-1, 1, 1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}};
  for (int k = 0; k < 8; ++k) {
    Vector3f corner = BoxCentre;
    // Corner k takes the signs of row k, so corner 0 is the +,+,+ corner and corner 7 the -,-,-
    // corner along the box's own axes.
    for (int axis = 0; axis < 3; ++axis) corner += BoxAxes[axis] * (Signs[k][axis] * HalfExtents[axis]);
    Corners[k] = corner;
  }
}

void TPhysObj::SetCollisionMesh(std::string_view path) {
  CollisionMeshFile = std::string(path);
}

void TMapObjInst::UpdatePlacement() {
  WorldMatrix = MatrixFromQuaternionPos(Rotation, Position);
  if (ParentMatrix != nullptr) {
    Matrix4f placed;
    // With D3DX row vectors, multiplying the local matrix by the parent's places the copy first
    // locally, then in the parent's frame.
    D3DXMatrixMultiply(&placed, &WorldMatrix, ParentMatrix);
    WorldMatrix = placed;
  }
  // A singular world matrix leaves identity as its inverse.
  if (D3DXMatrixInverse(&InverseWorldMatrix, nullptr, &WorldMatrix) == nullptr)
    InverseWorldMatrix = IdentityMatrix;
}

float TPhysObjInstance::TotalMass() const {
  float total = 0;
  std::unordered_set<const TPhysObjInstance*> counted;
  std::vector<const TPhysObjInstance*> pending{this};
  // Iterative walk with a visited set. Null entries and instances without an object add nothing,
  // and a repeated instance is counted once.
  while (!pending.empty()) {
    const TPhysObjInstance* instance = pending.back();
    pending.pop_back();
    if (instance == nullptr || !counted.insert(instance).second) continue;
    if (instance->Object != nullptr) total += instance->Object->Mass;
    for (const TPhysObjInstance* child : instance->Children) pending.push_back(child);
  }
  return total;
}

}  // namespace zarv::engine
