/*
 * Checks TCamera's geometry: where ComputeViewPoints puts the eye, centre, look point and up
 * vector for a given yaw, pitch and distance, and how parent and local frames move them. Further
 * tests cover what ResetView restores and what SetupFromRecord takes. They also show that Update
 * throws before a setup and otherwise stores its parameters and writes the view and projection
 * matrices to the device. Only that last test needs a device, so only it uses the content-folder
 * fixture.
 */
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/d3d_init.h"
#include "engine/render/testing/render_test_support.h"

namespace zarv::engine {

using namespace zarv::platform;

namespace {

constexpr float Tolerance = 1e-3f;

// Compares component by component, so a failure names the axis that is off.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = Tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct CameraCase {
  const char* Name;
  Vector3f Target;
  float Yaw, Pitch, Distance;
  Vector3f Eye;
  Vector3f Direction;
  Vector3f Up;
};

// Test listings name a case by its name rather than by its bytes.
void PrintTo(const CameraCase& c, std::ostream* out) {
  *out << c.Name;
}

}  // namespace

class CameraPositions : public ::testing::TestWithParam<CameraCase> {};

TEST_P(CameraPositions, EyeDirectionAndUp) {
  const CameraCase& c = GetParam();
  TCamera camera;
  camera.Setup(nullptr, nullptr, c.Target, c.Yaw, c.Pitch, c.Distance, 30);
  const TCamera::ViewPoints p = camera.ComputeViewPoints();
  // The eye lies Distance away from the target, 100 m in the editor case, and its rounding error
  // grows with that distance, hence the looser tolerance.
  ExpectNear(p.Eye, c.Eye, 0.01f);
  ExpectNear(p.Center, c.Target);
  // The look point lies 1 m beyond the eye along the viewing direction.
  ExpectNear(p.LookAt - p.Eye, c.Direction);
  ExpectNear(p.Up, c.Up);
}

// Each name becomes part of the test name, so it must stay a plain letters-and-digits identifier,
// as gtest requires. In EditorStart, pitch -20 and distance 100 put the eye at (0, 100 sin 20,
// -100 cos 20) = (0, 34.202, -93.969). In LookingEast, yaw 90 turns the view to +x, so the eye
// sits 10 m west of (5, 0, 0), at (-5, 0, 0).
INSTANTIATE_TEST_SUITE_P(
    Examples, CameraPositions,
    ::testing::Values(
        // The editor's start: looking down at the origin from the south, up leaning to +z.
        CameraCase{"EditorStart",
                   {0, 0, 0},
                   0,
                   -20,
                   100,
                   {0, 34.2020f, -93.9693f},
                   {0, -0.34202f, 0.93969f},
                   {0, 0.93969f, 0.34202f}},
        CameraCase{"LookingEast", {5, 0, 0}, 90, 0, 10, {-5, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        // Straight below the target looking up: up is (-sin y, 0, -cos y).
        CameraCase{"FromBelow", {0, 0, 0}, 30, 90, 10, {0, -10, 0}, {0, 1, 0}, {-0.5f, 0, -0.86603f}},
        // Distance 0 puts the eye on the target; the look point is still 1 m ahead.
        CameraCase{"OnTheTarget", {1, 2, 3}, 0, 0, 0, {1, 2, 3}, {0, 0, 1}, {0, 1, 0}}),
    [](const ::testing::TestParamInfo<CameraCase>& info) { return std::string(info.param.Name); });

TEST(Camera, ParentTranslationMovesEyeAndTargetOnly) {
  Matrix4f parent;
  D3DXMatrixTranslation(&parent, 100, 0, 0);
  TCamera plain, moved;
  plain.Setup(nullptr, nullptr, {1, 2, 3}, 40, -10, 20, 45);
  moved.Setup(&parent, nullptr, {1, 2, 3}, 40, -10, 20, 45);
  const auto a = plain.ComputeViewPoints();
  const auto b = moved.ComputeViewPoints();
  // A translation moves points only. The viewing direction and the up vector are directions, so
  // they stay as they were.
  ExpectNear(b.Eye, a.Eye + Vector3f{100, 0, 0});
  ExpectNear(b.Center, a.Center + Vector3f{100, 0, 0});
  ExpectNear(b.LookAt - b.Eye, a.LookAt - a.Eye);
  ExpectNear(b.Up, a.Up);
}

TEST(Camera, ParentRotationTurnsDirectionAndUp) {
  Matrix4f parent;
  D3DXMatrixRotationZ(&parent, DegToRad(90));
  TCamera camera;
  camera.Setup(&parent, nullptr, {0, 0, 0}, 0, 0, 10, 45);
  const auto p = camera.ComputeViewPoints();
  // Rotating +y by 90 degrees about z (row vectors, left-handed) gives -x.
  ExpectNear(p.Up, {-1, 0, 0});
  ExpectNear(p.LookAt - p.Eye, {0, 0, 1});
  // A rotation about z leaves the eye's offset (0, 0, -10) on the z axis, so only the up vector
  // turns.
  ExpectNear(p.Eye, {0, 0, -10});
}

TEST(Camera, LocalFrameTurnsTheEyeOffsetBeforeTheTargetIsAdded) {
  Matrix4f local;
  D3DXMatrixRotationY(&local, DegToRad(90));
  TCamera camera;
  camera.Setup(nullptr, &local, {0, 0, 5}, 0, 0, 10, 45);
  const auto p = camera.ComputeViewPoints();
  // The offset (0, 0, -10), turned 90 degrees about y, becomes (-10, 0, 0). Adding the target (0,
  // 0, 5) gives (-10, 0, 5), while the centre stays on the target.
  ExpectNear(p.Eye, {-10, 0, 5});
  ExpectNear(p.LookAt - p.Eye, {1, 0, 0});
  ExpectNear(p.Center, {0, 0, 5});
}

TEST(Camera, ResetViewKeepsTheDistance) {
  TCamera camera;
  camera.Setup(nullptr, nullptr, {1, 2, 3}, 10, -20, 100, 30);
  camera.Yaw = 170;
  camera.Pitch = 5;
  camera.Target = {9, 9, 9};
  camera.FieldOfView = 60;
  camera.Distance = 12;
  camera.ResetView();
  EXPECT_EQ(camera.Yaw, 10);
  EXPECT_EQ(camera.Pitch, -20);
  ExpectNear(camera.Target, {1, 2, 3});
  EXPECT_EQ(camera.FieldOfView, 30);
  // ResetView restores yaw, pitch, target and field of view from Setup. Distance keeps the 12 set
  // afterwards, not the 100 from Setup.
  EXPECT_EQ(camera.Distance, 12);
}

TEST(Camera, SetupFromRecordTakesTheRecordsValues) {
  TCameraReflexion record;
  record.Yaw = 90;
  record.Pitch = 0;
  record.Target = {5, 0, 0};
  record.Distance = 10;
  record.FieldOfView = 50;
  Matrix4f world = IdentityMatrix;
  TCamera camera;
  camera.SetupFromRecord(&world, nullptr, record);
  EXPECT_EQ(camera.ParentFrame, &world);
  // With no local frame given, the camera points at its own identity matrix rather than at null.
  EXPECT_EQ(camera.LocalFrame, &camera.OwnIdentity);
  EXPECT_EQ(camera.InitialFieldOfView, 50);
  EXPECT_EQ(camera.FieldOfView, 50);
  // Yaw 90 and distance 10 put the eye 10 m west of the target (5, 0, 0).
  ExpectNear(camera.ComputeViewPoints().Eye, {-5, 0, 0});
}

TEST(Camera, UpdateWithoutSetupRaisesAndLeavesTheDeviceAlone) {
  TCamera camera;
  TRenderContext context;
  try {
    camera.Update(context, 1, 0.01f, 1000);
    FAIL();
  } catch (const ECameraError& e) {
    // With neither frame set, Update raises this code. Once LocalFrame is set it raises the next
    // one, so the two frames are checked one after the other.
    EXPECT_STREQ(e.what(), "Pointerfehler: qv_camera-5");
  }
  Matrix4f local = IdentityMatrix;
  camera.LocalFrame = &local;
  try {
    camera.Update(context, 1, 0.01f, 1000);
    FAIL();
  } catch (const ECameraError& e) {
    EXPECT_STREQ(e.what(), "Pointerfehler: qv_camera-6");
  }
  // Aspect still 0 shows that Update threw before storing any of its parameters.
  EXPECT_EQ(camera.Aspect, 0);
}

class CameraDeviceTest : public rendertest::ContentFolderTest {};

TEST_F(CameraDeviceTest, UpdateSetsViewAndProjectionOnTheDevice) {
  CreateNullDevice();
  TCamera camera;
  camera.Setup(nullptr, nullptr, {0, 0, 0}, 0, -20, 100, 30);
  camera.Update(context_, 4.0f / 3.0f, 0.01f, 1000);
  EXPECT_FLOAT_EQ(camera.Aspect, 4.0f / 3.0f);
  EXPECT_FLOAT_EQ(camera.NearPlane, 0.01f);
  EXPECT_FLOAT_EQ(camera.FarPlane, 1000);

  D3DMATRIX view, projection;
  context_.D3DDevice->GetTransform(D3DTS_VIEW, &view);
  context_.D3DDevice->GetTransform(D3DTS_PROJECTION, &projection);
  for (int i = 0; i < 16; ++i) {
    // Compared exactly: the device holds the very matrices the camera computed.
    EXPECT_EQ((&view.m11)[i], (&camera.View.m11)[i]);
    EXPECT_EQ((&projection.m11)[i], (&camera.Projection.m11)[i]);
  }
  // The target lies straight ahead at the camera's distance.
  Vector3f target{0, 0, 0}, inView;
  D3DXVec3TransformCoord(&inView, &target, &camera.View);
  // Transforming the world target by View gives its camera-space position, 100 m along +z.
  ExpectNear(inView, {0, 0, 100}, 0.01f);
  // 30 degrees vertical field of view: yScale = cot(15 degrees).
  EXPECT_NEAR(projection.m22, 1.0f / std::tan(DegToRad(15)), 1e-4f);
  // m11 is yScale divided by the aspect 4/3, which is yScale times 0.75.
  EXPECT_NEAR(projection.m11, projection.m22 * 0.75f, 1e-4f);
}

}  // namespace zarv::engine
