/*
 * Hit-tests the pick ray against a path's drawn strip. The strip is rebuilt as a band of triangles
 * between its left and right edges, sampled along the path, and each triangle is tested in double
 * precision. IntersectPathFootprint gives the nearest hit distance for one path. PickPathStrip
 * runs it over the crossing paths and keeps the closest.
 */
#include "tools/objedit/core/path_picking.h"

#include <algorithm>
#include <cmath>

namespace zarv::tools::objedit {
using namespace zarv::engine;

namespace {

struct TVec {
  double x = 0;
  double y = 0;
  double z = 0;
};

TVec ToVec(const Vector3f& v) {
  return {v.x, v.y, v.z};
}
TVec Sub(const TVec& a, const TVec& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
TVec Cross(const TVec& a, const TVec& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const TVec& a, const TVec& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool IsFinite(const Vector3f& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Moeller-Trumbore in double: the ray parameter of the hit (in units of the direction), or
// none. Both faces count: the view may look at a strip from below.
std::optional<double> IntersectTriangle(const TVec& origin, const TVec& direction, const TVec& a,
                                        const TVec& b, const TVec& c) {
  const TVec edge1 = Sub(b, a);
  const TVec edge2 = Sub(c, a);
  const TVec p = Cross(direction, edge2);
  const double det = Dot(edge1, p);
  // A determinant near zero means the ray runs parallel to the triangle's plane or the triangle is
  // degenerate. Its sign is not tested, so either face can be hit.
  if (std::fabs(det) < 1e-12) return std::nullopt;
  const double inverse = 1.0 / det;
  const TVec s = Sub(origin, a);
  const double u = Dot(s, p) * inverse;
  // u and v are the barycentric coordinates of the crossing point. The point lies on the triangle
  // only when both are at least 0 and u + v is at most 1.
  if (u < 0.0 || u > 1.0) return std::nullopt;
  const TVec q = Cross(s, edge1);
  const double v = Dot(direction, q) * inverse;
  if (v < 0.0 || u + v > 1.0) return std::nullopt;
  const double t = Dot(edge2, q) * inverse;
  // A negative t lies behind the ray's origin.
  if (t < 0.0) return std::nullopt;
  return t;
}

int PieceCount(const TObjectPathInfo& path) {
  const double length = std::fabs(static_cast<double>(path.Length));
  double pieces = std::ceil(length / PickMaxPieceLength);
  if (path.Radius != 0) {
    const double turnDeg = length / std::fabs(static_cast<double>(path.Radius)) * 180.0 / M_PI;
    pieces = std::max(pieces, std::ceil(turnDeg / PickMaxPieceTurnDeg));
  }
  return static_cast<int>(std::clamp(pieces, 1.0, static_cast<double>(PickMaxPieces)));
}

// A zero length leaves no area to hit. Any non-finite value would spread NaNs through the
// triangles.
bool UsableGeometry(const TObjectPathInfo& path, float width) {
  return IsFinite(path.StartPos) && std::isfinite(path.Heading) && std::isfinite(path.Radius) &&
         std::isfinite(path.Length) && std::isfinite(path.GradeStart) && std::isfinite(path.GradeEnd) &&
         std::isfinite(width) && path.Length != 0;
}

}  // namespace

std::optional<float> IntersectPathFootprint(const TObjectPathInfo& path, float width, const TPickRay& ray) {
  if (!UsableGeometry(path, width) || !IsFinite(ray.Origin) || !IsFinite(ray.Direction)) return std::nullopt;
  const TVec origin = ToVec(ray.Origin);
  const TVec direction = ToVec(ray.Direction);
  const double directionLength = std::sqrt(Dot(direction, direction));
  if (!(directionLength > 0)) return std::nullopt;

  // For example, a strip drawn 0.2 wide is hit across 1 metre, 0.5 to each side of the centre
  // line.
  const float half = std::max(width, PickMinWidth) / 2;
  const int pieces = PieceCount(path);
  std::optional<double> nearest;
  // The edge points sit at -half and +half across the centre line. Each piece reuses the previous
  // piece's far edge as its near edge, so each station is evaluated once.
  TVec left = ToVec(EvaluatePath(path, 0, -half).Position);
  TVec right = ToVec(EvaluatePath(path, 0, half).Position);
  for (int i = 1; i <= pieces; ++i) {
    const float s = path.Length * static_cast<float>(i) / static_cast<float>(pieces);
    const TVec nextLeft = ToVec(EvaluatePath(path, s, -half).Position);
    const TVec nextRight = ToVec(EvaluatePath(path, s, half).Position);
    // Each piece is a quad split into two triangles along its diagonal from the near left point to
    // the far right point.
    for (const std::optional<double> hit :
         {IntersectTriangle(origin, direction, left, right, nextRight),
          IntersectTriangle(origin, direction, left, nextRight, nextLeft)}) {
      if (hit && (!nearest || *hit < *nearest)) nearest = hit;
    }
    left = nextLeft;
    right = nextRight;
  }
  if (!nearest) return std::nullopt;
  // t counts lengths of the unnormalised direction, so multiplying by that length turns it into
  // metres.
  const double distance = *nearest * directionLength;
  // The negated comparison also refuses a NaN distance.
  if (!(distance <= PickMaxDistance)) return std::nullopt;
  return static_cast<float>(distance);
}

std::optional<int> PickPathStrip(const std::vector<TObjectPathInfo>& paths, const TPathDisplays& displays,
                                 const TPickRay& ray, int exclude) {
  std::optional<int> picked;
  float pickedDistance = 0;
  const size_t count = std::min(paths.size(), displays.Strips.size());
  for (size_t i = 0; i < count; ++i) {
    // Strips with a template number of 0 or more are templates, not crossing paths, and are
    // skipped along with the excluded path.
    if (static_cast<int>(i) == exclude || displays.Strips[i].TemplateNumber >= 0) continue;
    const std::optional<float> distance =
        IntersectPathFootprint(paths[i], displays.Strips[i].LateralScale, ray);
    // The strict less-than keeps the earlier path when two distances tie.
    if (distance && (!picked || *distance < pickedDistance)) {
      picked = static_cast<int>(i);
      pickedDistance = *distance;
    }
  }
  return picked;
}

}  // namespace zarv::tools::objedit
