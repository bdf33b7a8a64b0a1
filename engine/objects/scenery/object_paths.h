// Crossing paths of a scenery object: the lanes along which vehicles, pedestrians and
// trains pass through it, their geometry and the object's open path ends.
//
// A crossing path starts at StartPos with Heading (degrees, 0 along +z, growing clockwise
// seen from above), runs straight (Radius 0) or on a circle (positive Radius turns right)
// for Length metres, and climbs with a gradient that changes linearly from GradeStart to
// GradeEnd.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/foundation/geometry.h"

namespace zarv::engine {

struct TBlockedPath {
  int32_t PathNumber = 0;  // counts the object's paths from 0
  uint8_t Mode = 0;        // kept and written back; the simulation interprets it
};

struct TObjectPathInfo {
  Vector3f StartPos;  // (x, height, y)
  float Heading = 0;
  float Radius = 0;
  float Length = 0;
  float GradeStart = 0;
  float GradeEnd = 0;
  uint8_t PathType = 0;  // 0 street, 1 sidewalk, 2 railroad, 3 has a view texture of its own
  float PathWidth = 0;
  uint8_t PathDirection = 0;  // 0 forward, 1 reverse, 2 both
  uint8_t Blinker = 0;        // 0 no, 1 straight, 2 left, 3 right
  int32_t TrafficLight = -1;  // position in the object's traffic-light list, -1 none
  std::vector<TBlockedPath> BlockedPaths;
  bool CrossingProblem = false;
};

// One open path end. Heading points into the path from that end.
struct PathEndPoint {
  Vector3f Position;
  float Heading = 0;
  float Grade = 0;
  int32_t Unused[5] = {0, 0, 0, 0, 0};  // belong to the simulation
};

struct PathPose {
  Vector3f Position;
  float Heading = 0;  // degrees, not wrapped
};

// Two ends closer than this (inclusive) and facing each other within the angle limit
// (exclusive) are joined.
constexpr float PathJoinDistance = 0.2f;
constexpr float PathJoinAngleLimitDeg = 66.0f;

// The point at distance s along the path, lateralOffset to its right and heightOffset
// above it, in object space, with the path's heading there. A path of length 0 has no
// gradient change (its end is its start).
PathPose EvaluatePath(const TObjectPathInfo& path, float distance, float lateralOffset = 0,
                      float heightOffset = 0);

// Start and end entries of every path (start 2i, end 2i + 1, the end's heading pointing
// back into the path and wrapped into 0 ... 360), without the pairs of ends that meet
// head-on, in path order.
std::vector<PathEndPoint> ComputePathEnds(std::span<const TObjectPathInfo> paths);

}  // namespace zarv::engine
