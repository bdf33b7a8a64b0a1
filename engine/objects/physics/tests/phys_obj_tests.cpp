/*
 * Checks the loading defaults, the file order of the inertia moments and their inverse including a
 * zero axis, and the corner order. Also covers the kept collision mesh path, the total mass over
 * child lists with a loop, the empty simulation slots and the world matrix under a parent.
 */
#include "engine/objects/physics/phys_obj.h"

#include <gtest/gtest.h>

namespace zarv::engine {
using namespace zarv::platform;

namespace {

TEST(PhysObjTest, StartsWithTheLoadingDefaults) {
  TPhysObj object;
  EXPECT_EQ(object.Mass, 1.0f);
  EXPECT_EQ(object.MomentOfInertia.x, 100.0f);
  // The default moment 100 gives the inverse 1/100.
  EXPECT_FLOAT_EQ(object.InverseInertiaMatrix.m22, 0.01f);
  EXPECT_TRUE(object.CollisionDefault);
  EXPECT_FALSE(object.Fixed || object.NoCollision || object.Surface || object.CrashModePole);
  EXPECT_FALSE(object.CollisionMeshLoaded);
  EXPECT_EQ(object.BoxAxes[2].z, 1.0f);
}

TEST(PhysObjTest, MomentsAreStoredInFileOrderACBWithTheirInverse) {
  TPhysObj object;
  // File order a, b, c = 10, 20, 30 lands as x, y, z = 10, 30, 20, with inverses 0.1, 1/30 and
  // 0.05.
  object.SetMomentOfInertiaFromFile(10, 20, 30);
  EXPECT_EQ(object.MomentOfInertia.x, 10.0f);
  EXPECT_EQ(object.MomentOfInertia.y, 30.0f);
  EXPECT_EQ(object.MomentOfInertia.z, 20.0f);
  EXPECT_EQ(object.InertiaMatrix.m11, 10.0f);
  EXPECT_EQ(object.InertiaMatrix.m22, 30.0f);
  EXPECT_EQ(object.InertiaMatrix.m33, 20.0f);
  EXPECT_EQ(object.InertiaMatrix.m44, 1.0f);
  EXPECT_FLOAT_EQ(object.InverseInertiaMatrix.m11, 0.1f);
  EXPECT_FLOAT_EQ(object.InverseInertiaMatrix.m22, 1.0f / 30);
  EXPECT_FLOAT_EQ(object.InverseInertiaMatrix.m33, 0.05f);
}

TEST(PhysObjTest, AZeroMomentGivesZeroOnThatAxisNotAStaleInverse) {
  TPhysObj object;
  // Stored as 4, 2, 0, so the third axis has no inverse and gets 0 while the others get 0.25 and
  // 0.5.
  object.SetMomentOfInertiaFromFile(4, 0, 2);
  EXPECT_FLOAT_EQ(object.InverseInertiaMatrix.m11, 0.25f);
  EXPECT_FLOAT_EQ(object.InverseInertiaMatrix.m22, 0.5f);
  EXPECT_EQ(object.InverseInertiaMatrix.m33, 0.0f);
  EXPECT_EQ(object.InverseInertiaMatrix.m44, 1.0f);
}

TEST(PhysObjTest, CornersFollowTheSignOrder) {
  TPhysObj object;
  object.HalfExtents = {1, 2, 3};
  object.RecomputeCorners();
  const float expected[8][3] = {{1, 2, 3},  {1, 2, -3},  {1, -2, 3},  {1, -2, -3},
                                {-1, 2, 3}, {-1, 2, -3}, {-1, -2, 3}, {-1, -2, -3}};
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(object.Corners[k].x, expected[k][0]) << k;
    EXPECT_EQ(object.Corners[k].y, expected[k][1]) << k;
    EXPECT_EQ(object.Corners[k].z, expected[k][2]) << k;
  }
  // With the first two axes swapped, corner 0 becomes the centre (10, 0, 0) plus 1 along y and 2
  // along x, giving x = 12 and y = 1.
  object.BoxCentre = Vector3f{10, 0, 0};
  object.BoxAxes = {Vector3f{0, 1, 0}, Vector3f{1, 0, 0}, Vector3f{0, 0, 1}};
  object.RecomputeCorners();
  EXPECT_EQ(object.Corners[0].x, 12.0f);
  EXPECT_EQ(object.Corners[0].y, 1.0f);
}

TEST(PhysObjTest, CollisionMeshPathIsKeptAndNotRead) {
  TPhysObj object;
  object.SetCollisionMesh("Sceneryobjects\\X\\model\\coll.o3d");
  EXPECT_EQ(object.CollisionMeshFile, "Sceneryobjects\\X\\model\\coll.o3d");
  EXPECT_FALSE(object.CollisionMeshLoaded);
  // The reset clears the path as well.
  object.ResetPhysics();
  EXPECT_TRUE(object.CollisionMeshFile.empty());
}

TEST(PhysObjInstanceTest, TotalMassAddsChildrenRecursivelyOnce) {
  TPhysObj heavy, light;
  heavy.Mass = 100;
  light.Mass = 5;
  TPhysObjInstance root(&heavy), child(&light), grandchild(&light);
  root.Children = {&child};
  child.Children = {&grandchild};
  // From the root the total is 100 + 5 + 5; from the child it is only 5 + 5.
  EXPECT_EQ(root.TotalMass(), 110.0f);
  EXPECT_EQ(child.TotalMass(), 10.0f);
  // A loop in the child lists counts each instance once instead of recursing forever.
  grandchild.Children = {&root};
  EXPECT_EQ(root.TotalMass(), 110.0f);
}

TEST(PhysObjInstanceTest, SimulationSlotsChangeNothing) {
  TPhysObj object;
  TPhysObjInstance instance(&object);
  instance.HandToPhysicsWorld();
  instance.Integrate(0.1f);
  EXPECT_EQ(instance.LinearVelocity.x, 0.0f);
  EXPECT_EQ(instance.Body, nullptr);
}

TEST(MapObjInstTest, PlacementBuildsWorldAndInverse) {
  TPhysObj object;
  TPhysObjInstance instance(&object);
  instance.Position = Vector3f{1, 2, 3};
  Matrix4f parent;
  // Position (1, 2, 3) under a translation of 10 along x gives a world x of 11, and the inverse
  // moves back by -11.
  D3DXMatrixTranslation(&parent, 10, 0, 0);
  instance.ParentMatrix = &parent;
  instance.UpdatePlacement();
  EXPECT_EQ(instance.WorldMatrix.m41, 11.0f);
  EXPECT_EQ(instance.InverseWorldMatrix.m41, -11.0f);
}

}  // namespace
}  // namespace zarv::engine
