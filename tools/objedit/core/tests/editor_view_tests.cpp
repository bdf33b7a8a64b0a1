/*
 * Checks how TEditorView turns pointer events into hover results, camera turns and a new camera
 * target, against frames computed on a render context with no device. The fixture begins one 640 x
 * 480 frame and ends it with a single marker at the origin, so marker index 0 lies at the centre
 * pixel (320, 240). MouseMove returns the cursor and fills HoveredMarkers and GroundPoint,
 * BeginFrame computes GroundPoint again for the new frame, and a right click moves the target onto
 * it.
 */
#include "tools/objedit/core/editor_view.h"

#include <gtest/gtest.h>

#include "engine/render/render_context.h"

namespace zarv::tools::objedit {
using namespace zarv::engine;

namespace {

// The start camera on a 640 x 480 panel with a marker at the origin (the panel's centre).
class ViewWithMarker : public ::testing::Test {
 protected:
  void SetUp() override {
    view_.BeginFrame(context_, 640, 480);
    view_.EndFrame({Vector3f{0, 0, 0}});
  }
  TRenderContext context_;  // no device: the frame is only computed
  TEditorView view_;
};

TEST_F(ViewWithMarker, TheHandShowsOverAMarker) {
  // One pixel off the marker's centre still hovers it; ten pixels off, at (330, 240), no longer
  // does.
  EXPECT_EQ(view_.MouseMove(321, 239, {}), TViewCursor::Hand);
  EXPECT_EQ(view_.HoveredMarkers, std::vector<size_t>{0});
  EXPECT_EQ(view_.MouseMove(330, 240, {}), TViewCursor::Arrow);
  EXPECT_TRUE(view_.HoveredMarkers.empty());
  EXPECT_EQ(view_.MouseX, 330);
  EXPECT_EQ(view_.MouseY, 240);
}

TEST_F(ViewWithMarker, TurningTheCameraDoesNotHover) {
  view_.MouseDown(TMouseButton::Middle, 300, 240, {});
  // During the middle-button drag the pointer crosses the marker at (320, 240) and the cursor
  // stays Arrow; the 20-pixel drag from x 300 gives a yaw of 10.
  EXPECT_EQ(view_.MouseMove(320, 240, {.Middle = true}), TViewCursor::Arrow);
  EXPECT_FLOAT_EQ(view_.Camera.Camera().Yaw, 10.0f);
  view_.MouseUp(TMouseButton::Middle);
}

TEST_F(ViewWithMarker, RightClickAimsAtTheGroundUnderThePointer) {
  view_.MouseMove(400, 300, {});
  // The frame from before the click is kept, so the ground point can be projected through the old
  // camera once the click has moved the target.
  const TFrameView frame = view_.BeginFrame(context_, 640, 480);
  ASSERT_TRUE(view_.GroundPoint);
  const Vector3f ground = *view_.GroundPoint;
  view_.MouseDown(TMouseButton::Right, 400, 300, {});
  EXPECT_EQ(view_.Camera.Camera().Target.x, ground.x);
  EXPECT_EQ(view_.Camera.Camera().Target.z, ground.z);
  // The new target is where the pointer was.
  const TScreenPosition pixel = ProjectToScreen(frame, ground);
  EXPECT_EQ(pixel.X, 400);
  EXPECT_EQ(pixel.Y, 300);
}

TEST_F(ViewWithMarker, TheGroundPointFollowsThePointerBetweenFrames) {
  view_.MouseMove(400, 300, {});
  ASSERT_TRUE(view_.GroundPoint);
  // MouseMove alone sets GroundPoint; the next BeginFrame must find the same x and z.
  const Vector3f betweenFrames = *view_.GroundPoint;
  view_.BeginFrame(context_, 640, 480);
  ASSERT_TRUE(view_.GroundPoint);
  EXPECT_EQ(view_.GroundPoint->x, betweenFrames.x);
  EXPECT_EQ(view_.GroundPoint->z, betweenFrames.z);
}

TEST_F(ViewWithMarker, RightClickAtTheSkyKeepsTheTarget) {
  // Looking up from 33 m above the ground: no pixel sees it.
  view_.Camera.Camera().Pitch = 10.0f;
  view_.Camera.Camera().Target = Vector3f{0, 50, 0};
  view_.MouseMove(320, 100, {});
  view_.BeginFrame(context_, 640, 480);
  EXPECT_FALSE(view_.GroundPoint);
  view_.MouseDown(TMouseButton::Right, 320, 100, {});
  EXPECT_EQ(view_.Camera.Camera().Target.y, 50.0f);
  EXPECT_EQ(view_.Camera.Camera().Target.z, 0.0f);
}

}  // namespace
}  // namespace zarv::tools::objedit
