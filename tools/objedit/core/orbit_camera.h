// The editor's orbit camera driven by the mouse: the middle button turns it about its
// target, the right button moves the target to the ground point under the pointer, and the
// zoom slider sets its distance. The window passes plain positions and buttons.
#pragma once

#include <optional>

#include "engine/render/camera.h"
#include "tools/objedit/core/pick.h"

namespace zarv::tools::objedit {

enum class TMouseButton { Left, Right, Middle, Other };

// The buttons held during a move.
struct TMouseButtons {
  bool Left = false;
  bool Right = false;
  bool Middle = false;
};

struct TKeyModifiers {
  bool Shift = false;
  bool Ctrl = false;
  bool Alt = false;
};

// The camera's start: looking down 20 degrees at the origin from 100 m.
constexpr float StartYaw = 0.0f;
constexpr float StartPitch = -20.0f;
constexpr float StartDistance = 100.0f;
constexpr float StartFieldOfView = 30.0f;
constexpr float NearPlane = 0.01f;
constexpr float FarPlane = 1000.0f;
// Degrees the camera turns per pixel of a middle-button drag.
constexpr float OrbitDegreesPerPixel = 0.5f;
// The zoom slider: positions 1 to 3000, tenths of a metre.
constexpr int ZoomMinimum = 1;
constexpr int ZoomMaximum = 3000;
constexpr int ZoomStart = 1000;

// Camera distance for a zoom slider position (clamped to the slider's range).
float ZoomDistance(int sliderPosition);

class TOrbitCamera {
 public:
  TOrbitCamera();

  // Middle: starts a turn. Right: the ground point of the last frame, when there was one,
  // becomes the target. Other buttons leave the camera alone.
  void MouseDown(TMouseButton button, int x, int y, const TKeyModifiers& modifiers,
                 const std::optional<engine::Vector3f>& lastGroundPoint);
  // Turns the camera while a middle-button turn is under way and the middle button is
  // still held; true when it turned (the caller then skips hovering).
  bool MouseMove(int x, int y, const TMouseButtons& held);
  void MouseUp(TMouseButton button);
  bool Turning() const { return turning_; }

  void SetZoom(int sliderPosition);

  // Sets the camera up for a frame on a panel of the given size (view, projection, the view
  // frustum, and the transforms of the context's device when it has one) and returns what
  // the frame's picking needs.
  TFrameView UpdateForFrame(engine::TRenderContext& context, int width, int height);

  const engine::TCamera& Camera() const { return camera_; }
  engine::TCamera& Camera() { return camera_; }

 private:
  engine::TCamera camera_;
  bool turning_ = false;
  float yawAtPress_ = 0;
  float pitchAtPress_ = 0;
  int xAtPress_ = 0;
  int yAtPress_ = 0;
};

}  // namespace zarv::tools::objedit
