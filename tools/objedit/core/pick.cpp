/*
 * Maps between the pixels of the last drawn frame and the world. ComputePickRay unprojects a pixel
 * into a ray, and IntersectGround meets that ray with the ground plane. ProjectToScreen and
 * ProjectMarkersToScreen go the other way, giving each marker a pixel and a hit radius.
 * FindHoveredMarker then chooses among those markers. Everything works from the stored TFrameView
 * alone, so pointer and picture use the same matrices.
 */
#include "tools/objedit/core/pick.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zarv::tools::objedit {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

// Beyond this a pixel position is far off any screen and no longer fits an int safely.
constexpr double LargestScreenCoordinate = 1.0e6;

bool IsFinite(const Vector3f& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

std::optional<TPickRay> ComputePickRay(const TFrameView& frame, float px, float py) {
  // An empty panel would divide by zero when the pixel is normalised below.
  if (frame.Width <= 0 || frame.Height <= 0) return std::nullopt;
  Matrix4f inverseProjection;
  Matrix4f inverseView;
  if (!D3DXMatrixInverse(&inverseProjection, nullptr, &frame.Projection)) return std::nullopt;
  if (!D3DXMatrixInverse(&inverseView, nullptr, &frame.View)) return std::nullopt;

  // Pixels map to normalised device coordinates with y flipped. For example, on an 800 by 600
  // panel, pixel (400, 150) gives nx 0 and ny 0.5.
  const float nx = 2.0f * px / static_cast<float>(frame.Width) - 1.0f;
  const float ny = 1.0f - 2.0f * py / static_cast<float>(frame.Height);
  // Depths 0 and 1 are the near and far planes in Direct3D's clip space, so the ray starts on the
  // near plane.
  const Vector3f nearPoint =
      TransformPoint(TransformPoint(Vector3f{nx, ny, 0.0f}, inverseProjection), inverseView);
  const Vector3f farPoint =
      TransformPoint(TransformPoint(Vector3f{nx, ny, 1.0f}, inverseProjection), inverseView);
  TPickRay ray{nearPoint, farPoint - nearPoint};
  if (!IsFinite(ray.Origin) || !IsFinite(ray.Direction)) return std::nullopt;
  return ray;
}

std::optional<Vector3f> IntersectGround(const TPickRay& ray) {
  Vector3f hit;
  // The plane has an upward normal, so it is the plane y = GroundLevel.
  if (!RayPlaneIntersect(ray.Origin, ray.Direction, Vector3f{0.0f, 1.0f, 0.0f}, GroundLevel, false, hit)) {
    return std::nullopt;
  }
  if (!IsFinite(hit)) return std::nullopt;
  return hit;
}

TScreenPosition ProjectToScreen(const TFrameView& frame, const Vector3f& position) {
  D3DXVECTOR4 world{position.x, position.y, position.z, 1.0f};
  D3DXVECTOR4 viewSpace;
  D3DXVECTOR4 clip;
  D3DXVec4Transform(&viewSpace, &world, &frame.View);
  D3DXVec4Transform(&clip, &viewSpace, &frame.Projection);
  // w must be positive for a point in front of the eye, and z > 0 also drops points before the
  // near plane. The negated tests refuse NaN as well.
  if (!(clip.w > 0.0f) || !(clip.z > 0.0f)) return {};

  // For example, a clip x/w of 0.5 on an 800-wide panel gives (1.5 / 2) * 800 = 600.
  const double x = (static_cast<double>(clip.x) / clip.w + 1.0) / 2.0 * frame.Width;
  const double y = (1.0 - static_cast<double>(clip.y) / clip.w) / 2.0 * frame.Height;
  // The bound is checked in double before lround, so NaN and huge values never reach the int
  // conversion.
  if (!(std::abs(x) < LargestScreenCoordinate) || !(std::abs(y) < LargestScreenCoordinate)) return {};
  return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), true};
}

namespace {

// The camera's right-hand direction in the world: the first column of the view matrix.
Vector3f CameraRight(const TFrameView& frame) {
  return Vector3f{frame.View.m11, frame.View.m21, frame.View.m31};
}

// How many pixels `radius` metres across the view make at the marker's depth.
int PixelRadius(const TFrameView& frame, const Vector3f& position, const TScreenPosition& centre,
                float radius) {
  const Vector3f right = CameraRight(frame);
  // Projecting a point moved sideways by the radius along the camera's right direction measures
  // the marker's size on screen at its own depth.
  const TScreenPosition edge = ProjectToScreen(
      frame,
      Vector3f{position.x + right.x * radius, position.y + right.y * radius, position.z + right.z * radius});
  // When that edge point does not project, the smallest hit radius is used.
  if (!edge.Visible) return MinMarkerHitPixels / 2;
  const double pixels = std::hypot(edge.X - centre.X, edge.Y - centre.Y);
  // A marker filling half the screen is no longer a marker to aim at.
  const double largest = std::max(frame.Width, frame.Height) / 4.0;
  // For example, an 800 by 600 panel caps the radius at 200 pixels, and the radius never falls
  // below 4.
  return static_cast<int>(std::max<double>(MinMarkerHitPixels / 2, std::min(std::round(pixels), largest)));
}

}  // namespace

std::vector<TScreenPosition> ProjectMarkersToScreen(const TFrameView& frame,
                                                    const std::vector<Vector3f>& positions,
                                                    float markerRadius) {
  std::vector<TScreenPosition> result;
  result.reserve(positions.size());
  for (const Vector3f& p : positions) {
    TScreenPosition screen = ProjectToScreen(frame, p);
    // Invisible markers, and any marker when no radius is given, keep the default radius of
    // MinMarkerHitPixels / 2.
    if (screen.Visible && markerRadius > 0) screen.HitRadius = PixelRadius(frame, p, screen, markerRadius);
    result.push_back(screen);
  }
  return result;
}

std::optional<size_t> FindHoveredMarker(const std::vector<TScreenPosition>& markers, int px, int py) {
  std::optional<size_t> nearest;
  long long nearestDistance = 0;
  for (size_t i = 0; i < markers.size(); ++i) {
    const TScreenPosition& m = markers[i];
    if (!m.Visible) continue;
    // Values are widened before subtracting, so a far pointer cannot overflow int, and the squares
    // fit as well.
    const long long dx = std::llabs(static_cast<long long>(m.X) - px);
    const long long dy = std::llabs(static_cast<long long>(m.Y) - py);
    // A square test comes first, then the squared distance among the markers that pass. The strict
    // less-than keeps the first marker on ties.
    if (dx > m.HitRadius || dy > m.HitRadius) continue;
    const long long distance = dx * dx + dy * dy;
    if (!nearest || distance < nearestDistance) {
      nearest = i;
      nearestDistance = distance;
    }
  }
  return nearest;
}

}  // namespace zarv::tools::objedit
