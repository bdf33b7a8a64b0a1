/*
 * Checks the editor's orbit camera through its mouse, zoom and frame calls, and reads each result
 * back from the TCamera it holds. The tests pin down five things: the starting pose, the
 * middle-button turn measured from the press point, right-click retargeting onto a ground point,
 * how slider positions map to distance, and the aspect and clip planes set for each frame.
 */
#include "tools/objedit/core/orbit_camera.h"

#include <gtest/gtest.h>

#include "engine/render/render_context.h"

namespace zarv::tools::objedit {
using namespace zarv::engine;

namespace {

TEST(OrbitCamera, StartsLookingDownAtTheOrigin) {
  TOrbitCamera camera;
  EXPECT_EQ(camera.Camera().Yaw, 0.0f);
  EXPECT_EQ(camera.Camera().Pitch, -20.0f);
  EXPECT_EQ(camera.Camera().Distance, 100.0f);
  EXPECT_EQ(camera.Camera().FieldOfView, 30.0f);
  const TCamera::ViewPoints points = camera.Camera().ComputeViewPoints();
  EXPECT_NEAR(points.Eye.x, 0.0f, 1e-3f);
  // Distance 100 at pitch -20 and yaw 0 puts the eye 100 * sin 20 = 34.20 above the target and 100
  // * cos 20 = 93.97 behind it along -z.
  EXPECT_NEAR(points.Eye.y, 34.20f, 1e-2f);
  EXPECT_NEAR(points.Eye.z, -93.97f, 1e-2f);
}

TEST(OrbitCamera, MiddleDragTurnsHalfADegreePerPixel) {
  TOrbitCamera camera;
  camera.MouseDown(TMouseButton::Middle, 100, 100, {}, std::nullopt);
  EXPECT_TRUE(camera.MouseMove(140, 80, {.Middle = true}));
  // From the press at (100, 100), 40 pixels right gives 40 * 0.5 = 20 degrees of yaw, and 20
  // pixels up raises the pitch from -20 to -10.
  EXPECT_FLOAT_EQ(camera.Camera().Yaw, 20.0f);
  EXPECT_FLOAT_EQ(camera.Camera().Pitch, -10.0f);
  // Measured from the press, not from the previous move.
  EXPECT_TRUE(camera.MouseMove(90, 130, {.Middle = true}));
  // Against the same press, -10 pixels gives yaw -5, and 30 pixels down lowers the pitch by 15
  // from the starting -20.
  EXPECT_FLOAT_EQ(camera.Camera().Yaw, -5.0f);
  EXPECT_FLOAT_EQ(camera.Camera().Pitch, -35.0f);

  camera.MouseUp(TMouseButton::Middle);
  // After the release, a move reports no change even though its button state says Middle is held.
  EXPECT_FALSE(camera.MouseMove(0, 0, {.Middle = true}));
  EXPECT_FLOAT_EQ(camera.Camera().Yaw, -5.0f);

  // The next turn starts from where the last one left the camera.
  camera.MouseDown(TMouseButton::Middle, 0, 0, {}, std::nullopt);
  camera.MouseMove(10, 0, {.Middle = true});
  // 10 pixels adds 5 degrees to the -5 left by the previous drag.
  EXPECT_FLOAT_EQ(camera.Camera().Yaw, 0.0f);
}

TEST(OrbitCamera, MovingWithoutTheMiddleButtonDoesNotTurn) {
  TOrbitCamera camera;
  EXPECT_FALSE(camera.MouseMove(50, 50, {.Middle = true}));  // never pressed on the view
  camera.MouseDown(TMouseButton::Middle, 0, 0, {}, std::nullopt);
  // The move's button state decides whether the turn goes on: without Middle the turn ends here.
  EXPECT_FALSE(camera.MouseMove(50, 50, {.Left = true}));  // released where we did not see it
  EXPECT_FALSE(camera.Turning());
  EXPECT_EQ(camera.Camera().Yaw, 0.0f);
  // A left press starts no turn, even with a ground point.
  camera.MouseDown(TMouseButton::Left, 0, 0, {}, Vector3f{1, 0, 1});
  EXPECT_FALSE(camera.MouseMove(50, 50, {.Left = true}));
}

TEST(OrbitCamera, RightClickMovesTheTargetToTheLastGroundPoint) {
  TOrbitCamera camera;
  // The ground point's x and z become the target.
  camera.MouseDown(TMouseButton::Right, 5, 5, {}, Vector3f{12, 0, -7});
  EXPECT_EQ(camera.Camera().Target.x, 12.0f);
  EXPECT_EQ(camera.Camera().Target.z, -7.0f);
  // Without a ground point the target stays where it was.
  camera.MouseDown(TMouseButton::Right, 5, 5, {}, std::nullopt);
  EXPECT_EQ(camera.Camera().Target.x, 12.0f);
}

TEST(OrbitCamera, ZoomSliderSetsTheDistanceInTenthsOfAMetre) {
  struct Case {
    int Position;
    float Distance;
  };
  for (const Case& c :
       {Case{1, 0.1f}, Case{1000, 100.0f}, Case{3000, 300.0f}, Case{0, 0.1f}, Case{5000, 300.0f}}) {
    TOrbitCamera camera;
    camera.SetZoom(c.Position);
    EXPECT_FLOAT_EQ(camera.Camera().Distance, c.Distance) << c.Position;
  }
}

TEST(OrbitCamera, AFrameUsesThePanelAspectAndTheEditorPlanes) {
  TOrbitCamera camera;
  TRenderContext context;  // no device: the frame is only computed
  const TFrameView frame = camera.UpdateForFrame(context, 800, 400);
  EXPECT_EQ(frame.Width, 800);
  EXPECT_EQ(frame.Height, 400);
  // The aspect is width over height: 800 / 400 = 2.
  EXPECT_FLOAT_EQ(camera.Camera().Aspect, 2.0f);
  EXPECT_FLOAT_EQ(camera.Camera().NearPlane, 0.01f);
  EXPECT_FLOAT_EQ(camera.Camera().FarPlane, 1000.0f);
  // An empty panel still gives finite matrices.
  camera.UpdateForFrame(context, 0, 0);
  // With a zero size the aspect is 1 rather than 0 / 0.
  EXPECT_FLOAT_EQ(camera.Camera().Aspect, 1.0f);
}

}  // namespace
}  // namespace zarv::tools::objedit
