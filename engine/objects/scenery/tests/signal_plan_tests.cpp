/*
 * Checks the signal-plan analysis by building small path layouts and light programmes in code,
 * running AnalyseSignalPlan on them and comparing the plan's lists with hand-worked numbers. Those
 * lists are conflict points, green-together conflicts, yield-permitted overlaps, intergreen
 * shortfalls, missing amber, never-green lights and unprotected crossings. The builder helpers set
 * only the fields a case needs, and every other field keeps its default. SignalPlanFindings,
 * ConflictPointSeverity and PathConflictPointTexts are checked on the same plans. One case feeds
 * in non-finite numbers and asks only that positions, windows and intergreen times come out
 * finite.
 */
#include "engine/objects/scenery/signal_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zarv::engine {
namespace {

// Path-type codes as these tests use them; WhichStreamsCanCollide shows that the codes 3 and 7
// take part in no conflict.
constexpr uint8_t Car = 0;
constexpr uint8_t People = 1;
constexpr uint8_t Rail = 2;
// Light states as phase values: the intergreen cases put RedAmber before green and Amber after it,
// and LightsThatNeverShowGreen expects a light showing only Off to be reported as dark.
constexpr uint8_t Red = 0;
constexpr uint8_t RedAmber = 3;
constexpr uint8_t Green = 6;
constexpr uint8_t Amber = 9;
constexpr uint8_t Off = 12;

// Heading is in degrees, with 0 running along +z and 90 along +x, as CrossingStraights shows. A
// light of -1 leaves the path without a light, and a positive radius bends it to the right
// (TurnAgainstPeople turns from north to east).
TObjectPathInfo Path(Vector3f start, float heading, float length, uint8_t type = Car, int light = -1,
                     float radius = 0) {
  TObjectPathInfo path;
  path.StartPos = start;
  path.Heading = heading;
  path.Length = length;
  path.PathType = type;
  path.TrafficLight = light;
  path.Radius = radius;
  return path;
}

// Two 40 m straights crossing at right angles at their middles (the origin): path 0 runs
// north (+z), path 1 east (+x).
std::vector<TObjectPathInfo> CrossingStraights(int firstLight, int secondLight) {
  return {Path({0, 0, -20}, 0, 40, Car, firstLight), Path({-20, 0, 0}, 90, 40, Car, secondLight)};
}

TAmpel Light(const char* name, std::vector<TAmpelPhase> phases) {
  TAmpel light;
  light.Name = name;
  light.Phases = std::move(phases);
  return light;
}

// Period is the cycle length in seconds; in every well-formed case here each light's phase
// durations add up to it, for example 20 + 3 + 37 = 60.
TAmpelGroup Programme(float period, std::vector<TAmpel> lights, std::vector<TAmpelMark> marks = {}) {
  TAmpelGroup group;
  group.CompletePeriod = period;
  group.Lights = std::move(lights);
  group.Marks = std::move(marks);
  return group;
}

// Phases are written (duration, state).
TAmpelPhase P(float duration, uint8_t state) {
  return TAmpelPhase{duration, state};
}

// North is green from 0 to 30 and east from 0 to 20, so they overlap from 0 to 20; the paths cross
// at the origin, 20 m along each.
TEST(SignalPlanTest, CrossingStraightsGreenTogetherAreAConflictWithItsWindow) {
  const auto paths = CrossingStraights(0, 1);
  const TAmpelGroup group = Programme(60, {Light("north", {P(30, Green), P(3, Amber), P(27, Red)}),
                                           Light("east", {P(20, Green), P(3, Amber), P(37, Red)})});
  const TSignalPlan plan = AnalyseSignalPlan(paths, group);
  ASSERT_EQ(plan.ConflictPoints.size(), 1u);
  const TConflictPoint& point = plan.ConflictPoints[0];
  EXPECT_EQ(point.First, 0u);
  EXPECT_EQ(point.Second, 1u);
  EXPECT_NEAR(point.Position.x, 0, 1e-4);
  EXPECT_NEAR(point.Position.z, 0, 1e-4);
  EXPECT_NEAR(point.FirstDistance, 20, 1e-4);
  EXPECT_NEAR(point.SecondDistance, 20, 1e-4);
  EXPECT_FALSE(point.Merge);
  ASSERT_EQ(plan.Conflicts.size(), 1u);
  EXPECT_EQ(plan.Conflicts[0].FirstLight, 0);
  EXPECT_EQ(plan.Conflicts[0].SecondLight, 1);
  ASSERT_EQ(plan.Conflicts[0].Windows.size(), 1u);
  EXPECT_DOUBLE_EQ(plan.Conflicts[0].Windows[0].Start, 0);
  EXPECT_DOUBLE_EQ(plan.Conflicts[0].Windows[0].End, 20);
  // The one green-together conflict is the only error; no unprotected or missing-amber entry adds
  // to the count.
  EXPECT_EQ(plan.ErrorCount(), 1u);
  EXPECT_TRUE(plan.Unprotected.empty());
  EXPECT_TRUE(plan.MissingAmber.empty());
  // A conflict point that has a green-together conflict rates as an error.
  EXPECT_EQ(ConflictPointSeverity(plan, 0), TFindingSeverity::Error);
  const auto findings = SignalPlanFindings(plan, group);
  ASSERT_FALSE(findings.empty());
  // The text is compared character for character, so any change to wording or number format in the
  // findings shows up here.
  EXPECT_EQ(findings[0].Text,
            "conflict: paths 0 (light 0 \"north\") and 1 (light 1 \"east\") are green together from 0.0 s to "
            "20.0 s, "
            "crossing at x 0.0, y 0.0");
}

// East's green starts at 22 s (20 s red plus 2 s red-amber), 2 s after north's green ends, so the
// greens never overlap but the gap is short.
TEST(SignalPlanTest, GreenOffsetByTwoSecondsIsAnIntergreenShortfall) {
  const auto paths = CrossingStraights(0, 1);
  // North green 0-20, amber to 23; east green 22-42, amber to 45.
  const TAmpelGroup group =
      Programme(60, {Light("north", {P(20, Green), P(3, Amber), P(37, Red)}),
                     Light("east", {P(20, Red), P(2, RedAmber), P(20, Green), P(3, Amber), P(15, Red)})});
  const TSignalPlan plan = AnalyseSignalPlan(paths, group);
  EXPECT_TRUE(plan.Conflicts.empty());
  ASSERT_EQ(plan.Intergreen.size(), 1u);
  const TIntergreenShortfall& shortfall = plan.Intergreen[0];
  EXPECT_EQ(shortfall.ClearingPath, 0u);
  EXPECT_EQ(shortfall.EnteringPath, 1u);
  // 3 s passing + (20 m + 6 m) / 10 m/s - 20 m / 11.1 m/s = 3.798 s
  EXPECT_NEAR(shortfall.Required, 3.0 + 26.0 / 10.0 - 20.0 / 11.1, 1e-5);
  EXPECT_NEAR(shortfall.Actual, 2.0, 1e-9);
  EXPECT_NEAR(shortfall.GreenEnd, 20.0, 1e-9);
  // A shortfall without a green-together conflict rates the point as a warning.
  EXPECT_EQ(ConflictPointSeverity(plan, 0), TFindingSeverity::Warning);
  const auto findings = SignalPlanFindings(plan, group);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].Text,
            "intergreen: from path 0 (light 0 \"north\") to path 1 (light 1 \"east\") needs 3.8 s, has 2.0 s "
            "after the "
            "green ending at 20.0 s");
  // The finding is filed under the clearing light, light 0.
  EXPECT_EQ(findings[0].Light, 0);
}

// East's 22 s of red plus 2 s of red-amber put its green start at 24 s.
TEST(SignalPlanTest, EnoughIntergreenIsNoFinding) {
  const auto paths = CrossingStraights(0, 1);
  // 4 s from north's green end to east's green start, 3.8 s needed.
  const TAmpelGroup group =
      Programme(60, {Light("north", {P(20, Green), P(3, Amber), P(37, Red)}),
                     Light("east", {P(22, Red), P(2, RedAmber), P(20, Green), P(3, Amber), P(13, Red)})});
  const TSignalPlan plan = AnalyseSignalPlan(paths, group);
  EXPECT_TRUE(plan.Intergreen.empty());
  EXPECT_EQ(plan.ErrorCount() + plan.WarningCount(), 0u);
}

// A car turning right on a 10 m radius from the origin (north, then east, centre at x 10)
// and people walking north along x 5: they meet at (5, 8.66), 10.47 m along the turn.
std::vector<TObjectPathInfo> TurnAgainstPeople(bool yield) {
  // A quarter circle: radius times pi over two, so the turn ends heading east.
  std::vector<TObjectPathInfo> paths = {Path({0, 0, 0}, 0, 10 * 3.14159265f / 2, Car, 0, 10),
                                        Path({5, 0, 0}, 0, 20, People, 1)};
  // Path 0 lists path 1 among its blocked paths, which turns the overlap into a yield relation.
  if (yield) paths[0].BlockedPaths.push_back({1, 0});
  return paths;
}

// Both lights are green from 0 to 30 in both runs; yielding only moves the overlap from Conflicts
// to PermittedWithYielding.
TEST(SignalPlanTest, TurningCarAgainstPeopleWithAndWithoutYielding) {
  const TAmpelGroup group = Programme(60, {Light("turn", {P(30, Green), P(3, Amber), P(27, Red)}),
                                           Light("walk", {P(30, Green), P(30, Red)})});
  for (bool yield : {false, true}) {
    SCOPED_TRACE(yield ? "yielding" : "not yielding");
    const TSignalPlan plan = AnalyseSignalPlan(TurnAgainstPeople(yield), group);
    ASSERT_EQ(plan.ConflictPoints.size(), 1u);
    const TConflictPoint& point = plan.ConflictPoints[0];
    EXPECT_NEAR(point.Position.x, 5, 1e-2);
    EXPECT_NEAR(point.Position.z, std::sqrt(75.0), 2e-2);
    // Seen from the centre at (10, 0), the start lies at 180 degrees and (5, 8.66) at 120, so the
    // car has swept 60 degrees: 10 * pi / 3 = 10.47 m.
    EXPECT_NEAR(point.FirstDistance, 10 * 3.14159265 / 3, 2e-2);
    EXPECT_NEAR(point.SecondDistance, std::sqrt(75.0), 2e-2);
    EXPECT_EQ(plan.Conflicts.size(), yield ? 0u : 1u);
    EXPECT_EQ(plan.PermittedWithYielding.size(), yield ? 1u : 0u);
    const std::vector<TGreenTogether>& together = yield ? plan.PermittedWithYielding : plan.Conflicts;
    ASSERT_EQ(together.size(), 1u);
    EXPECT_DOUBLE_EQ(together[0].Windows[0].Start, 0);
    EXPECT_DOUBLE_EQ(together[0].Windows[0].End, 30);
    EXPECT_TRUE(plan.Unprotected.empty());
  }
}

TEST(SignalPlanTest, PeopleClearingBeforeATurningCarUseTheTurnAndWalkingSpeeds) {
  // Walk green 0-20, turn green from 23: 3 s. People clear in 8.66 / 1.2 = 7.22 s, the car
  // arrives in 10.47 / 11.1 = 0.94 s: 6.3 s needed. The car clearing needs 3 + 16.47 / 7 -
  // 8.66 / 1.5 = -0.42, so nothing.
  const TAmpelGroup group = Programme(60, {Light("turn", {P(23, Red), P(20, Green), P(3, Amber), P(14, Red)}),
                                           Light("walk", {P(20, Green), P(40, Red)})});
  const TSignalPlan plan = AnalyseSignalPlan(TurnAgainstPeople(false), group);
  ASSERT_EQ(plan.Intergreen.size(), 1u);
  // The people's path 1 is the clearing path, and the turning car is the entering one.
  EXPECT_EQ(plan.Intergreen[0].ClearingPath, 1u);
  EXPECT_NEAR(plan.Intergreen[0].Required, std::sqrt(75.0) / 1.2 - (10 * 3.14159265 / 3) / 11.1, 2e-2);
  EXPECT_NEAR(plan.Intergreen[0].Actual, 3.0, 1e-9);
}

// No group, no light on either path and no blocked-path entry: the crossing is listed as
// unprotected.
TEST(SignalPlanTest, CrossingPathsWithoutLightsOrYieldingAreUnprotected) {
  const TAmpelGroup none;
  EXPECT_EQ(AnalyseSignalPlan(CrossingStraights(-1, -1), none).Unprotected.size(), 1u);
  // One light is not enough: the other path's traffic is told nothing.
  const TAmpelGroup one = Programme(60, {Light("north", {P(30, Green), P(3, Amber), P(27, Red)})});
  // Only path 0 has a light; path 1 keeps -1.
  const TSignalPlan plan = AnalyseSignalPlan(CrossingStraights(0, -1), one);
  ASSERT_EQ(plan.Unprotected.size(), 1u);
  EXPECT_EQ(plan.Unprotected[0].FirstLight, 0);
  // The unlit side is reported as light -1.
  EXPECT_EQ(plan.Unprotected[0].SecondLight, -1);
  // A blocked path either way round is a yield relation.
  for (size_t naming : {0u, 1u}) {
    auto paths = CrossingStraights(-1, -1);
    // 1 - naming points each path at the other one, so both orders of naming are tried.
    paths[naming].BlockedPaths.push_back({static_cast<int32_t>(1 - naming), 2});
    EXPECT_TRUE(AnalyseSignalPlan(paths, none).Unprotected.empty());
  }
}

// Path 1 starts at z -15, where the 5 m approach ends, and crosses path 2 at the origin.
TEST(SignalPlanTest, APathWithoutALightContinuingALitOneObeysThatLight) {
  // Path 0 (light 0) is the 5 m approach of path 1 (no light), which crosses path 2 (light
  // 1) 15 m further on, 20 m along path 2.
  const std::vector<TObjectPathInfo> paths = {Path({0, 0, -20}, 0, 5, Car, 0), Path({0, 0, -15}, 0, 35),
                                              Path({-20, 0, 0}, 90, 40, Car, 1)};
  const TAmpelGroup group =
      Programme(60, {Light("north", {P(20, Green), P(3, Amber), P(37, Red)}),
                     Light("east", {P(20, Red), P(2, RedAmber), P(20, Green), P(3, Amber), P(15, Red)})});
  const TSignalPlan plan = AnalyseSignalPlan(paths, group);
  // The crossing counts as protected through the approach's light.
  EXPECT_TRUE(plan.Unprotected.empty());
  ASSERT_EQ(plan.Intergreen.size(), 1u);
  EXPECT_EQ(plan.Intergreen[0].ClearingPath, 1u);
  EXPECT_EQ(plan.Intergreen[0].ClearingLight, 0);
  // 3 + (5 + 15 + 6) / 10 - 20 / 11.1, the distance counted from light 0's stop line
  EXPECT_NEAR(plan.Intergreen[0].Required, 3.0 + 26.0 / 10.0 - 20.0 / 11.1, 1e-5);
  // Without the approach's light the crossing is unprotected.
  std::vector<TObjectPathInfo> unlit = paths;
  // With the approach unlit, neither of path 2's crossing partners has a light before it.
  unlit[0].TrafficLight = -1;
  EXPECT_EQ(AnalyseSignalPlan(unlit, group).Unprotected.size(), 1u);
}

// Each case puts the two types on the crossing straights without lights. People meeting people
// never conflict, and neither do pairs with codes 3 or 7.
TEST(SignalPlanTest, WhichStreamsCanCollide) {
  struct Case {
    uint8_t First;
    uint8_t Second;
    bool Conflict;
  };
  const Case cases[] = {{Car, Car, true},   {Car, People, true},     {Car, Rail, true}, {Rail, People, true},
                        {Rail, Rail, true}, {People, People, false}, {3, Car, false},   {Car, 7, false}};
  for (const Case& c : cases) {
    auto paths = CrossingStraights(-1, -1);
    paths[0].PathType = c.First;
    paths[1].PathType = c.Second;
    EXPECT_EQ(AnalyseSignalPlan(paths, TAmpelGroup{}).ConflictPoints.size(), c.Conflict ? 1u : 0u)
        << int(c.First) << "/" << int(c.Second);
  }
}

// Both diagonals are 10 * sqrt(2) = 14.14 m long and end at the origin, one from (-10, -10)
// heading 45 and one from (10, -10) heading 315.
TEST(SignalPlanTest, MergeIsAConflictPointAndForkIsNot) {
  const float diagonal = 10 * std::sqrt(2.0f);
  const std::vector<TObjectPathInfo> merge = {Path({-10, 0, -10}, 45, diagonal),
                                              Path({10, 0, -10}, 315, diagonal)};
  const TSignalPlan plan = AnalyseSignalPlan(merge, TAmpelGroup{});
  ASSERT_EQ(plan.ConflictPoints.size(), 1u);
  EXPECT_TRUE(plan.ConflictPoints[0].Merge);
  EXPECT_NEAR(plan.ConflictPoints[0].Position.x, 0, 1e-3);
  EXPECT_NEAR(plan.ConflictPoints[0].Position.z, 0, 1e-3);
  EXPECT_NEAR(plan.ConflictPoints[0].FirstDistance, diagonal, 1e-3);
  EXPECT_NEAR(plan.ConflictPoints[0].SecondDistance, diagonal, 1e-3);
  // A merge with no lights and no yielding is unprotected like a crossing.
  EXPECT_EQ(plan.Unprotected.size(), 1u);

  // Both start at the origin and move apart.
  const std::vector<TObjectPathInfo> fork = {Path({0, 0, 0}, 45, diagonal), Path({0, 0, 0}, 315, diagonal)};
  EXPECT_TRUE(AnalyseSignalPlan(fork, TAmpelGroup{}).ConflictPoints.empty());
  // Driven the other way, the merge is a fork.
  std::vector<TObjectPathInfo> reversed = merge;
  // PathDirection 1 drives each path from its end, so both leave the origin.
  for (TObjectPathInfo& path : reversed) path.PathDirection = 1;
  EXPECT_TRUE(AnalyseSignalPlan(reversed, TAmpelGroup{}).ConflictPoints.empty());
  // A turn forking off the middle of a through lane leaves it; it does not cross it.
  const std::vector<TObjectPathInfo> branch = {Path({0, 0, -10}, 0, 20), Path({0, 0, -5}, 0, 10, Car, -1, 8)};
  EXPECT_TRUE(AnalyseSignalPlan(branch, TAmpelGroup{}).ConflictPoints.empty());
  // One path continuing another meets it at the joint only.
  const std::vector<TObjectPathInfo> chain = {Path({0, 0, -10}, 0, 10), Path({0, 0, 0}, 30, 10)};
  EXPECT_TRUE(AnalyseSignalPlan(chain, TAmpelGroup{}).ConflictPoints.empty());
}

// The jump at 15 s leaves north while it is still green and lands at 30 s, where north is red and
// east turns green. That is expected to give an intergreen of 0 after a green ending at 15, and a
// missing amber for light 0 at mark 0.
TEST(SignalPlanTest, JumpMarkThatMakesGreenFollowGreen) {
  const auto paths = CrossingStraights(0, 1);
  // North green 0-20, east green 30-50; the jump at 15 goes to 30, where east turns green.
  TAmpelMark jump;
  jump.Light = 0;
  jump.Time = 15;
  jump.JumpTime = 30;
  const TAmpelGroup group =
      Programme(60,
                {Light("north", {P(20, Green), P(3, Amber), P(37, Red)}),
                 Light("east", {P(28, Red), P(2, RedAmber), P(20, Green), P(3, Amber), P(7, Red)})},
                {jump});
  const TSignalPlan plan = AnalyseSignalPlan(paths, group);
  EXPECT_TRUE(plan.Conflicts.empty());
  ASSERT_EQ(plan.Intergreen.size(), 1u);
  EXPECT_EQ(plan.Intergreen[0].ClearingPath, 0u);
  EXPECT_DOUBLE_EQ(plan.Intergreen[0].Actual, 0);
  EXPECT_DOUBLE_EQ(plan.Intergreen[0].GreenEnd, 15);
  ASSERT_EQ(plan.MissingAmber.size(), 1u);
  EXPECT_EQ(plan.MissingAmber[0].Light, 0);
  EXPECT_EQ(plan.MissingAmber[0].JumpMark, 0);
  EXPECT_DOUBLE_EQ(plan.MissingAmber[0].Time, 15);

  // A stop mark holds the state: nothing new.
  TAmpelGroup stopped = group;
  // A JumpTime of -1 turns the mark into a stop mark.
  stopped.Marks[0].JumpTime = -1;
  const TSignalPlan held = AnalyseSignalPlan(paths, stopped);
  EXPECT_TRUE(held.Intergreen.empty());
  EXPECT_TRUE(held.MissingAmber.empty());
}

// The mark's Light keeps its default. Without the jump, east's green at 40 s follows north's green
// end at 20 s by 20 s. Through the jump it is 1 s (20 to 21) plus 1 s (39 to 40) = 2 s, and the
// test expects the shorter one.
TEST(SignalPlanTest, JumpsChainToTheShortestIntergreen) {
  const auto paths = CrossingStraights(0, 1);
  // North green ends at 20; at 21 a jump goes to 39, one second before east turns green.
  TAmpelMark jump;
  jump.Time = 21;
  jump.JumpTime = 39;
  const TAmpelGroup group =
      Programme(60,
                {Light("north", {P(20, Green), P(3, Amber), P(37, Red)}),
                 Light("east", {P(38, Red), P(2, RedAmber), P(15, Green), P(3, Amber), P(2, Red)})},
                {jump});
  const TSignalPlan plan = AnalyseSignalPlan(paths, group);
  ASSERT_EQ(plan.Intergreen.size(), 1u);
  EXPECT_NEAR(plan.Intergreen[0].Actual, 2.0, 1e-9);
}

// In the first case green runs from 32 to 60 and the programme starts again with red, so green
// meets red at the wrap and is reported at time 60.
TEST(SignalPlanTest, GreenToRedWithoutAmberAlsoAcrossTheWrap) {
  struct Case {
    const char* Name;
    std::vector<TAmpelPhase> Phases;
    double Time;
    bool AtWrap;
  };
  const Case cases[] = {
      {"across the wrap", {P(30, Red), P(2, RedAmber), P(28, Green)}, 60, true},
      {"inside the programme", {P(30, Green), P(30, Red)}, 30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TAmpelGroup group = Programme(60, {Light("a", c.Phases)});
    // No paths: missing amber is found from the programme alone.
    const TSignalPlan plan = AnalyseSignalPlan({}, group);
    ASSERT_EQ(plan.MissingAmber.size(), 1u);
    EXPECT_DOUBLE_EQ(plan.MissingAmber[0].Time, c.Time);
    EXPECT_EQ(plan.MissingAmber[0].AtWrap, c.AtWrap);
  }
  // With amber there is nothing to report.
  const TAmpelGroup amber =
      Programme(60, {Light("a", {P(30, Red), P(2, RedAmber), P(25, Green), P(3, Amber)})});
  EXPECT_TRUE(AnalyseSignalPlan({}, amber).MissingAmber.empty());
}

// Paths 1 and 2 share light 1 and path 3 uses light 3, which has no phases at all.
TEST(SignalPlanTest, LightsThatNeverShowGreen) {
  const std::vector<TObjectPathInfo> paths = {Path({0, 0, 0}, 0, 10, Car, 0), Path({50, 0, 0}, 0, 10, Car, 1),
                                              Path({80, 0, 0}, 0, 10, Car, 1),
                                              Path({99, 0, 0}, 0, 10, Car, 3)};
  const TAmpelGroup group =
      Programme(60, {Light("red", {P(30, Red), P(30, RedAmber)}), Light("off", {P(60, Off)}),
                     Light("unused", {P(60, Red)}), Light("none", {})});
  const TSignalPlan plan = AnalyseSignalPlan(paths, group);
  // Light 2 shows only red, no path uses it, and it is not listed. Light 0 shows red and red-amber
  // and is listed without being dark.
  ASSERT_EQ(plan.NeverGreen.size(), 3u);
  EXPECT_EQ(plan.NeverGreen[0].Light, 0);
  EXPECT_FALSE(plan.NeverGreen[0].Dark);
  EXPECT_EQ(plan.NeverGreen[1].Light, 1);
  EXPECT_TRUE(plan.NeverGreen[1].Dark);
  EXPECT_EQ(plan.NeverGreen[1].Paths, (std::vector<size_t>{1, 2}));
  EXPECT_EQ(plan.NeverGreen[2].Light, 3);
  EXPECT_TRUE(plan.NeverGreen[2].Dark);
}

// Path 1 meets path 0 20 m along itself, at the crossing.
TEST(SignalPlanTest, ConflictPointsOfAPathAsText) {
  const TSignalPlan plan = AnalyseSignalPlan(CrossingStraights(-1, -1), TAmpelGroup{});
  EXPECT_EQ(PathConflictPointTexts(plan, 1), (std::vector<std::string>{"with path 0 at 20.0 m (crossing)"}));
  // Index 2 lies beyond the two paths and gives an empty list.
  EXPECT_TRUE(PathConflictPointTexts(plan, 2).empty());
}

// The same broken paths, phases and mark are run under each period, including zero, negative, NaN
// and infinite ones. The test asks only that what comes out is finite, not how many entries there
// are.
TEST(SignalPlanTest, BrokenNumbersGiveNoPointAndNoTime) {
  const float nan = std::nanf("");
  const float inf = INFINITY;
  auto paths = CrossingStraights(0, 1);
  paths.push_back(Path({nan, 0, 0}, 0, 10, Car, 0));
  paths.push_back(Path({0, 0, 0}, inf, 10, Car, 0));
  paths.push_back(Path({0, 0, -5}, 90, nan, Car, 0));
  // A huge length with a tiny radius.
  paths.push_back(Path({-3, 0, 1}, 90, 1e30f, Car, 0, 1e-30f));
  TAmpelMark mark;
  mark.Time = nan;
  mark.JumpTime = 3;
  // Periods of zero, negative, NaN and infinite go through the same checks as 60.
  for (float period : {60.0f, 0.0f, -5.0f, nan, inf}) {
    const TAmpelGroup group = Programme(
        period, {Light("a", {P(nan, Green), P(-4, Red), P(inf, Amber)}), Light("b", {P(1e30f, Green)})},
        {mark});
    const TSignalPlan plan = AnalyseSignalPlan(paths, group);
    for (const TConflictPoint& point : plan.ConflictPoints) {
      EXPECT_TRUE(std::isfinite(point.Position.x) && std::isfinite(point.Position.z));
    }
    for (const auto& conflict : plan.Conflicts) {
      for (const TTimeWindow& window : conflict.Windows) EXPECT_TRUE(std::isfinite(window.End));
    }
    for (const TIntergreenShortfall& shortfall : plan.Intergreen)
      EXPECT_TRUE(std::isfinite(shortfall.Actual));
  }
}

}  // namespace
}  // namespace zarv::engine
