/*
 * Keeps one engine camera and moves it from mouse input. A middle-button press records the pose
 * and the pointer, and each later move sets yaw and pitch from the offset since that press. A
 * right press moves the target. UpdateForFrame recomputes the matrices and the context's frustum
 * for every frame.
 */
#include "tools/objedit/core/orbit_camera.h"

#include <algorithm>

#include "engine/render/render_context.h"

namespace zarv::tools::objedit {

using namespace zarv::engine;

float ZoomDistance(int sliderPosition) {
  // Slider units are tenths of a metre: position 1000 gives 100 m, 1 gives 0.1 m, and anything
  // past 3000 is clamped to 300 m.
  return static_cast<float>(std::clamp(sliderPosition, ZoomMinimum, ZoomMaximum)) / 10.0f;
}

TOrbitCamera::TOrbitCamera() {
  camera_.Setup(nullptr, nullptr, Vector3f{0, 0, 0}, StartYaw, StartPitch, StartDistance, StartFieldOfView);
}

void TOrbitCamera::MouseDown(TMouseButton button, int x, int y, const TKeyModifiers& /*modifiers*/,
                             const std::optional<Vector3f>& lastGroundPoint) {
  switch (button) {
    case TMouseButton::Middle:
      turning_ = true;
      yawAtPress_ = camera_.Yaw;
      pitchAtPress_ = camera_.Pitch;
      xAtPress_ = x;
      yAtPress_ = y;
      break;
    case TMouseButton::Right:
      if (lastGroundPoint) camera_.Target = *lastGroundPoint;
      break;
    default:
      break;
  }
}

bool TOrbitCamera::MouseMove(int x, int y, const TMouseButtons& held) {
  // A release outside the view may never arrive; the held buttons of the move tell.
  if (!held.Middle) turning_ = false;
  if (!turning_) return false;
  // Offsets count from the press, not from the last move, so a 40 px drag to the right gives the
  // yaw at press plus 20 degrees.
  camera_.Yaw = yawAtPress_ + static_cast<float>(x - xAtPress_) * OrbitDegreesPerPixel;
  camera_.Pitch = pitchAtPress_ - static_cast<float>(y - yAtPress_) * OrbitDegreesPerPixel;
  return true;
}

void TOrbitCamera::MouseUp(TMouseButton button) {
  if (button == TMouseButton::Middle) turning_ = false;
}

void TOrbitCamera::SetZoom(int sliderPosition) {
  camera_.Distance = ZoomDistance(sliderPosition);
}

TFrameView TOrbitCamera::UpdateForFrame(TRenderContext& context, int width, int height) {
  // A zero-sized panel gets aspect 1 instead of a division by zero.
  const float aspect =
      (width > 0 && height > 0) ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  camera_.Update(context, aspect, NearPlane, FarPlane);
  context.ViewFrustum = BuildViewFrustum(camera_.View, camera_.Projection);
  return TFrameView{camera_.View, camera_.Projection, width, height};
}

}  // namespace zarv::tools::objedit
