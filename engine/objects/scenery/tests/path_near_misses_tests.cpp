/*
 * Checks FindPathNearMisses, which pairs open ends of same-type paths that come close without
 * joining and reports each pair once. A report gives the lower-numbered path first, the distance,
 * the angle off head-on and whether the pair is Apart or Misfaced. Ends within PathJoinDistance
 * that turn less than PathJoinAngleLimitDeg from head-on count as joined. Ends up to
 * NearMissDistance apart are Apart, even when also turned. Close ends turned from
 * PathJoinAngleLimitDeg up to NearMissMaxAngleOffHeadOnDeg are Misfaced, and a wider turn is a
 * fork and goes unreported. It also checks that FindOpenPathEnds finds the ends ComputePathEnds
 * keeps, and it checks the wording of NearMissText.
 */
#include "engine/objects/scenery/path_near_misses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace zarv::engine {
namespace {

// Only start, heading and length are set, and every other field keeps its default.
TObjectPathInfo Straight(Vector3f start, float heading, float length) {
  TObjectPathInfo path;
  path.StartPos = start;
  path.Heading = heading;
  path.Length = length;
  return path;
}

// Path 0 ends at the origin heading north (its end entry heads south, 180); path 1 starts
// `gap` further north, turned `turn` degrees from continuing it.
std::vector<TObjectPathInfo> EndThenStart(float gap, float turn) {
  return {Straight({0, 0, -10}, 0, 10), Straight({0, 0, gap}, turn, 10)};
}

struct NearMissCase {
  const char* Name;
  float Gap;
  float Turn;
  bool Reported;
  TNearMissKind Kind;
};

TEST(PathNearMissesTest, BothSidesOfEachThreshold) {
  // nextafter gives the next float from each threshold towards 2, just past it, so each boundary
  // is tried both on it and beside it.
  const float aboveJoin = std::nextafter(PathJoinDistance, 2.0f);
  const float aboveReach = std::nextafter(NearMissDistance, 2.0f);
  const NearMissCase cases[] = {
      {"touching head-on: joined", 0, 0, false, TNearMissKind::Apart},
      {"join distance exactly: joined", PathJoinDistance, 0, false, TNearMissKind::Apart},
      {"just beyond the join distance", aboveJoin, 0, true, TNearMissKind::Apart},
      {"a quarter metre apart", 0.25f, 0, true, TNearMissKind::Apart},
      {"near miss distance exactly", NearMissDistance, 0, true, TNearMissKind::Apart},
      {"just beyond the near miss distance", aboveReach, 0, false, TNearMissKind::Apart},
      {"close, just within the join angle: joined", 0.1f, 65.99f, false, TNearMissKind::Apart},
      {"close, join angle exactly", 0.1f, PathJoinAngleLimitDeg, true, TNearMissKind::Misfaced},
      {"close, at 70 degrees", 0.1f, 70, true, TNearMissKind::Misfaced},
      {"close, turning left 70 degrees", 0.1f, -70, true, TNearMissKind::Misfaced},
      {"apart and misfaced", 0.5f, 70, true, TNearMissKind::Apart},
      {"close, a right angle exactly", 0.1f, NearMissMaxAngleOffHeadOnDeg, true, TNearMissKind::Misfaced},
      {"close, pointing the same way: a fork", 0.1f, 91, false, TNearMissKind::Misfaced},
      {"touching, pointing the same way", 0, 180, false, TNearMissKind::Misfaced},
  };
  for (const NearMissCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<TObjectPathInfo> paths = EndThenStart(c.Gap, c.Turn);
    const std::vector<TPathNearMiss> misses = FindPathNearMisses(paths);
    ASSERT_EQ(misses.size(), c.Reported ? 1u : 0u);
    if (!c.Reported) continue;
    const TPathNearMiss& miss = misses[0];
    EXPECT_EQ(miss.First.Path, 0u);
    EXPECT_EQ(miss.First.End, TPathEndKind::End);
    EXPECT_EQ(miss.Second.Path, 1u);
    EXPECT_EQ(miss.Second.End, TPathEndKind::Start);
    // Path 0 ends at the origin and path 1 starts at (0, 0, gap), so the reported distance is the
    // gap itself.
    EXPECT_FLOAT_EQ(miss.Distance, c.Gap);
    // Only the size of the turn matters: -70 and 70 both give 70.
    EXPECT_NEAR(miss.Angle, std::fabs(c.Turn), 1e-4);
    EXPECT_EQ(miss.Kind, c.Kind);
  }
}

TEST(PathNearMissesTest, JoinedEndsAndAPathsOwnEndsAreNoNearMisses) {
  // Path 1 continues path 0; path 2 starts 0.5 m beside the joint; path 3 is 0.5 m long.
  const std::vector<TObjectPathInfo> paths = {Straight({0, 0, -10}, 0, 10), Straight({0, 0, 0}, 0, 10),
                                              Straight({0.5f, 0, 0}, 180, 5), Straight({50, 0, 50}, 0, 0.5f)};
  // The joint's two ends are joined, not open, so path 2's start 0.5 m beside it has no open end
  // to pair with. Path 3's own start and end, 0.5 m apart, are never paired with each other.
  EXPECT_TRUE(FindPathNearMisses(paths).empty());
}

TEST(PathNearMissesTest, OnlyEndsOfPathsOfOneTypeArePaired) {
  // Path 0 ends a quarter metre before path 1 starts: a gap only when both are of one type.
  struct TypeCase {
    const char* Name;
    uint8_t FirstType;
    uint8_t SecondType;
    bool Reported;
  };
  const TypeCase cases[] = {{"street and street", 0, 0, true},
                            {"rail and rail", 2, 2, true},
                            {"rail and street", 2, 0, false},
                            {"sidewalk and street", 1, 0, false}};
  // Types 0, 1 and 2 are paired only with ends of the same type.
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<TObjectPathInfo> paths = EndThenStart(0.25f, 0);
    paths[0].PathType = c.FirstType;
    paths[1].PathType = c.SecondType;
    EXPECT_EQ(FindPathNearMisses(paths).size(), c.Reported ? 1u : 0u);
  }
}

TEST(PathNearMissesTest, EveryPairOfOpenEndsIsListedInPathOrder) {
  // Two ends reach the start of path 2 from 0.3 m and 0.6 m; path 1 arrives there heading
  // against path 2 (a turn back, 180 degrees off head-on), so only path 0's pairs are listed.
  const std::vector<TObjectPathInfo> paths = {Straight({0, 0, -10}, 0, 9.7f),
                                              Straight({0.6f, 0, 10}, 180, 10), Straight({0, 0, 0}, 0, 30)};
  // Path 0 ends at (0, 0, -0.3), 0.3 m from path 2's start at the origin. Path 1 ends at (0.6, 0,
  // 0), about 0.67 m from path 0's end. Misses are ordered by first path, then by second.
  const std::vector<TPathNearMiss> misses = FindPathNearMisses(paths);
  ASSERT_EQ(misses.size(), 2u);
  EXPECT_EQ(misses[0].First.Path, 0u);
  EXPECT_EQ(misses[0].Second.Path, 1u);
  EXPECT_EQ(misses[0].Second.End, TPathEndKind::End);
  EXPECT_EQ(misses[1].First.Path, 0u);
  EXPECT_EQ(misses[1].Second.Path, 2u);
  EXPECT_NEAR(misses[1].Distance, 0.3f, 1e-4);
}

// A NaN in the start, the heading or the length keeps a path out of every pair, and an empty list
// gives no misses.
TEST(PathNearMissesTest, BrokenPathsGiveNoNearMisses) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<TObjectPathInfo> paths = {Straight({nan, 0, 0}, 0, 10), Straight({0, 0, 0}, nan, 10),
                                              Straight({0, 0, 0.5f}, 0, nan)};
  EXPECT_TRUE(FindPathNearMisses(paths).empty());
  EXPECT_TRUE(FindPathNearMisses(std::vector<TObjectPathInfo>{}).empty());
}

// Open ends are exactly the ends the object keeps as its path ends.
TEST(PathNearMissesTest, OpenEndsAreThoseComputePathEndsKeeps) {
  // A fixed seed makes the 200 rounds the same on every run.
  std::mt19937 random(22);
  std::uniform_int_distribution<int> grid(-3, 3);
  std::uniform_int_distribution<int> quarter(0, 7);
  int roundsWithJoins = 0;
  for (int round = 0; round < 200; ++round) {
    std::vector<TObjectPathInfo> paths;
    // Whole-metre points and eighth turns make many ends meet.
    for (int i = 0; i < 8; ++i) {
      // Eight unit-length paths on a 7 by 7 grid with headings in 45 degree steps; about a third
      // of them get radius 2.
      TObjectPathInfo path = Straight({static_cast<float>(grid(random)), 0, static_cast<float>(grid(random))},
                                      45.0f * quarter(random), 1);
      if (random() % 3 == 0) path.Radius = 2;
      paths.push_back(path);
    }
    const std::vector<TPathEndRef> open = FindOpenPathEnds(paths);
    const std::vector<PathEndPoint> kept = ComputePathEnds(paths);
    ASSERT_EQ(open.size(), kept.size());
    // Fewer open ends than two per path means some ends joined in this round.
    if (open.size() < 2 * paths.size()) ++roundsWithJoins;
    for (size_t k = 0; k < open.size(); ++k) {
      const TObjectPathInfo& path = paths[open[k].Path];
      // An open start is the path's start position; an open end is where EvaluatePath places the
      // path at its full length.
      const Vector3f expected =
          open[k].End == TPathEndKind::Start ? path.StartPos : EvaluatePath(path, path.Length).Position;
      EXPECT_EQ(kept[k].Position.x, expected.x);
      EXPECT_EQ(kept[k].Position.z, expected.z);
    }
  }
  // Requiring joins in more than 20 rounds ensures the comparison covers joined ends and not only
  // lone paths.
  EXPECT_GT(roundsWithJoins, 20);
}

TEST(PathNearMissesTest, ReportTexts) {
  // Fields in order: first end, second end, distance, angle, kind.
  TPathNearMiss apart{{3, TPathEndKind::End}, {7, TPathEndKind::Start}, 0.25f, 4, TNearMissKind::Apart};
  // Apart reports give the distance, and Misfaced reports give the angle with one decimal.
  EXPECT_EQ(NearMissText(apart), "path 3 end and path 7 start are 0.25 m apart: they do not join");
  TPathNearMiss misfaced{
      {0, TPathEndKind::Start}, {12, TPathEndKind::End}, 0.05f, 70, TNearMissKind::Misfaced};
  EXPECT_EQ(NearMissText(misfaced),
            "path 0 start and path 12 end meet 70.0 degrees off head-on: they do not join");
}

}  // namespace
}  // namespace zarv::engine
