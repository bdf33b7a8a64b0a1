/*
 * Checks the path geometry that scenery objects share. EvaluatePath gives the position and travel
 * heading at a distance along a straight path (radius 0) or a circular one, with an optional
 * sideways and height offset, and a height that follows a grade changing linearly from start to
 * end. ComputePathEnds turns each path into two ends: the start, with its heading and grade, and
 * the end, with its heading turned back by 180°. It then drops every pair of ends that meet.
 * Heading 0 runs along +z and 90 along +x; a positive radius bends right, a negative one left.
 */
#include "engine/objects/scenery/object_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zarv::engine {
namespace {

constexpr float kTolerance = 1e-4f;

TObjectPathInfo MakePath(Vector3f start, float heading, float radius, float length, float gradeStart = 0,
                         float gradeEnd = 0) {
  TObjectPathInfo path;
  path.StartPos = start;
  path.Heading = heading;
  path.Radius = radius;
  path.Length = length;
  path.GradeStart = gradeStart;
  path.GradeEnd = gradeEnd;
  return path;
}

void ExpectNear(const Vector3f& actual, const Vector3f& expected) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance);
  EXPECT_NEAR(actual.y, expected.y, kTolerance);
  EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

// Tests every float of an end (position, heading and grade), so a NaN or infinity anywhere fails.
bool AllFinite(const PathEndPoint& end) {
  return std::isfinite(end.Position.x) && std::isfinite(end.Position.y) && std::isfinite(end.Position.z) &&
         std::isfinite(end.Heading) && std::isfinite(end.Grade);
}

TEST(ObjectPathsTest, StraightPathEndsAheadWithTheHeadingTurnedBack) {
  const std::vector<TObjectPathInfo> paths = {MakePath({0, 0, 0}, 90, 0, 10, 0.01f, 0.03f)};
  const std::vector<PathEndPoint> ends = ComputePathEnds(paths);
  ASSERT_EQ(ends.size(), 2u);
  ExpectNear(ends[0].Position, {0, 0, 0});
  EXPECT_EQ(ends[0].Heading, 90);
  EXPECT_EQ(ends[0].Grade, 0.01f);
  // Height gain: a s^2 + g0 s with a = (0.03 - 0.01) / 20.
  ExpectNear(ends[1].Position, {10, 0.2f, 0});
  // With a = 0.001, the height after 10 m is 0.001·100 + 0.01·10 = 0.2, the y checked above. The
  // end's heading is the travel heading turned back: 90 + 180 = 270.
  EXPECT_NEAR(ends[1].Heading, 270, kTolerance);
  EXPECT_EQ(ends[1].Grade, 0.03f);
  for (const PathEndPoint& end : ends) {
    for (int32_t unused : end.Unused) EXPECT_EQ(unused, 0);
  }
}

// A radius of 10 over a quarter of its circumference, 5π m. Starting along +z and bending right,
// the path ends at (10, 0, 10) travelling along +x.
TEST(ObjectPathsTest, RightCurveEndsAQuarterTurnLater) {
  const std::vector<TObjectPathInfo> paths = {MakePath({0, 0, 0}, 0, 10, 10 * Pi32 / 2)};
  const std::vector<PathEndPoint> ends = ComputePathEnds(paths);
  ASSERT_EQ(ends.size(), 2u);
  ExpectNear(ends[1].Position, {10, 0, 10});
  EXPECT_NEAR(ends[1].Heading, 270, kTolerance);
  // EvaluatePath reports the travel heading, 90, while ComputePathEnds reports the same end turned
  // back, 270.
  EXPECT_NEAR(EvaluatePath(paths[0], paths[0].Length).Heading, 90, kTolerance);
}

TEST(ObjectPathsTest, LeftCurveTurnsTheOtherWay) {
  const TObjectPathInfo path = MakePath({0, 0, 0}, 0, -10, 10 * Pi32 / 2);
  // A negative radius mirrors the curve to -x. EvaluatePath leaves the heading at -90 without
  // wrapping, while the end list wraps -90 + 180 to 90.
  const PathPose end = EvaluatePath(path, path.Length);
  ExpectNear(end.Position, {-10, 0, 10});
  EXPECT_NEAR(end.Heading, -90, kTolerance);
  EXPECT_NEAR(ComputePathEnds(std::vector<TObjectPathInfo>{path})[1].Heading, 90, kTolerance);
}

TEST(ObjectPathsTest, OffsetsFollowTheCurveAndTheGradient) {
  // Right curve of radius 20 from (5, 1, -3) heading 30, grades 0.02 to 0.06 over 12 m.
  const TObjectPathInfo path = MakePath({5, 1, -3}, 30, 20, 12, 0.02f, 0.06f);
  // At s = 7 the path has turned θ = 7/20 = 0.35 rad. The sideways offset x shortens the radius to
  // 20 - x, and the height is the grade integral plus y. The local point is then rotated by the
  // heading and moved to the start.
  const float s = 7, x = 1.5f, y = 0.25f;
  const double theta = s / 20.0;
  const double a = (0.06 - 0.02) / (2 * 12.0);
  const double lx = 20 + (x - 20) * std::cos(theta);
  const double ly = y + a * s * s + 0.02 * s;
  const double lz = (20 - x) * std::sin(theta);
  const double h = 30 * 3.14159274 / 180;
  const Vector3f expected{static_cast<float>(lx * std::cos(h) + lz * std::sin(h) + 5),
                          static_cast<float>(ly + 1),
                          static_cast<float>(-lx * std::sin(h) + lz * std::cos(h) - 3)};
  const PathPose pose = EvaluatePath(path, s, x, y);
  ExpectNear(pose.Position, expected);
  // The heading grows by θ in degrees, 0.35 rad ≈ 20.05°, to about 50.05.
  EXPECT_NEAR(pose.Heading, 30 + theta * 180 / 3.14159274, kTolerance);
}

// The second path starts where the first ends and on the same heading, so the first's end and the
// second's start join, leaving only the outer two ends.
TEST(ObjectPathsTest, ChainedPathsLeaveOnlyTheOuterEnds) {
  const TObjectPathInfo first = MakePath({0, 0, 0}, 0, 0, 10);
  const TObjectPathInfo second = MakePath(EvaluatePath(first, 10).Position, 0, 10, 5);
  const std::vector<PathEndPoint> ends = ComputePathEnds(std::vector<TObjectPathInfo>{first, second});
  ASSERT_EQ(ends.size(), 2u);
  ExpectNear(ends[0].Position, first.StartPos);
  EXPECT_EQ(ends[0].Heading, 0);
  ExpectNear(ends[1].Position, EvaluatePath(second, 5).Position);
}

struct JoinCase {
  const char* Name;
  float Gap;           // metres along x between the first path's end and the second's start
  float HeadingDelta;  // degrees the second path turns away from continuing the first
  bool Joined;
};

class PathJoinTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(PathJoinTest, JoinsWithinTheDistanceAndBelowTheAngleLimit) {
  const JoinCase& c = GetParam();
  // The first path runs along +x and ends at (10, 0, 0) with end heading 270.
  const TObjectPathInfo first = MakePath({0, 0, 0}, 90, 0, 10);
  // A straight continuation has start heading 90, opposite the first end's turned-back 270.
  // HeadingDelta turns it away from that, and Gap moves its start along +x.
  const TObjectPathInfo second = MakePath({10 + c.Gap, 0, 0}, 90 + c.HeadingDelta, 0, 10);
  const size_t count = ComputePathEnds(std::vector<TObjectPathInfo>{first, second}).size();
  EXPECT_EQ(count, c.Joined ? 2u : 4u);
}

// The limits are these: a gap of 0.2 m joins and 0.21 m does not; 65° either way joins and 66°
// does not; 360° joins like 0° after wrapping. At 180° the start faces the same way as the first
// end's 270, and they do not join.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathJoinTest,
    ::testing::Values(JoinCase{"Touching", 0, 0, true}, JoinCase{"GapOf02", 0.2f, 0, true},
                      JoinCase{"GapOf021", 0.21f, 0, false}, JoinCase{"Turned65", 0, 65, true},
                      JoinCase{"TurnedMinus65", 0, -65, true}, JoinCase{"Turned66", 0, 66, false},
                      JoinCase{"TurnedMinus66", 0, -66, false}, JoinCase{"TurnedFullCircle", 0, 360, true},
                      JoinCase{"Reversed", 0, 180, false}),
    [](const ::testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.Name); });

TEST(ObjectPathsTest, EveryMatchingPairIsDroppedAndTheOrderKept) {
  // Two paths continue the first at its end (a fork): the first path's end joins both
  // starts, which face the same way and do not join each other; all three go.
  const TObjectPathInfo trunk = MakePath({0, 0, 0}, 0, 0, 10);
  const TObjectPathInfo left = MakePath({0, 0, 10}, 0, -20, 5);
  const TObjectPathInfo right = MakePath({0, 0, 10}, 0, 20, 5);
  const TObjectPathInfo apart = MakePath({50, 0, 50}, 180, 0, 3);
  const std::vector<TObjectPathInfo> paths = {trunk, left, right, apart};
  const std::vector<PathEndPoint> ends = ComputePathEnds(paths);
  // Five ends remain, in path order: the trunk's start, the ends of left and right, and both ends
  // of apart.
  ASSERT_EQ(ends.size(), 5u);
  ExpectNear(ends[0].Position, trunk.StartPos);
  ExpectNear(ends[1].Position, EvaluatePath(left, 5).Position);
  ExpectNear(ends[2].Position, EvaluatePath(right, 5).Position);
  ExpectNear(ends[3].Position, apart.StartPos);
  ExpectNear(ends[4].Position, EvaluatePath(apart, 3).Position);
}

TEST(ObjectPathsTest, EndsMatchTheGeometryAtZeroAndAtTheLength) {
  // Paths far apart, so none join: entries 2i and 2i + 1 belong to path i.
  std::vector<TObjectPathInfo> paths;
  // Straight, both bend directions and large radii, with headings past 360 and below 0, so
  // wrapping is exercised.
  const float radii[] = {0, 15, -7.5f, 100, -300};
  const float headings[] = {0, 45, -120, 359.5f, 725};
  for (int i = 0; i < 5; ++i) {
    paths.push_back(MakePath({100.0f * i, 0.5f * i, -40.0f * i}, headings[i], radii[i], 3.0f + 4 * i,
                             -0.01f * i, 0.02f * i));
  }
  const std::vector<PathEndPoint> ends = ComputePathEnds(paths);
  ASSERT_EQ(ends.size(), 2 * paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(i);
    const PathPose start = EvaluatePath(paths[i], 0);
    const PathPose end = EvaluatePath(paths[i], paths[i].Length);
    ExpectNear(ends[2 * i].Position, start.Position);
    EXPECT_EQ(ends[2 * i].Heading, start.Heading);
    EXPECT_EQ(ends[2 * i].Grade, paths[i].GradeStart);
    // End positions must equal EvaluatePath at the length exactly, component by component, not
    // just within tolerance.
    EXPECT_EQ(ends[2 * i + 1].Position.x, end.Position.x);
    EXPECT_EQ(ends[2 * i + 1].Position.y, end.Position.y);
    EXPECT_EQ(ends[2 * i + 1].Position.z, end.Position.z);
    EXPECT_FLOAT_EQ(ends[2 * i + 1].Heading, WrapToRange(end.Heading + 180, 360, 0));
    EXPECT_GE(ends[2 * i + 1].Heading, 0);
    EXPECT_LE(ends[2 * i + 1].Heading, 360);
    EXPECT_EQ(ends[2 * i + 1].Grade, paths[i].GradeEnd);
  }
}

TEST(ObjectPathsTest, PathOfLengthZeroEndsAtItsStart) {
  for (float radius : {0.0f, 10.0f, -3.0f}) {
    SCOPED_TRACE(radius);
    const TObjectPathInfo path = MakePath({1, 2, 3}, 30, radius, 0, 0.01f, 0.05f);
    const PathPose end = EvaluatePath(path, 0);
    EXPECT_EQ(end.Position.x, 1);
    EXPECT_EQ(end.Position.y, 2);
    EXPECT_EQ(end.Position.z, 3);
    // Evaluated 2 m along a zero-length path with offsets. The grade change (0.05 - 0.01) / (2 ·
    // 0) in the height formula would divide by zero, yet y must stay finite.
    EXPECT_TRUE(std::isfinite(EvaluatePath(path, 2, 1, 1).Position.y));
    // Alone, its start and end face each other on one spot: they join, nothing is open.
    EXPECT_TRUE(ComputePathEnds(std::vector<TObjectPathInfo>{path}).empty());
  }
}

TEST(ObjectPathsTest, AbsurdHeadingsAreWrappedInBoundedTime) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // For inf and NaN nothing is asserted beyond ComputePathEnds returning; finite but huge headings
  // must give finite ends.
  for (float heading : {1e30f, -1e30f, 3.4e38f, inf, -inf, nan}) {
    SCOPED_TRACE(heading);
    const std::vector<TObjectPathInfo> paths = {MakePath({0, 0, 0}, heading, 0, 10),
                                                MakePath({0, 0, 0}, heading, 5, 10)};
    const std::vector<PathEndPoint> ends = ComputePathEnds(paths);
    for (const PathEndPoint& end : ends) {
      if (std::isfinite(heading)) {
        EXPECT_TRUE(AllFinite(end));
        // An end that keeps the given heading unchanged is exempt; any heading that was wrapped
        // must lie between 0 and 360.
        if (end.Heading != heading) {
          EXPECT_GE(end.Heading, 0);
          EXPECT_LE(end.Heading, 360);
        }
      }
    }
  }
}

}  // namespace
}  // namespace zarv::engine
