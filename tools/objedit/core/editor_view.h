// The state of the editor's 3D view between events: the orbit camera, the pointer, what
// the last frame found under it (pick ray, ground point) and where the markers appeared.
// The window forwards its mouse events and frame calls here and shows the cursor it gets.
#pragma once

#include <optional>
#include <vector>

#include "tools/objedit/core/orbit_camera.h"
#include "tools/objedit/core/pick.h"

namespace zarv::tools::objedit {

enum class TViewCursor { Arrow, Hand };

class TEditorView {
 public:
  // Stores the pointer; turns the camera during a middle-button drag (Camera.Turning()),
  // otherwise finds the pick ray, the ground point and the hovered marker on the last frame.
  // The hand shows while a marker is hovered.
  TViewCursor MouseMove(int x, int y, const TMouseButtons& held);
  // Middle and right buttons work the camera; the left button is the caller's (path
  // editing on the first tab).
  void MouseDown(TMouseButton button, int x, int y, const TKeyModifiers& modifiers);
  void MouseUp(TMouseButton button);
  void SetZoom(int sliderPosition) { Camera.SetZoom(sliderPosition); }

  // Before drawing: sets the camera up for the panel and finds the pick ray and the ground
  // point under the last pointer position.
  const TFrameView& BeginFrame(engine::TRenderContext& context, int width, int height);
  // After presenting: the markers' screen positions for hovering until the next frame;
  // markerRadius: how far the drawn marker mesh reaches, in metres.
  void EndFrame(const std::vector<engine::Vector3f>& markerPositions, float markerRadius = 0);

  TOrbitCamera Camera;
  int MouseX = 0;
  int MouseY = 0;
  TFrameView LastFrame;
  std::optional<TPickRay> PickRay;
  std::optional<engine::Vector3f> GroundPoint;
  std::vector<TScreenPosition> MarkerScreenPositions;
  std::vector<size_t> HoveredMarkers;  // none or one
};

}  // namespace zarv::tools::objedit
