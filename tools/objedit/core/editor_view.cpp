/*
 * Keeps the pointer, the pick results and the marker hover of the view between frames. BeginFrame
 * refreshes the camera matrices and the pick ray for the stored pointer, and EndFrame projects the
 * markers with those same matrices. MouseMove reuses both until the next frame, so hovering stays
 * in step with what was last drawn.
 */
#include "tools/objedit/core/editor_view.h"

namespace zarv::tools::objedit {

using namespace zarv::engine;

TViewCursor TEditorView::MouseMove(int x, int y, const TMouseButtons& held) {
  MouseX = x;
  MouseY = y;
  // While the camera takes the move as a drag, the pick ray, ground point and hovered marker keep
  // their previous values and the cursor is the arrow.
  if (Camera.MouseMove(x, y, held)) return TViewCursor::Arrow;
  // Frames are drawn only when something changed, so the ray follows the pointer here on
  // the last frame's matrices (the next frame computes it again).
  PickRay = ComputePickRay(LastFrame, static_cast<float>(x), static_cast<float>(y));
  GroundPoint = PickRay ? IntersectGround(*PickRay) : std::nullopt;
  HoveredMarkers.clear();
  if (const std::optional<size_t> hovered = FindHoveredMarker(MarkerScreenPositions, x, y)) {
    HoveredMarkers.push_back(*hovered);
  }
  return HoveredMarkers.empty() ? TViewCursor::Arrow : TViewCursor::Hand;
}

void TEditorView::MouseDown(TMouseButton button, int x, int y, const TKeyModifiers& modifiers) {
  Camera.MouseDown(button, x, y, modifiers, GroundPoint);
}

void TEditorView::MouseUp(TMouseButton button) {
  Camera.MouseUp(button);
}

const TFrameView& TEditorView::BeginFrame(TRenderContext& context, int width, int height) {
  LastFrame = Camera.UpdateForFrame(context, width, height);
  PickRay = ComputePickRay(LastFrame, static_cast<float>(MouseX), static_cast<float>(MouseY));
  GroundPoint = PickRay ? IntersectGround(*PickRay) : std::nullopt;
  return LastFrame;
}

void TEditorView::EndFrame(const std::vector<Vector3f>& markerPositions, float markerRadius) {
  MarkerScreenPositions = ProjectMarkersToScreen(LastFrame, markerPositions, markerRadius);
}

}  // namespace zarv::tools::objedit
