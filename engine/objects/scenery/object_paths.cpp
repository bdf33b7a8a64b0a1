#include "engine/objects/scenery/object_paths.h"

#include <cmath>

#include "engine/splines/coord_system.h"

namespace zarv::engine {
namespace {

// The path's own segment shape: the same mapping the editor draws its strip with.
TCoordSystem PathShape(const TObjectPathInfo& path) {
  TCoordSystem shape;
  shape.Radius = path.Radius;
  shape.Grade = path.GradeStart;
  // Without a length there is no gradient change to spread; 0 keeps every result finite.
  if (path.Length != 0) shape.HalfGradeChange = (path.GradeEnd - path.GradeStart) / (2 * path.Length);
  return shape;
}

// Turns a path-local point (start at the origin, start direction +z) by the heading.
// Whole turns are taken off first (exactly), so a heading near the float limit cannot
// overflow on its way to radians.
Vector3f TurnByHeading(const Vector3f& local, float headingDeg) {
  const double h = std::fmod(static_cast<double>(headingDeg), 360.0) * Pi32 / 180.0;
  const float c = static_cast<float>(std::cos(h));
  const float s = static_cast<float>(std::sin(h));
  return Vector3f{local.x * c + local.z * s, local.y, -local.x * s + local.z * c};
}

float TurnedAngleDeg(const TObjectPathInfo& path, float distance) {
  return path.Radius != 0 ? RadToDeg(distance / path.Radius) : 0.0f;
}

PathEndPoint StartEntry(const TObjectPathInfo& path) {
  PathEndPoint entry;
  entry.Position = path.StartPos;
  entry.Heading = path.Heading;
  entry.Grade = path.GradeStart;
  return entry;
}

PathEndPoint EndEntry(const TObjectPathInfo& path) {
  PathEndPoint entry;
  entry.Position = EvaluatePath(path, path.Length).Position;
  // WrapToRange settles even absurd headings from files in a bounded number of steps.
  entry.Heading = WrapToRange(path.Heading + 180.0f + TurnedAngleDeg(path, path.Length), 360.0f, 0.0f);
  entry.Grade = path.GradeEnd;
  return entry;
}

float Distance(const Vector3f& a, const Vector3f& b) {
  const Vector3f d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

bool EndsJoin(const PathEndPoint& a, const PathEndPoint& b) {
  if (!(Distance(a.Position, b.Position) <= PathJoinDistance)) return false;
  // Wrapped and compared in degrees, where whole-degree limits are exact.
  const float facing = WrapToRange(a.Heading - b.Heading + 180.0f, 180.0f, -180.0f);
  return std::fabs(facing) < PathJoinAngleLimitDeg;
}

}  // namespace

PathPose EvaluatePath(const TObjectPathInfo& path, float distance, float lateralOffset, float heightOffset) {
  const Vector3f local = PathShape(path).SegmentPoint(Vector3f{lateralOffset, heightOffset, distance});
  PathPose pose;
  pose.Position = TurnByHeading(local, path.Heading) + path.StartPos;
  pose.Heading = path.Heading + TurnedAngleDeg(path, distance);
  return pose;
}

std::vector<PathEndPoint> ComputePathEnds(std::span<const TObjectPathInfo> paths) {
  std::vector<PathEndPoint> entries;
  entries.reserve(2 * paths.size());
  for (const TObjectPathInfo& path : paths) {
    entries.push_back(StartEntry(path));
    entries.push_back(EndEntry(path));
  }
  std::vector<bool> joined(entries.size(), false);
  for (size_t i = 0; i < entries.size(); ++i) {
    for (size_t j = i + 1; j < entries.size(); ++j) {
      if (EndsJoin(entries[i], entries[j])) joined[i] = joined[j] = true;
    }
  }
  std::vector<PathEndPoint> open;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!joined[i]) open.push_back(entries[i]);
  }
  return open;
}

}  // namespace zarv::engine
