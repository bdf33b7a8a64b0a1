#include "engine/objects/scenery/path_near_misses.h"

#include <cmath>

#include "engine/foundation/numbers.h"

namespace zarv::engine {
namespace {

struct TPathEnd {
  TPathEndRef Ref;
  Vector3f Position;
  float Heading = 0;  // into the path
};

// The ends as ComputePathEnds sees them, start 2i and end 2i + 1.
std::vector<TPathEnd> AllPathEnds(std::span<const TObjectPathInfo> paths) {
  std::vector<TPathEnd> ends;
  ends.reserve(2 * paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    const TObjectPathInfo& path = paths[i];
    ends.push_back(TPathEnd{{i, TPathEndKind::Start}, path.StartPos, path.Heading});
    const PathPose end = EvaluatePath(path, path.Length);
    ends.push_back(
        TPathEnd{{i, TPathEndKind::End}, end.Position, WrapToRange(end.Heading + 180.0f, 360.0f, 0.0f)});
  }
  return ends;
}

float Distance(const Vector3f& a, const Vector3f& b) {
  const Vector3f d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Degrees off head-on, computed as the join test does.
float AngleOffHeadOn(const TPathEnd& a, const TPathEnd& b) {
  return std::fabs(WrapToRange(a.Heading - b.Heading + 180.0f, 180.0f, -180.0f));
}

bool Join(float distance, float angle) {
  return distance <= PathJoinDistance && angle < PathJoinAngleLimitDeg;
}

const char* EndName(TPathEndKind end) {
  return end == TPathEndKind::Start ? "start" : "end";
}

std::string EndText(const TPathEndRef& ref) {
  return "path " + IntToStr(static_cast<long long>(ref.Path)) + " " + EndName(ref.End);
}

std::vector<bool> JoinedEnds(const std::vector<TPathEnd>& ends) {
  std::vector<bool> joined(ends.size(), false);
  for (size_t i = 0; i < ends.size(); ++i) {
    for (size_t j = i + 1; j < ends.size(); ++j) {
      if (Join(Distance(ends[i].Position, ends[j].Position), AngleOffHeadOn(ends[i], ends[j]))) {
        joined[i] = joined[j] = true;
      }
    }
  }
  return joined;
}

}  // namespace

std::vector<TPathEndRef> FindOpenPathEnds(std::span<const TObjectPathInfo> paths) {
  const std::vector<TPathEnd> ends = AllPathEnds(paths);
  const std::vector<bool> joined = JoinedEnds(ends);
  std::vector<TPathEndRef> open;
  for (size_t i = 0; i < ends.size(); ++i) {
    if (!joined[i]) open.push_back(ends[i].Ref);
  }
  return open;
}

std::vector<TPathNearMiss> FindPathNearMisses(std::span<const TObjectPathInfo> paths) {
  const std::vector<TPathEnd> ends = AllPathEnds(paths);
  const std::vector<bool> joined = JoinedEnds(ends);
  std::vector<TPathNearMiss> nearMisses;
  for (size_t i = 0; i < ends.size(); ++i) {
    if (joined[i]) continue;
    for (size_t j = i + 1; j < ends.size(); ++j) {
      // A short path's own two ends are not a gap.
      if (joined[j] || ends[j].Ref.Path == ends[i].Ref.Path) continue;
      // A tram track never continues as a car lane or a sidewalk: such ends lie close
      // together at every crossing and are no gap.
      if (paths[ends[j].Ref.Path].PathType != paths[ends[i].Ref.Path].PathType) continue;
      const float distance = Distance(ends[i].Position, ends[j].Position);
      // Also rejects NaN positions from broken files.
      if (!(distance <= NearMissDistance)) continue;
      const float angle = AngleOffHeadOn(ends[i], ends[j]);
      // A heading that is no number cannot be reported (nor written as JSON).
      if (!std::isfinite(angle)) continue;
      if (angle > NearMissMaxAngleOffHeadOnDeg) continue;
      const TNearMissKind kind =
          distance <= PathJoinDistance ? TNearMissKind::Misfaced : TNearMissKind::Apart;
      nearMisses.push_back(TPathNearMiss{ends[i].Ref, ends[j].Ref, distance, angle, kind});
    }
  }
  return nearMisses;
}

std::string NearMissText(const TPathNearMiss& nearMiss) {
  const std::string pair = EndText(nearMiss.First) + " and " + EndText(nearMiss.Second);
  if (nearMiss.Kind == TNearMissKind::Misfaced) {
    return pair + " meet " + FloatToStrFixed(nearMiss.Angle, 1) + " degrees off head-on: they do not join";
  }
  return pair + " are " + FloatToStrFixed(nearMiss.Distance, 2) + " m apart: they do not join";
}

}  // namespace zarv::engine
