/*
 * Joins a start pose to a target pose in the horizontal plane with a straight, an arc and a
 * straight, any of which may be empty. SolveComplete works out the heading change and passes no
 * change to SolveStraight and any change under 180 degrees to SolveTurn. It then verifies the
 * answer: PlanCompleteWrites merges the pieces into writes, and LayOutCompleteWrites chains them
 * into paths from the start. The last path's end pose must lie within the reach tolerances of the
 * target, or the result becomes MissesTarget.
 */
#include "tools/objedit/core/complete_solver.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/objedit/core/path_markers.h"

namespace zarv::tools::objedit {
using namespace zarv::engine;

namespace {

struct TPlanePoint {
  double X = 0;  // to the right of the frame's heading
  double Z = 0;  // along it
};

bool IsFinitePose(const PathPose& pose) {
  return std::isfinite(pose.Position.x) && std::isfinite(pose.Position.y) && std::isfinite(pose.Position.z) &&
         std::isfinite(pose.Heading);
}

// fmod reduces large angles before conversion and keeps their sign.
double ToRadians(double degrees) {
  return std::fmod(degrees, 360.0) * std::numbers::pi / 180.0;
}

// The horizontal displacement from `from` to `to` in the frame of a heading.
TPlanePoint InHeadingFrame(const Vector3f& from, const Vector3f& to, double headingDeg) {
  const double dx = static_cast<double>(to.x) - from.x;
  const double dz = static_cast<double>(to.z) - from.z;
  const double h = ToRadians(headingDeg);
  // At heading 0, Z is dz; at heading 90, a target 5 along +x gives X 0, Z 5.
  return TPlanePoint{dx * std::cos(h) - dz * std::sin(h), dx * std::sin(h) + dz * std::cos(h)};
}

// h1 - h0 in -180 ... 180, with whole-turn noise taken as no turn at all.
double HeadingChangeDeg(double h0, double h1) {
  // remainder maps the difference to -180 ... 180; from 350 to 10 gives 20.
  const double change = std::remainder(h1 - h0, 360.0);
  return std::fabs(change) < CompleteHeadingToleranceDeg ? 0.0 : change;
}

TCompleteSolution Failed(TCompleteFailure failure) {
  TCompleteSolution solution;
  solution.Failure = failure;
  return solution;
}

TCompletePiece Piece(double length, double radius) {
  TCompletePiece piece;
  piece.Length = static_cast<float>(length);
  piece.Radius = static_cast<float>(radius);
  return piece;
}

TCompleteSolution SolveStraight(const TPlanePoint& a) {
  // Tested before the behind-start check, so a target at the start is reported as at start even
  // when slightly behind.
  if (std::fabs(a.X) < CompleteTolerance && std::fabs(a.Z) <= CompleteSkipLength) {
    return Failed(TCompleteFailure::TargetAtStart);
  }
  if (a.Z <= 0) return Failed(TCompleteFailure::TargetBehindStart);
  if (std::fabs(a.X) >= CompleteTolerance) return Failed(TCompleteFailure::OffsetWithoutTurn);
  if (a.Z <= CompleteSkipLength) return Failed(TCompleteFailure::TargetAtStart);
  TCompleteSolution solution;
  // One straight of the whole forward distance; the two empty pieces keep the three-piece shape.
  solution.Pieces = {Piece(a.Z, 0), Piece(0, 0), Piece(0, 0)};
  return solution;
}

// The arc is the largest that touches both the start's line and the target's line; the
// straight on the side where it touches is then 0 and the other one takes up the rest.
TCompleteSolution SolveTurn(const TPlanePoint& a, const TPlanePoint& b, double changeDeg) {
  const double change = changeDeg * std::numbers::pi / 180.0;
  const double side = change > 0 ? 1.0 : -1.0;
  // The displacement of a unit arc turning by `change`, in the start frame.
  const double ux = side * (1 - std::cos(change));
  const double uz = std::sin(std::fabs(change));
  // ux is nonzero for any change that gets here, and CompleteMaxRadius bounds a near-zero one. For
  // 90 degrees with the target at X 10, Z 15 (b.X -15) and CompleteMaxRadius above 10, the radius
  // is 10, leaving first 5 and last 0.
  const double radius = std::min({std::fabs(a.X / ux), std::fabs(b.X / ux), CompleteMaxRadius});
  const double wx = a.X - radius * ux;
  const double wz = a.Z - radius * uz;
  // Signed: a negative last straight means the target cannot be reached with this turn.
  const double last = side * wx / uz;
  const double first = wz - std::cos(change) * last;
  if (!std::isfinite(first) || !std::isfinite(last) || !std::isfinite(radius)) {
    return Failed(TCompleteFailure::NotFinite);
  }
  // Negatives within tolerance are accepted and clamped to 0 below.
  if (first < -CompleteTolerance) return Failed(TCompleteFailure::TargetBehindStart);
  if (last < -CompleteTolerance) return Failed(TCompleteFailure::TurnOvershoots);
  const double arcLength = std::fabs(change * radius);
  if (arcLength <= CompleteSkipLength) return Failed(TCompleteFailure::NoRoomToTurn);
  TCompleteSolution solution;
  // The arc's radius is signed: negative for a negative change, which bends towards -X.
  solution.Pieces = {Piece(std::max(first, 0.0), 0), Piece(arcLength, side * radius),
                     Piece(std::max(last, 0.0), 0)};
  return solution;
}

float HorizontalDistance(const Vector3f& a, const Vector3f& b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

// Only the start's position and heading are set on the first path; an empty plan never reaches.
bool ReachesTarget(const PathPose& start, const TCompleteSolution& solution, const PathPose& target) {
  TObjectPathInfo first;
  first.StartPos = start.Position;
  first.Heading = start.Heading;
  const std::vector<TObjectPathInfo> paths = LayOutCompleteWrites(first, PlanCompleteWrites(solution.Pieces));
  if (paths.empty()) return false;
  const PathPose end = EvaluatePath(paths.back(), paths.back().Length);
  const double headingError = std::remainder(static_cast<double>(end.Heading) - target.Heading, 360.0);
  return HorizontalDistance(end.Position, target.Position) <= CompleteReachDistance &&
         std::fabs(headingError) <= CompleteReachHeadingDeg;
}

}  // namespace

std::string CompleteFailureText(TCompleteFailure failure) {
  switch (failure) {
    case TCompleteFailure::None:
      return "";
    case TCompleteFailure::NotFinite:
      return "the start or the target is not a finite position";
    case TCompleteFailure::TurnTooWide:
      return "the turn is 180 degrees or more";
    case TCompleteFailure::TargetBehindStart:
      return "the target lies behind the start";
    case TCompleteFailure::TargetAtStart:
      return "the target lies at the start";
    case TCompleteFailure::OffsetWithoutTurn:
      return "the target lies beside the start's line but the heading does not change";
    case TCompleteFailure::TurnOvershoots:
      return "the turn would run past the target";
    case TCompleteFailure::NoRoomToTurn:
      return "there is no room to turn: the target lies on the line of its heading";
    case TCompleteFailure::MissesTarget:
      return "the pieces would miss the target";
  }
  return "";
}

TCompleteSolution SolveComplete(const PathPose& start, const PathPose& target) {
  if (!IsFinitePose(start) || !IsFinitePose(target)) return Failed(TCompleteFailure::NotFinite);
  const double changeDeg = HeadingChangeDeg(start.Heading, target.Heading);
  if (std::fabs(changeDeg) >= 180.0) return Failed(TCompleteFailure::TurnTooWide);
  // a is the target in the start's frame, b in the target's; only the turn uses b, to bound the
  // radius.
  const TPlanePoint a = InHeadingFrame(start.Position, target.Position, start.Heading);
  const TPlanePoint b = InHeadingFrame(start.Position, target.Position, target.Heading);
  TCompleteSolution solution = changeDeg == 0 ? SolveStraight(a) : SolveTurn(a, b, changeDeg);
  // Only solutions are verified; a solver's failure is returned as it is.
  if (solution.Solved() && !ReachesTarget(start, solution, target))
    return Failed(TCompleteFailure::MissesTarget);
  return solution;
}

std::vector<TCompleteWrite> PlanCompleteWrites(const std::array<TCompletePiece, 3>& pieces) {
  std::vector<TCompleteWrite> writes;
  for (const TCompletePiece& piece : pieces) {
    // A piece with the same radius as the last write is added to it whatever its length, so
    // SolveStraight's empty pieces vanish. Otherwise a piece no longer than CompleteSkipLength is
    // dropped. Radii are compared exactly.
    if (!writes.empty() && piece.Radius == writes.back().Radius) {
      writes.back().Length += piece.Length;
    } else if (piece.Length > CompleteSkipLength) {
      writes.push_back(TCompleteWrite{piece.Length, piece.Radius});
    }
  }
  return writes;
}

std::vector<TObjectPathInfo> LayOutCompleteWrites(const TObjectPathInfo& first,
                                                  const std::vector<TCompleteWrite>& writes) {
  std::vector<TObjectPathInfo> paths;
  for (const TCompleteWrite& write : writes) {
    // The first path copies every field of first; each later one continues the previous. Grades
    // are zeroed so every path stays flat.
    TObjectPathInfo path = paths.empty() ? first : ContinuationOf(paths.back());
    path.Radius = write.Radius;
    path.Length = write.Length;
    path.GradeStart = 0;
    path.GradeEnd = 0;
    paths.push_back(path);
  }
  return paths;
}

}  // namespace zarv::tools::objedit
