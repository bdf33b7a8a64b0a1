// Picking in the editor's view as pure functions of the last drawn frame: the ray under the
// pointer, where it meets the ground, where each marker appears on the screen and which
// marker the pointer hovers.
#pragma once

#include <optional>
#include <vector>

#include "engine/foundation/geometry.h"
#include "tools/common/namespaces.h"

namespace zarv::tools::objedit {

// What a frame was drawn with; kept until the next frame.
struct TFrameView {
  engine::Matrix4f View;
  engine::Matrix4f Projection;
  int Width = 0;  // pixels of the drawing panel
  int Height = 0;
};

struct TPickRay {
  engine::Vector3f Origin;     // on the near plane
  engine::Vector3f Direction;  // towards the far plane, not normalised
};

// The smallest square, in pixels, in which a marker is hit however small it is drawn.
constexpr int MinMarkerHitPixels = 8;

// A marker's pixel; markers behind the camera (or outside any reachable pixel range) are
// not visible and sit at (-1000, -1000), which no pointer reaches. HitRadius: how far from
// the pixel, in x and in y, the marker is hit (about half its drawn size).
struct TScreenPosition {
  int X = -1000;
  int Y = -1000;
  bool Visible = false;
  int HitRadius = MinMarkerHitPixels / 2;
};
// The plane the view's ground point lies on.
constexpr float GroundLevel = 0.0f;

// The ray through pixel (px, py): the pixel's point on the near and on the far plane taken
// back through the projection and the view. None for an empty panel or a singular matrix.
std::optional<TPickRay> ComputePickRay(const TFrameView& frame, float px, float py);
// Where the ray meets the ground plane ahead of its origin; none for a ray parallel to it
// or pointing away from it.
std::optional<engine::Vector3f> IntersectGround(const TPickRay& ray);

// The point's pixel on the frame. The test for "in front of the camera" is made on the
// clip-space w (and z) before the division: after it, a point behind the eye would come out
// with a positive depth and mirrored onto the screen.
TScreenPosition ProjectToScreen(const TFrameView& frame, const engine::Vector3f& position);
// markerRadius: how far the drawn marker reaches from its position, in metres; each visible
// marker is hit within that distance on the screen (at least MinMarkerHitPixels across).
std::vector<TScreenPosition> ProjectMarkersToScreen(const TFrameView& frame,
                                                    const std::vector<engine::Vector3f>& positions,
                                                    float markerRadius = 0);

// The visible marker nearest to the pointer among those whose hit square holds it (ties go
// to the first in list order), or none.
std::optional<size_t> FindHoveredMarker(const std::vector<TScreenPosition>& markers, int px, int py);

}  // namespace zarv::tools::objedit
