// "Complete to...": a straight, an arc and a straight that lead from a path's start pose to
// a target pose in the horizontal plane (heights and gradients are left out: the pieces
// are flat), and how those pieces become paths.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/objects/scenery/object_paths.h"
#include "tools/common/namespaces.h"

namespace zarv::tools::objedit {

// Lateral and lengthwise slack the solver accepts before it calls a target unreachable.
constexpr double CompleteTolerance = 0.04;
// Pieces this short (or shorter) are not written.
constexpr float CompleteSkipLength = 0.01f;
// Headings closer than this (degrees) count as equal: float headings such as 0 and 360
// come out of the wrap a few ulps apart, and must still give a straight.
constexpr double CompleteHeadingToleranceDeg = 1e-3;
// The largest radius the solver builds.
constexpr double CompleteMaxRadius = 10000.0;
// How close the written paths must end to the target (metres, degrees).
constexpr float CompleteReachDistance = 0.05f;
constexpr float CompleteReachHeadingDeg = 0.01f;

enum class TCompleteFailure {
  None,
  NotFinite,          // the start or the target has no finite position or heading
  TurnTooWide,        // heading change of 180 degrees or more
  TargetBehindStart,  // the first straight would run backwards
  TargetAtStart,      // nothing to build
  OffsetWithoutTurn,  // same heading, but beside the start's line
  TurnOvershoots,     // the last straight would run backwards
  NoRoomToTurn,       // the heading must change but the arc would be shorter than the skip length
  MissesTarget,       // the pieces as written would not end at the target
};

// The status-bar text for a failure; empty for None.
std::string CompleteFailureText(TCompleteFailure failure);

// One piece: a straight (Radius 0) or an arc (positive Radius turns right).
struct TCompletePiece {
  float Length = 0;
  float Radius = 0;
  float GradeStart = 0;
  float GradeEnd = 0;
};

struct TCompleteSolution {
  TCompleteFailure Failure = TCompleteFailure::None;
  std::array<TCompletePiece, 3> Pieces;  // straight, arc, straight
  bool Solved() const { return Failure == TCompleteFailure::None; }
};

// From `start` (position and heading in degrees, as a path's StartPos and Heading) to
// `target` (position and the heading the last piece must end with). A success is checked
// by walking the pieces as they will be written: it ends within CompleteReachDistance of
// the target (horizontally) with the target heading.
TCompleteSolution SolveComplete(const engine::PathPose& start, const engine::PathPose& target);

// A path the pieces turn into: consecutive pieces of the same radius become one path,
// pieces of at most CompleteSkipLength are left out.
struct TCompleteWrite {
  float Length = 0;
  float Radius = 0;
};
std::vector<TCompleteWrite> PlanCompleteWrites(const std::array<TCompletePiece, 3>& pieces);

// The planned writes laid out as paths: the first rewrites `first` (which keeps its start,
// heading and attributes), each further one continues the previous as "Create new Path"
// does. Gradients are 0.
std::vector<engine::TObjectPathInfo> LayOutCompleteWrites(const engine::TObjectPathInfo& first,
                                                          const std::vector<TCompleteWrite>& writes);

}  // namespace zarv::tools::objedit
