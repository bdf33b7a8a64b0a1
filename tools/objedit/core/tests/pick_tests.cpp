#include "tools/objedit/core/pick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/render/render_context.h"
#include "tools/objedit/core/orbit_camera.h"

namespace zarv::tools::objedit {
using namespace zarv::platform;

using namespace zarv::engine;

namespace {

// The start camera (100 m away, looking 20 degrees down at the origin) on a 640 x 480 panel.
TFrameView StartFrame() {
  TOrbitCamera camera;
  TRenderContext context;  // no device: the frame is only computed
  return camera.UpdateForFrame(context, 640, 480);
}

TEST(Pick, TheCentreRayMeetsTheGroundAtTheTarget) {
  const TFrameView frame = StartFrame();
  const std::optional<TPickRay> ray = ComputePickRay(frame, 320, 240);
  ASSERT_TRUE(ray);
  const std::optional<Vector3f> ground = IntersectGround(*ray);
  ASSERT_TRUE(ground);
  EXPECT_NEAR(ground->x, 0.0f, 1e-3f);
  EXPECT_NEAR(ground->y, 0.0f, 1e-4f);
  EXPECT_NEAR(ground->z, 0.0f, 1e-3f);
}

TEST(Pick, APointOnTheGroundPicksBackToItself) {
  const TFrameView frame = StartFrame();
  const Vector3f point{12.0f, 0.0f, 30.0f};
  const TScreenPosition pixel = ProjectToScreen(frame, point);
  ASSERT_TRUE(pixel.Visible);
  const std::optional<TPickRay> ray =
      ComputePickRay(frame, static_cast<float>(pixel.X), static_cast<float>(pixel.Y));
  ASSERT_TRUE(ray);
  const std::optional<Vector3f> ground = IntersectGround(*ray);
  ASSERT_TRUE(ground);
  // Within the half pixel the rounding moved it, about 0.3 m at this distance.
  EXPECT_NEAR(ground->x, point.x, 0.5f);
  EXPECT_NEAR(ground->z, point.z, 0.5f);
}

TEST(Pick, AboveTheHorizonThereIsNoGroundPoint) {
  TOrbitCamera camera;
  TRenderContext context;          // no device: the frame is only computed
  camera.Camera().Pitch = -10.0f;  // the top row then looks 5 degrees up, the bottom one 25 down
  const TFrameView frame = camera.UpdateForFrame(context, 640, 480);
  const std::optional<TPickRay> up = ComputePickRay(frame, 320, 0);
  ASSERT_TRUE(up);
  EXPECT_FALSE(IntersectGround(*up));
  const std::optional<TPickRay> down = ComputePickRay(frame, 320, 479);
  ASSERT_TRUE(down);
  EXPECT_TRUE(IntersectGround(*down));
}

TEST(Pick, NoRayWithoutAPanelOrWithASingularMatrix) {
  TFrameView frame = StartFrame();
  frame.Width = 0;
  EXPECT_FALSE(ComputePickRay(frame, 0, 0));
  frame = StartFrame();
  frame.Projection = Matrix4f{};
  EXPECT_FALSE(ComputePickRay(frame, 10, 10));
}

TEST(Pick, TheTargetProjectsToTheCentre) {
  const TScreenPosition pixel = ProjectToScreen(StartFrame(), Vector3f{0, 0, 0});
  EXPECT_TRUE(pixel.Visible);
  EXPECT_EQ(pixel.X, 320);
  EXPECT_EQ(pixel.Y, 240);
}

TEST(Pick, AMarkerBehindTheCameraIsNeverVisibleOrHovered) {
  const TFrameView frame = StartFrame();
  // The eye is at (0, 34.2, -93.97); this point lies 100 m behind it on the line of sight,
  // where the depth after the division would come out positive and mirror it to the centre.
  const Vector3f behind{0.0f, 68.4f, -187.94f};
  D3DXVECTOR4 clip;
  const D3DXVECTOR4 world{behind.x, behind.y, behind.z, 1.0f};
  Matrix4f viewProjection;
  D3DXMatrixMultiply(&viewProjection, &frame.View, &frame.Projection);
  D3DXVec4Transform(&clip, &world, &viewProjection);
  ASSERT_LT(clip.w, 0.0f);
  ASSERT_GT(clip.z / clip.w, 0.0f);

  const TScreenPosition pixel = ProjectToScreen(frame, behind);
  EXPECT_FALSE(pixel.Visible);
  EXPECT_EQ(pixel.X, -1000);
  EXPECT_EQ(pixel.Y, -1000);
  const std::vector<TScreenPosition> markers = ProjectMarkersToScreen(frame, {behind});
  for (int y = 230; y <= 250; ++y) {
    for (int x = 310; x <= 330; ++x) EXPECT_FALSE(FindHoveredMarker(markers, x, y));
  }
  // Even a pointer at the sentinel does not hover it.
  EXPECT_FALSE(FindHoveredMarker(markers, -1000, -1000));
}

// However small a marker is drawn, it is hit within 4 pixels in x and in y (8 across).
TEST(Pick, ASmallMarkerIsHitWithinItsSmallestSquare) {
  const std::vector<TScreenPosition> markers = {{100, 100, true}};
  struct Case {
    int X, Y;
    bool Hovered;
  };
  const Case cases[] = {{100, 100, true}, {104, 104, true}, {96, 96, true},    {105, 100, false},
                        {100, 95, false}, {95, 105, false}, {104, 105, false}, {-1000, -1000, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(FindHoveredMarker(markers, c.X, c.Y).has_value(), c.Hovered) << c.X << "," << c.Y;
  }
}

TEST(Pick, TheNearestMarkerWinsAndTiesGoToTheFirst) {
  const std::vector<TScreenPosition> markers = {
      {10, 10, true}, {51, 50, true}, {50, 50, true}, {50, 50, false}, {50, 50, true}};
  EXPECT_EQ(FindHoveredMarker(markers, 50, 50), 2u);
  EXPECT_EQ(FindHoveredMarker(markers, 52, 50), 1u);
  EXPECT_EQ(FindHoveredMarker(markers, 11, 9), 0u);
  EXPECT_FALSE(FindHoveredMarker(markers, 200, 200));
  EXPECT_FALSE(FindHoveredMarker({}, 0, 0));
}

// A marker is hit where it is drawn: a mesh reaching 2 m from its position, seen from 100 m
// away with a field of view of 30 degrees on 480 pixels, is about 18 pixels in radius.
TEST(Pick, AMarkerIsHitWhereItIsDrawn) {
  const TFrameView frame = StartFrame();
  const std::vector<TScreenPosition> markers = ProjectMarkersToScreen(frame, {Vector3f{0, 0, 0}}, 2.0f);
  ASSERT_EQ(markers.size(), 1u);
  const double expected = 2.0 / (100.0 * std::tan(15.0 * 3.14159265358979 / 180.0)) * 240.0;
  EXPECT_NEAR(markers[0].HitRadius, expected, 1.0);
  EXPECT_TRUE(FindHoveredMarker(markers, 320 + markers[0].HitRadius, 240 - markers[0].HitRadius));
  EXPECT_FALSE(FindHoveredMarker(markers, 320 + markers[0].HitRadius + 1, 240));
  // Without a mesh, the smallest square.
  EXPECT_EQ(ProjectMarkersToScreen(frame, {Vector3f{0, 0, 0}}, 0)[0].HitRadius, MinMarkerHitPixels / 2);
}

TEST(Pick, APointFarOffTheScreenIsNotVisible) {
  const TFrameView frame = StartFrame();
  // Just in front of the eye and far to the side: the pixel would not fit an int.
  const TScreenPosition pixel = ProjectToScreen(frame, Vector3f{1.0e7f, 34.2f, -93.0f});
  EXPECT_FALSE(pixel.Visible);
}

TEST(Pick, RandomCamerasPickBackWhatTheyShowAndNeverShowWhatIsBehind) {
  std::mt19937 random(20261213);
  std::uniform_real_distribution<float> yaw(-180.0f, 180.0f);
  std::uniform_real_distribution<float> pitch(-89.0f, -5.0f);
  std::uniform_real_distribution<float> distance(0.5f, 300.0f);
  std::uniform_real_distribution<float> place(-100.0f, 100.0f);
  std::uniform_real_distribution<float> spread(-0.4f, 0.4f);
  int visible = 0;
  for (int i = 0; i < 300; ++i) {
    TOrbitCamera camera;
    TRenderContext context;  // no device: the frame is only computed
    camera.Camera().Yaw = yaw(random);
    camera.Camera().Pitch = pitch(random);
    camera.Camera().Distance = distance(random);
    camera.Camera().Target = Vector3f{place(random), 0.0f, place(random)};
    const TFrameView frame = camera.UpdateForFrame(context, 800, 600);
    const float d = camera.Camera().Distance;
    const Vector3f point = camera.Camera().Target + Vector3f{spread(random) * d, 0.0f, spread(random) * d};

    // Mirrored through the eye, the point lies behind the camera.
    const Vector3f eye = camera.Camera().ComputeViewPoints().Eye;
    const Vector3f behind = eye + (eye - point);
    EXPECT_FALSE(ProjectToScreen(frame, behind).Visible) << i;

    const TScreenPosition pixel = ProjectToScreen(frame, point);
    if (!pixel.Visible || pixel.X < 0 || pixel.X >= 800 || pixel.Y < 0 || pixel.Y >= 600) continue;
    ++visible;
    const std::optional<TPickRay> ray =
        ComputePickRay(frame, static_cast<float>(pixel.X), static_cast<float>(pixel.Y));
    ASSERT_TRUE(ray) << i;
    const std::optional<Vector3f> ground = IntersectGround(*ray);
    ASSERT_TRUE(ground) << i;
    const TScreenPosition back = ProjectToScreen(frame, *ground);
    ASSERT_TRUE(back.Visible) << i;
    EXPECT_LE(std::abs(back.X - pixel.X), 1) << i;
    EXPECT_LE(std::abs(back.Y - pixel.Y), 1) << i;
  }
  EXPECT_GT(visible, 150);
}

}  // namespace
}  // namespace zarv::tools::objedit
