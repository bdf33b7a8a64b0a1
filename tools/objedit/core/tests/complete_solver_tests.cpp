/*
 * Tests SolveComplete, which joins a start pose to a target pose with a straight, an arc and a
 * straight, along with PlanCompleteWrites, which turns those pieces into the paths actually
 * written. Fixed cases check the piece sizes for simple turns and the failure reason for each
 * unreachable target. Random cases build reachable targets by laying out straight, arc and
 * straight with EvaluatePath. Every success is judged by ExpectReaches, which lays out the planned
 * writes from the start and follows them with the engine's path geometry rather than trusting the
 * solver's own numbers.
 */
#include "tools/objedit/core/complete_solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace zarv::tools::objedit {
using namespace zarv::engine;

namespace {

// Heading 0 runs along +z and positive headings turn towards +x, so Pose(0, 0, 0) to Pose(0, 50,
// 0) is 50 m straight ahead. Height goes into y and defaults to the ground.
PathPose Pose(float x, float z, float heading, float height = 0) {
  return PathPose{Vector3f{x, height, z}, heading};
}

// Lays the pieces out as Complete writes them, from the start pose.
std::vector<TObjectPathInfo> WrittenPaths(const PathPose& start, const TCompleteSolution& solution) {
  // Only the start position and heading are set on the first path; LayOutCompleteWrites lays out
  // the planned writes from it.
  TObjectPathInfo first;
  first.StartPos = start.Position;
  first.Heading = start.Heading;
  return LayOutCompleteWrites(first, PlanCompleteWrites(solution.Pieces));
}

// std::remainder folds the difference into [-180, 180], so headings a whole turn apart compare
// equal: 359 against 1 gives remainder(358, 360) = -2, an error of 2.
double HeadingError(double a, double b) {
  return std::fabs(std::remainder(a - b, 360.0));
}

// Walks the written paths with the engine's own geometry: each continues where the one
// before ends, and the last ends at the target with the target heading.
void ExpectReaches(const PathPose& start, const TCompleteSolution& solution, const PathPose& target) {
  const std::vector<TObjectPathInfo> paths = WrittenPaths(start, solution);
  // A solved solution must write at least one path; with none, the loop would be skipped and the
  // start itself would be compared to the target.
  ASSERT_FALSE(paths.empty());
  PathPose at = start;
  for (const TObjectPathInfo& path : paths) {
    // Each path must begin within 1 mm and 0.001 degrees of where the one before it ended.
    EXPECT_LE(std::hypot(path.StartPos.x - at.Position.x, path.StartPos.z - at.Position.z), 1e-3);
    EXPECT_LE(HeadingError(path.Heading, at.Heading), 1e-3);
    // The next path is checked against this path's end as the engine evaluates it, so rounding in
    // the laid-out paths adds up just as it would in the editor.
    at = EvaluatePath(path, path.Length);
  }
  // The tolerances are the solver's own reach limits, not those of the test.
  EXPECT_LE(std::hypot(at.Position.x - target.Position.x, at.Position.z - target.Position.z),
            CompleteReachDistance);
  EXPECT_LE(HeadingError(at.Heading, target.Heading), CompleteReachHeadingDeg);
}

// Rejects a NaN or infinite length or radius, a negative length, and any grade; the solved pieces
// are expected to lie level.
bool PiecesFinite(const TCompleteSolution& solution) {
  for (const TCompletePiece& piece : solution.Pieces) {
    if (!std::isfinite(piece.Length) || !std::isfinite(piece.Radius) || piece.Length < 0) return false;
    if (piece.GradeStart != 0 || piece.GradeEnd != 0) return false;
  }
  return true;
}

// The target is 50 m straight ahead with the same heading. The arc must vanish, so the plan
// collapses to one straight write of 50 with radius 0.
TEST(CompleteSolverTest, SameHeadingStraightAheadIsOneStraight) {
  const TCompleteSolution solution = SolveComplete(Pose(0, 0, 0), Pose(0, 50, 0));
  ASSERT_TRUE(solution.Solved());
  const std::vector<TCompleteWrite> writes = PlanCompleteWrites(solution.Pieces);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_FLOAT_EQ(writes[0].Length, 50);
  EXPECT_EQ(writes[0].Radius, 0);
}

// From (0, 0) heading 0 to (20, 20) heading 90 is a quarter circle of radius 20 with no straights.
// Its length is 20 * pi / 2 = 31.416, and the positive radius marks a right turn.
TEST(CompleteSolverTest, QuarterTurnToTheRightIsOneArc) {
  const TCompleteSolution solution = SolveComplete(Pose(0, 0, 0), Pose(20, 20, 90));
  ASSERT_TRUE(solution.Solved());
  EXPECT_NEAR(solution.Pieces[0].Length, 0, 1e-4);
  EXPECT_NEAR(solution.Pieces[1].Radius, 20, 1e-4);
  EXPECT_NEAR(solution.Pieces[1].Length, 31.416, 1e-3);
  EXPECT_NEAR(solution.Pieces[2].Length, 0, 1e-4);
  const std::vector<TCompleteWrite> writes = PlanCompleteWrites(solution.Pieces);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_NEAR(writes[0].Radius, 20, 1e-4);
}

// The heading goes from 30 to -45, a turn to the left, which is marked by a negative radius.
TEST(CompleteSolverTest, LeftTurnHasANegativeRadius) {
  const PathPose start = Pose(5, -3, 30);
  const PathPose target = Pose(-40, 60, -45);
  const TCompleteSolution solution = SolveComplete(start, target);
  ASSERT_TRUE(solution.Solved());
  EXPECT_LT(solution.Pieces[1].Radius, 0);
  ExpectReaches(start, solution, target);
}

// Each pair of headings differs by whole turns. At the same place this gives TargetAtStart rather
// than TurnTooWide, so the solver treats them as one heading.
TEST(CompleteSolverTest, WholeTurnApartHeadingsTakeTheStraight) {
  for (const auto& [h0, h1] : {std::pair{0.0f, 360.0f}, {0.1f, 360.1f}, {-180.0f, 180.0f}, {720.0f, 0.0f}}) {
    SCOPED_TRACE(h1);
    const TCompleteSolution solution = SolveComplete(Pose(1, 2, h0), Pose(1, 2, h1));
    // Same place: nothing to build, but not through the turn branch.
    EXPECT_EQ(solution.Failure, TCompleteFailure::TargetAtStart);
  }
  // A target heading of 360 with the target 25 m ahead is solved as a single straight of 25 with
  // an empty arc.
  const PathPose start = Pose(0, 0, 0);
  const PathPose target = Pose(0, 25, 360);
  const TCompleteSolution solution = SolveComplete(start, target);
  ASSERT_TRUE(solution.Solved());
  EXPECT_FLOAT_EQ(solution.Pieces[0].Length, 25);
  EXPECT_EQ(solution.Pieces[1].Length, 0);
  EXPECT_EQ(solution.Pieces[1].Radius, 0);
  EXPECT_EQ(PlanCompleteWrites(solution.Pieces).size(), 1u);
}

// One named unreachable start and target, with the reason SolveComplete must report for it.
struct FailureCase {
  const char* Name;
  PathPose Start;
  PathPose Target;
  TCompleteFailure Failure;
};

TEST(CompleteSolverTest, UnreachableTargetsFailWithTheirReason) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const FailureCase cases[] = {
      {"straight behind", Pose(0, 0, 0), Pose(0, -30, 0), TCompleteFailure::TargetBehindStart},
      {"opposite heading", Pose(0, 0, 0), Pose(10, 10, 180), TCompleteFailure::TurnTooWide},
      {"opposite heading, negative", Pose(0, 0, 90), Pose(10, 10, -90), TCompleteFailure::TurnTooWide},
      {"beside without turn", Pose(0, 0, 0), Pose(3, 30, 0), TCompleteFailure::OffsetWithoutTurn},
      {"at the start", Pose(4, 4, 10), Pose(4, 4.005f, 10), TCompleteFailure::TargetAtStart},
      // The last straight would have to run backwards; taking its size would end 40 m off.
      {"right turn to a target on the left", Pose(0, 0, 0), Pose(-20, 20, 90),
       TCompleteFailure::TurnOvershoots},
      // Radius 0: the heading must change on the spot.
      {"target on the start's line", Pose(0, 0, 0), Pose(0, 10, 90), TCompleteFailure::NoRoomToTurn},
      {"turn behind the start", Pose(0, 0, 0), Pose(20, -5, 90), TCompleteFailure::TargetBehindStart},
      {"NaN target", Pose(0, 0, 0), Pose(nan, 10, 0), TCompleteFailure::NotFinite},
      {"infinite heading", Pose(0, 0, std::numeric_limits<float>::infinity()), Pose(0, 10, 0),
       TCompleteFailure::NotFinite},
  };
  // Only the failure code is checked, never the pieces. Each reason must also come with a
  // non-empty text.
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TCompleteSolution solution = SolveComplete(c.Start, c.Target);
    EXPECT_EQ(solution.Failure, c.Failure);
    EXPECT_FALSE(CompleteFailureText(solution.Failure).empty());
  }
  // The exact wording of two of the reasons is pinned here.
  EXPECT_EQ(CompleteFailureText(TCompleteFailure::TargetBehindStart), "the target lies behind the start");
  EXPECT_EQ(CompleteFailureText(TCompleteFailure::TurnTooWide), "the turn is 180 degrees or more");
}

TEST(CompleteSolverTest, PlanMergesEqualRadiiAndSkipsShortPieces) {
  // The straights of 0.005 and 0.01 m next to a 12 m arc of radius 30 are dropped, leaving that
  // arc as the only write.
  const std::array<TCompletePiece, 3> pieces = {TCompletePiece{0.005f, 0}, TCompletePiece{12, 30},
                                                TCompletePiece{0.01f, 0}};
  const std::vector<TCompleteWrite> writes = PlanCompleteWrites(pieces);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].Length, 12);
  EXPECT_EQ(writes[0].Radius, 30);
  // Pieces of equal radius are summed rather than dropped: 8 + 0 + 0.001 gives one straight write
  // of 8.001.
  const std::array<TCompletePiece, 3> straight = {TCompletePiece{8, 0}, TCompletePiece{0, 0},
                                                  TCompletePiece{0.001f, 0}};
  const std::vector<TCompleteWrite> merged = PlanCompleteWrites(straight);
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_FLOAT_EQ(merged[0].Length, 8.001f);
}

TEST(CompleteSolverTest, NearlyStraightTargetsUseTheLargestRadiusAndThreePieces) {
  // 100 m, 1 degree to the right on radius 10000, 100 m: the arc is capped, so both
  // straights remain.
  TObjectPathInfo path;
  path.Length = 100;
  // Radius is not yet set, so the first 100 m are evaluated as a straight.
  PathPose at = EvaluatePath(path, 100);
  path.StartPos = at.Position;
  path.Heading = at.Heading;
  path.Radius = 10000;
  // 1 degree on radius 10000 is an arc of about 174.5 m.
  path.Length = DegToRad(1) * 10000;
  at = EvaluatePath(path, path.Length);
  path.StartPos = at.Position;
  path.Heading = at.Heading;
  path.Radius = 0;
  path.Length = 100;
  const PathPose target = EvaluatePath(path, 100);
  const PathPose start = Pose(0, 0, 0);
  const TCompleteSolution solution = SolveComplete(start, target);
  ASSERT_TRUE(solution.Solved());
  EXPECT_NEAR(solution.Pieces[0].Length, 100, 0.05);
  EXPECT_NEAR(solution.Pieces[1].Radius, 10000, 1e-2);
  EXPECT_NEAR(solution.Pieces[2].Length, 100, 0.05);
  // No piece is short enough to be dropped, and the radii differ, so all three are written.
  EXPECT_EQ(PlanCompleteWrites(solution.Pieces).size(), 3u);
  ExpectReaches(start, solution, target);
}

// Targets built by laying out a straight, an arc and a straight from a random start can
// all be reached; the solver may pick another arc, but its pieces must end on the target.
TEST(CompleteSolverTest, RandomReachableTargetsAreReached) {
  // The fixed seed makes the 400 cases the same on every run.
  std::mt19937 random(19);
  std::uniform_real_distribution<float> coordinate(-500, 500);
  std::uniform_real_distribution<float> heading(-180, 180);
  std::uniform_real_distribution<float> straight(0, 200);
  std::uniform_real_distribution<float> radius(2, 3000);
  // Turns stay between 3 and 170 degrees, below the 180 at which TurnTooWide is reported.
  std::uniform_real_distribution<float> turn(3, 170);
  for (int i = 0; i < 400; ++i) {
    SCOPED_TRACE(i);
    const PathPose start = Pose(coordinate(random), coordinate(random), heading(random));
    TObjectPathInfo path;
    path.StartPos = start.Position;
    path.Heading = start.Heading;
    path.Length = straight(random);
    PathPose at = EvaluatePath(path, path.Length);
    // A side of -1 makes the radius negative, a turn to the left.
    const float side = random() % 2 == 0 ? 1.0f : -1.0f;
    path.StartPos = at.Position;
    path.Heading = at.Heading;
    path.Radius = side * radius(random);
    // Arc length is the turn in radians times the absolute radius; for example, 90 degrees on
    // radius 20 gives 31.4.
    path.Length = DegToRad(turn(random)) * std::fabs(path.Radius);
    at = EvaluatePath(path, path.Length);
    path.StartPos = at.Position;
    path.Heading = at.Heading;
    path.Radius = 0;
    path.Length = straight(random);
    const PathPose target = EvaluatePath(path, path.Length);
    const TCompleteSolution solution = SolveComplete(start, target);
    // On failure the reason's text is streamed into the message.
    ASSERT_TRUE(solution.Solved()) << CompleteFailureText(solution.Failure);
    EXPECT_TRUE(PiecesFinite(solution));
    ExpectReaches(start, solution, target);
  }
}

// Any start and target: the solver ends, gives finite pieces, and whatever it calls a
// success ends on the target.
TEST(CompleteSolverTest, RandomPosesNeverGiveNaNAndEverySuccessReachesItsTarget) {
  // The fixed seed makes the 5000 cases the same on every run.
  std::mt19937 random(22);
  // Values chosen to reach edge cases: signed zeros, tiny and huge magnitudes, denormals, whole
  // and half turns, NaN and infinity.
  const float specials[] = {0.0f,
                            -0.0f,
                            1e-30f,
                            1e30f,
                            -1e30f,
                            360.0f,
                            180.0f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()};
  std::uniform_real_distribution<float> coordinate(-300, 300);
  std::uniform_real_distribution<float> heading(-720, 720);
  auto value = [&](bool isHeading) {
    // Roughly one draw in eight takes a special value instead of a uniform one.
    if (random() % 8 == 0) return specials[random() % std::size(specials)];
    return isHeading ? heading(random) : coordinate(random);
  };
  int solved = 0;
  for (int i = 0; i < 5000; ++i) {
    // The fourth value is the height, so start and target may also differ in y.
    const PathPose start = Pose(value(false), value(false), value(true), value(false));
    const PathPose target = Pose(value(false), value(false), value(true), value(false));
    const TCompleteSolution solution = SolveComplete(start, target);
    // Failures are allowed here; only what the solver calls a success must hold.
    if (!solution.Solved()) continue;
    ++solved;
    // The trace is added only after the skip, so it names only the cases that were solved.
    SCOPED_TRACE(i);
    ASSERT_TRUE(PiecesFinite(solution));
    ExpectReaches(start, solution, target);
  }
  // More than 100 of the 5000 must be solved, so that the checks above are not run on almost
  // nothing.
  EXPECT_GT(solved, 100);
}

}  // namespace
}  // namespace zarv::tools::objedit
