#include "tools/objedit/core/pick.h"

#include <cmath>
#include <cstdlib>

namespace zarv::tools::objedit {

namespace {

// Beyond this a pixel position is far off any screen and no longer fits an int safely.
constexpr double LargestScreenCoordinate = 1.0e6;

bool IsFinite(const Vector3f& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

std::optional<TPickRay> ComputePickRay(const TFrameView& frame, float px, float py) {
  if (frame.Width <= 0 || frame.Height <= 0) return std::nullopt;
  Matrix4f inverseProjection;
  Matrix4f inverseView;
  if (!D3DXMatrixInverse(&inverseProjection, nullptr, &frame.Projection)) return std::nullopt;
  if (!D3DXMatrixInverse(&inverseView, nullptr, &frame.View)) return std::nullopt;

  const float nx = 2.0f * px / static_cast<float>(frame.Width) - 1.0f;
  const float ny = 1.0f - 2.0f * py / static_cast<float>(frame.Height);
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
  if (!(clip.w > 0.0f) || !(clip.z > 0.0f)) return {};

  const double x = (static_cast<double>(clip.x) / clip.w + 1.0) / 2.0 * frame.Width;
  const double y = (1.0 - static_cast<double>(clip.y) / clip.w) / 2.0 * frame.Height;
  if (!(std::abs(x) < LargestScreenCoordinate) || !(std::abs(y) < LargestScreenCoordinate)) return {};
  return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), true};
}

std::vector<TScreenPosition> ProjectMarkersToScreen(const TFrameView& frame,
                                                    const std::vector<Vector3f>& positions) {
  std::vector<TScreenPosition> result;
  result.reserve(positions.size());
  for (const Vector3f& p : positions) result.push_back(ProjectToScreen(frame, p));
  return result;
}

std::optional<size_t> FindHoveredMarker(const std::vector<TScreenPosition>& markers, int px, int py) {
  for (size_t i = 0; i < markers.size(); ++i) {
    const TScreenPosition& m = markers[i];
    if (!m.Visible) continue;
    if (std::abs(m.X - px) < HoverTolerancePixels && std::abs(m.Y - py) < HoverTolerancePixels) return i;
  }
  return std::nullopt;
}

}  // namespace zarv::tools::objedit
