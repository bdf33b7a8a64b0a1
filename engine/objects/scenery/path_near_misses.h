// Near misses between open path ends: ends that did not join but lie so close together
// that they were surely meant to, so the object would ship with a gap vehicles and
// people cannot cross.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "engine/objects/scenery/object_paths.h"

namespace zarv::engine {

// Open ends at most this far apart (inclusive) are reported.
constexpr float NearMissDistance = 1.0f;

// Ends that point more than this far off head-on point the same way: two lanes that fork
// from one point, or merge into one, at the object's edge. They are meant to stay open and
// are no near miss.
constexpr float NearMissMaxAngleOffHeadOnDeg = 90.0f;

enum class TPathEndKind { Start, End };

struct TPathEndRef {
  size_t Path = 0;  // number of the path, from 0
  TPathEndKind End = TPathEndKind::Start;
};

enum class TNearMissKind {
  Apart,     // more than the join distance apart
  Misfaced,  // within the join distance but not facing each other head-on closely enough
};

struct TPathNearMiss {
  TPathEndRef First;  // the earlier end in path order (start before end)
  TPathEndRef Second;
  float Distance = 0;  // metres
  float Angle = 0;     // degrees off head-on, 0 ... 180
  TNearMissKind Kind = TNearMissKind::Apart;
};

// The ends that join no other end, start before end and in path order: the same ends
// ComputePathEnds keeps, named by path and end (for drawing them apart from joined ones).
std::vector<TPathEndRef> FindOpenPathEnds(std::span<const TObjectPathInfo> paths);

// Every pair of open ends (ends that join no other end) that lies more than
// PathJoinDistance but at most NearMissDistance apart, or within PathJoinDistance but
// PathJoinAngleLimitDeg or more (but at most NearMissMaxAngleOffHeadOnDeg) off head-on; the
// two ends of one path are never a pair, nor are the ends of paths of different types (a
// rail end beside a street end can never join). In the order of the pairs' ends.
std::vector<TPathNearMiss> FindPathNearMisses(std::span<const TObjectPathInfo> paths);

// "path 3 end and path 7 start are 0.25 m apart: they do not join", or for a pair that
// meets at the wrong angle "path 3 end and path 7 start meet 70.0 degrees off head-on: they
// do not join".
std::string NearMissText(const TPathNearMiss& nearMiss);

}  // namespace zarv::engine
