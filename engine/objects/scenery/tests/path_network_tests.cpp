/*
 * Checks how path networks are read into a TPathManager from files or text, then how
 * BuildReachability fills in each link and how AssignNearLights picks lights for each point. Each
 * point holds parallel per-link lists: Links, ArriveAllowed, StepSounds and RoomHeights. A link
 * starts with its neighbour and, after reachability, goes on with every point reached by leaving
 * towards it. Read errors must log the line and throw EConvertError, while a missing file only
 * logs and returns false. A plain recursive walk is the reference for the builder on random
 * networks, and a long one-way chain is built on a small thread stack.
 */
#include "engine/objects/scenery/path_network.h"

#include "engine/foundation/content_context.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/numbers.h"
#include "engine/objects/scenery/tests/logged_errors.h"

namespace zarv::engine {
namespace {

using Numbers = std::vector<int32_t>;

// Every link of every point as point numbers: neighbour first, then the points reached.
std::vector<std::vector<Numbers>> LinkNumbers(const TPathManager& manager) {
  std::vector<std::vector<Numbers>> result;
  for (const auto& point : manager.Points) {
    std::vector<Numbers> links;
    for (const TArrayOfPathPoints& link : point->Links) {
      Numbers numbers;
      // NumberOf turns each point object back into its index, so managers holding different
      // objects can be compared.
      for (const TPathPointBasic* p : link) numbers.push_back(manager.NumberOf(p));
      links.push_back(numbers);
    }
    result.push_back(links);
  }
  return result;
}

const TPathPointBus& Bus(const TPathManager& manager, int32_t number) {
  // A reference dynamic_cast throws std::bad_cast when the point is not a TPathPointBus.
  return dynamic_cast<const TPathPointBus&>(*manager.Points[number]);
}

std::string PointBlock(float x, float y, float z) {
  return "[pathpnt]\n" + FloatToStr(x) + "\n" + FloatToStr(y) + "\n" + FloatToStr(z) + "\n";
}

std::string LinkBlock(int a, int b, bool oneWay) {
  return std::string(oneWay ? "[pathlink_oneway]" : "[pathlink]") + "\n" + std::to_string(a) + "\n" +
         std::to_string(b) + "\n";
}

// ---------------------------------------------------------------------------------------
// The reachability passes written as plainly as possible: recursion and linear
// searches. The builder must give exactly the same lists.

bool Holds(const TArrayOfPathPoints& list, const TPathPointBasic* p) {
  // A linear search, chosen to keep the reference plain rather than fast.
  return std::find(list.begin(), list.end(), p) != list.end();
}

// Moves from p to a neighbour t only where p's ArriveAllowed entry for that link is set. On
// arriving at p from `from`, p's link towards `from` gets every point visited so far. visited is
// shared by reference across the whole walk, so it also holds points from branches finished
// earlier.
void ReferenceVisit(TPathPointBasic* p, TPathPointBasic* from, TArrayOfPathPoints& visited) {
  for (TArrayOfPathPoints& link : p->Links) {
    // The start is entered with from as nullptr, which matches no link, so the start's own links
    // gain nothing here.
    if (link[0] != from) continue;
    for (TPathPointBasic* v : visited) {
      // Only points the link lacks are added, so later walks append new points after earlier ones
      // and repeated points are never listed twice.
      if (!Holds(link, v)) link.push_back(v);
    }
    break;
  }
  if (!Holds(visited, p)) visited.push_back(p);
  for (size_t i = 0; i < p->Links.size(); ++i) {
    TPathPointBasic* t = p->Links[i][0];
    // visited is checked at each step because recursion into earlier neighbours may have grown it.
    if (!Holds(visited, t) && p->ArriveAllowed[i]) ReferenceVisit(t, p, visited);
  }
}

// One walk per point in point order, each with a fresh visited list; the links keep what earlier
// walks added.
void ReferenceReachability(TPathManager& manager) {
  for (const auto& s : manager.Points) {
    TArrayOfPathPoints visited;
    ReferenceVisit(s.get(), nullptr, visited);
  }
}

struct PlannedLink {
  int A, B;
  bool OneWay;
};

// A manager built in code, links as the file's link blocks make them, no reachability.
void BuildLinks(TPathManager& manager, int pointCount, const std::vector<PlannedLink>& links) {
  for (int i = 0; i < pointCount; ++i) manager.Points.push_back(NewPathPointBus());
  const auto append = [](TPathPointBasic* point, TPathPointBasic* neighbour, bool allowed) {
    // A new link holds only its neighbour, and the four lists grow together so that index i names
    // the same link in each.
    point->Links.push_back({neighbour});
    point->ArriveAllowed.push_back(allowed);
    point->StepSounds.push_back(-1);
    point->RoomHeights.push_back(0);
  };
  for (const PlannedLink& link : links) {
    // For a one-way link A to B, A's entry gets ArriveAllowed false and B's gets true, as the
    // loader does. Step sound -1 and room height 0 fill the other lists, which LinkNumbers
    // ignores.
    append(manager.Points[link.A].get(), manager.Points[link.B].get(), !link.OneWay);
    append(manager.Points[link.B].get(), manager.Points[link.A].get(), true);
  }
}

std::string NetworkText(int pointCount, const std::vector<PlannedLink>& links) {
  std::string text;
  // Point i sits at x = i, followed by one link block per planned link, in the order BuildLinks
  // uses.
  for (int i = 0; i < pointCount; ++i) text += PointBlock(static_cast<float>(i), 0, 0);
  for (const PlannedLink& link : links) text += LinkBlock(link.A, link.B, link.OneWay);
  return text;
}

class PathNetworkTest : public LoggedErrorsTest {
 protected:
  TContentContext content_;
};

TEST_F(PathNetworkTest, OneWayLinkListsOnlyTheNeighbours) {
  TPathManager manager;
  ASSERT_TRUE(
      LoadPathText(manager, "oneway.txt", PointBlock(0, 0, 0) + PointBlock(1, 0, 0) + LinkBlock(0, 1, true)));
  // After a single one-way link each point lists only its neighbour, with the arrival flag false
  // at point 0 and true at point 1.
  EXPECT_EQ(LinkNumbers(manager), (std::vector<std::vector<Numbers>>{{{1}}, {{0}}}));
  EXPECT_EQ(manager.Points[0]->ArriveAllowed, std::vector<bool>{false});
  EXPECT_EQ(manager.Points[1]->ArriveAllowed, std::vector<bool>{true});
}

TEST_F(PathNetworkTest, ChainListsThePointsBeyondEachLink) {
  TPathManager manager;
  ASSERT_TRUE(LoadPathText(manager, "chain.txt",
                           PointBlock(0, 0, 0) + PointBlock(1, 0, 0) + PointBlock(2, 0, 0) +
                               LinkBlock(0, 1, false) + LinkBlock(1, 2, false)));
  // Leaving 0 towards 1 reaches 1 and then 2; leaving 2 towards 1 reaches 1 and then 0.
  EXPECT_EQ(LinkNumbers(manager), (std::vector<std::vector<Numbers>>{{{1, 2}}, {{0}, {2}}, {{1, 0}}}));
}

TEST_F(PathNetworkTest, ReadsEveryKeywordOfAFile) {
  TPathManager manager;
  ASSERT_TRUE(LoadPathFile(content_, manager, TestDataPath("paths/shelter.txt")));
  EXPECT_TRUE(LoggedErrors().empty());
  EXPECT_EQ(manager.StepSoundPacks,
            (std::vector<std::vector<std::string>>{{"steps\\wood1.wav", "steps\\wood2.wav"}, {}}));
  // PointClass is the factory the loader uses for new points, here the one that makes bus points.
  EXPECT_EQ(manager.PointClass, &NewPathPointBus);
  // The point in the disabled region is not read; files write z up.
  ASSERT_EQ(manager.Points.size(), 3u);
  EXPECT_EQ(Bus(manager, 1).Position.x, 1);
  EXPECT_EQ(Bus(manager, 1).Position.y, 0.5f);
  EXPECT_EQ(Bus(manager, 1).Position.z, 0);
  EXPECT_EQ(Bus(manager, 2).Position.y, 0.5f);
  EXPECT_EQ(Bus(manager, 2).Position.z, 3);
  // Near lights are -1 in every slot until lights are assigned.
  EXPECT_EQ(Bus(manager, 0).NearLights, (std::array<int32_t, 4>{-1, -1, -1, -1}));
  // Walking: 0 <-> 1, 1 -> 2, 2 <-> 0 (the keyword with a trailing blank is no keyword).
  EXPECT_EQ(LinkNumbers(manager), (std::vector<std::vector<Numbers>>{
                                      {{1, 2}, {2}},
                                      {{0}, {2}},
                                      {{1}, {0, 1}},
                                  }));
  EXPECT_EQ(manager.Points[0]->ArriveAllowed, (std::vector<bool>{true, true}));
  EXPECT_EQ(manager.Points[1]->ArriveAllowed, (std::vector<bool>{true, false}));
  EXPECT_EQ(manager.Points[2]->ArriveAllowed, (std::vector<bool>{true, true}));
  // Step sounds and room heights as set before each link; 300 keeps its low 8 bits.
  EXPECT_EQ(manager.Points[0]->StepSounds, (std::vector<int8_t>{-1, 44}));
  EXPECT_EQ(manager.Points[1]->StepSounds, (std::vector<int8_t>{-1, 1}));
  // 300 is 256 + 44, so as an int8_t it becomes 44.
  EXPECT_EQ(manager.Points[2]->StepSounds, (std::vector<int8_t>{1, 44}));
  // Point 0's first link comes before any room height is set, so it gets DefaultRoomHeight; later
  // links take 2.25.
  EXPECT_EQ(manager.Points[0]->RoomHeights, (std::vector<float>{DefaultRoomHeight, 2.25f}));
  EXPECT_EQ(manager.Points[2]->RoomHeights, (std::vector<float>{2.25f, 2.25f}));
}

// A path file is read with the separator of the content it belongs to.
TEST_F(PathNetworkTest, AFileIsReadWithTheContentsSeparator) {
  TContentContext comma;
  comma.DecimalSeparator = ',';
  TPathManager read;
  ASSERT_TRUE(LoadPathFile(comma, read, TestDataPath("paths/comma_numbers.txt")));
  TPathManager expected;
  // The same points written with PointBlock and read as text must give identical positions and
  // links.
  ASSERT_TRUE(
      LoadPathText(expected, "dot.txt",
                   PointBlock(1.5f, 0.25f, 2) + PointBlock(-3, 4.75f, 0.5f) + LinkBlock(0, 1, false)));
  ASSERT_EQ(read.Points.size(), 2u);
  for (int32_t point = 0; point < 2; ++point) {
    EXPECT_EQ(Bus(read, point).Position.x, Bus(expected, point).Position.x);
    EXPECT_EQ(Bus(read, point).Position.y, Bus(expected, point).Position.y);
    EXPECT_EQ(Bus(read, point).Position.z, Bus(expected, point).Position.z);
  }
  EXPECT_EQ(LinkNumbers(read), LinkNumbers(expected));
  EXPECT_TRUE(LoggedErrors().empty());
  // Read with '.', the same file has a bad number in its second line.
  TPathManager withDots;
  // A bad number throws EConvertError rather than returning a failed status.
  EXPECT_THROW(LoadPathFile(content_, withDots, TestDataPath("paths/comma_numbers.txt")), EConvertError);
}

TEST_F(PathNetworkTest, EmptyFileGivesNoPoints) {
  TPathManager manager;
  ASSERT_TRUE(LoadPathFile(content_, manager, TestDataPath("paths/empty.txt")));
  EXPECT_TRUE(manager.Points.empty());
  EXPECT_TRUE(manager.StepSoundPacks.empty());
}

TEST_F(PathNetworkTest, MissingFileIsLoggedAndFails) {
  TPathManager manager;
  const std::string path = TestDataPath("paths/no_such_file.txt");
  EXPECT_FALSE(LoadPathFile(content_, manager, path));
  // A missing file does not throw: it logs the quoted path and returns false.
  EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"The path \"" + path + "\" could not be loaded!"});
}

TEST_F(PathNetworkTest, LoadingStartsFromAnEmptyManager) {
  TPathManager manager;
  ASSERT_TRUE(LoadPathFile(content_, manager, TestDataPath("paths/shelter.txt")));
  // Reading again drops the earlier points, packs and links.
  ASSERT_TRUE(LoadPathText(manager, "again.txt", PointBlock(0, 0, 0)));
  EXPECT_EQ(manager.Points.size(), 1u);
  EXPECT_TRUE(manager.StepSoundPacks.empty());
  EXPECT_TRUE(manager.Points[0]->Links.empty());
}

TEST_F(PathNetworkTest, BadLinkInAFileNamesItsLine) {
  TPathManager manager;
  const std::string path = TestDataPath("paths/link_to_missing_point.txt");
  EXPECT_THROW(LoadPathFile(content_, manager, path), EConvertError);
  EXPECT_EQ(LoggedErrors(), std::vector<std::string>{ExpectedLineError(path, 10)});
}

struct BadNetwork {
  const char* Name;
  const char* Text;
  int Line;
};

class BadNetworkTest : public LoggedErrorsTest, public ::testing::WithParamInterface<BadNetwork> {};

TEST_P(BadNetworkTest, IsALineError) {
  const BadNetwork& c = GetParam();
  TPathManager manager;
  EXPECT_THROW(LoadPathText(manager, "bad.txt", c.Text), EConvertError);
  EXPECT_EQ(LoggedErrors(), std::vector<std::string>{ExpectedLineError("bad.txt", c.Line)});
  // Nothing is built from a file that failed.
  for (const auto& point : manager.Points) {
    // Each link still holds only its neighbour, so no reachability entries were added to the part
    // that was read.
    for (const TArrayOfPathPoints& link : point->Links) EXPECT_EQ(link.size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadNetworkTest,
    ::testing::Values(
        BadNetwork{"BadNumber", "[pathpnt]\n0\nzero\n0\n", 3},
        BadNetwork{"CommaDecimal", "x\n[next_roomheight]\n2,5\n", 3},
        BadNetwork{"LinkToPointNotRead", "[pathpnt]\n0\n0\n0\n[pathlink]\n0\n1\n[pathpnt]\n1\n0\n0\n", 7},
        BadNetwork{"LinkFromNegativePoint", "[pathpnt]\n0\n0\n0\n[pathlink_oneway]\n-1\n0\n", 6},
        BadNetwork{"LinkedBeforeAnyPoint", "[pathlink]\n0\n0\n", 2},
        BadNetwork{"NegativeCount", "[stepsoundpack]\n-1\n", 2},
        BadNetwork{"HugeCountEndsEarly", "[stepsoundpack]\n2147483647\na.wav\nb.wav\n", 4},
        BadNetwork{"EndsInsideAPack", "a\nb\n[stepsoundpack]\n3\na.wav\n", 5},
        BadNetwork{"EndsInsideAPoint", "[pathpnt]\n1\n2\n", 3},
        BadNetwork{"EndsInsideALink", "[pathpnt]\n0\n0\n0\n[pathlink]\n0", 6},
        BadNetwork{"DisabledLinesCount",
                   "-<DISABLED>-\n[pathpnt]\n-<ENABLED>-\n-<DISABLED>-\n\n-<ENABLED>-\n[next_stepsound]\nx\n",
                   8}),
    [](const ::testing::TestParamInfo<BadNetwork>& info) { return std::string(info.param.Name); });

// A linear congruential generator with a fixed seed makes the 300 rounds repeat exactly, and the
// bits above the lowest eight pick each value.
TEST_F(PathNetworkTest, ReachabilityMatchesThePlainRecursiveWalk) {
  uint32_t seed = 12345;
  const auto next = [&](uint32_t bound) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % bound);
  };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    // Each round uses 1 to 14 points and up to 3n - 1 links, about a third of them one-way.
    const int pointCount = 1 + next(14);
    std::vector<PlannedLink> links;
    const int linkCount = next(static_cast<uint32_t>(3 * pointCount));
    // Any pair, also a point with itself and the same pair twice.
    for (int i = 0; i < linkCount; ++i) links.push_back({next(pointCount), next(pointCount), next(3) == 0});
    TPathManager loaded;
    ASSERT_TRUE(LoadPathText(loaded, "random.txt", NetworkText(pointCount, links)));
    TPathManager reference;
    BuildLinks(reference, pointCount, links);
    ReferenceReachability(reference);
    // The loader's lists must equal the reference's in both content and order.
    ASSERT_EQ(LinkNumbers(loaded), LinkNumbers(reference));
  }
}

TEST_F(PathNetworkTest, ReachabilityRunTwiceAddsNothing) {
  // A loop with two one-way sides and a cross link; a second BuildReachability must find every
  // point already listed and add none.
  const std::vector<PlannedLink> links = {
      {0, 1, false}, {1, 2, true}, {2, 3, false}, {3, 0, true}, {1, 3, false}};
  TPathManager once;
  BuildLinks(once, 4, links);
  BuildReachability(once);
  TPathManager twice;
  BuildLinks(twice, 4, links);
  BuildReachability(twice);
  BuildReachability(twice);
  EXPECT_EQ(LinkNumbers(once), LinkNumbers(twice));
}

// A hostile file chains points one way after the other; the walk back from the last one
// goes as deep as the chain is long. It runs here on a thread with a stack far too small
// for one machine-stack frame per point.
void* BuildOnSmallStack(void* manager) {
  BuildReachability(*static_cast<TPathManager*>(manager));
  return nullptr;
}

TEST_F(PathNetworkTest, LongChainDoesNotRecurseOnTheMachineStack) {
  constexpr int kPoints = 1200;
  std::vector<PlannedLink> links;
  for (int i = 0; i + 1 < kPoints; ++i) links.push_back({i, i + 1, true});
  TPathManager manager;
  BuildLinks(manager, kPoints, links);

  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  // The builder thread gets a 32 KiB stack; a failed thread creation or join stops the test.
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 32 * 1024), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, &BuildOnSmallStack, &manager), 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attributes);

  // Leaving point i towards i + 1 reaches every point after it, nearest first.
  for (int i : {0, 1, kPoints / 2, kPoints - 2}) {
    // Point i's last link leads to i + 1, because for i above 0 its link to i - 1 was added first.
    const TArrayOfPathPoints& forward = manager.Points[i]->Links.back();
    // Point i's forward link lists the kPoints - 1 - i points after it, for example 1198 for point
    // 1.
    ASSERT_EQ(forward.size(), static_cast<size_t>(kPoints - 1 - i));
    EXPECT_EQ(manager.NumberOf(forward.front()), i + 1);
    EXPECT_EQ(manager.NumberOf(forward.back()), kPoints - 1);
  }
  // Walking back is not allowed: the link towards the previous point lists only it.
  EXPECT_EQ(manager.Points[kPoints - 1]->Links[0].size(), 1u);
}

// ---------------------------------------------------------------------------------------
// Near lights

TPathManager PointsAt(const std::vector<Vector3f>& positions) {
  TPathManager manager;
  for (const Vector3f& position : positions) {
    auto point = std::make_unique<TPathPointBus>();
    point->Position = position;
    manager.Points.push_back(std::move(point));
  }
  return manager;
}

// A light counts only when its height is from the point's own height up to 3 m above it. Of those
// lights, the four nearest by straight-line distance fill the slots, nearest first, and unused
// slots are -1. Here the fifth candidate, light 2 at about 5.1 m, is dropped, and point 1 at
// height 10 has every light below it.
TEST(NearLightsTest, FourNearestLightsWithinThreeMetresAboveNearestFirst) {
  TPathManager manager = PointsAt({{0, 1, 0}, {0, 10, 0}});
  // Light numbers count every light, also those that are skipped.
  const std::vector<Vector3f> lights = {
      {0, 0.5f, 0},   // 0: below the point, never
      {0, 4, 0},      // 1: exactly 3 m above, counts (distance 3)
      {5, 2, 0},      // 2: distance about 5.1
      {1, 1, 0},      // 3: level with the point, distance 1
      {0, 4.01f, 0},  // 4: just over 3 m above
      {2, 2, 0},      // 5: distance about 2.24
      {0, 2, 4},      // 6: distance about 4.12
  };
  AssignNearLights(&manager, lights);
  EXPECT_EQ(Bus(manager, 0).NearLights, (std::array<int32_t, 4>{3, 5, 1, 6}));
  EXPECT_EQ(Bus(manager, 1).NearLights, (std::array<int32_t, 4>{-1, -1, -1, -1}));
}

// Three lights all 1 m away keep their input order, and the fourth slot stays -1.
TEST(NearLightsTest, EqualDistancesKeepTheEarlierLightFirst) {
  TPathManager manager = PointsAt({{0, 0, 0}});
  AssignNearLights(&manager, std::vector<Vector3f>{{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}});
  EXPECT_EQ(Bus(manager, 0).NearLights, (std::array<int32_t, 4>{0, 1, 2, -1}));
}

// A second call clears the slots before filling them, so an empty light list leaves all -1; a null
// manager must be accepted without a crash.
TEST(NearLightsTest, ReassigningStartsAfreshAndNoNetworkIsNothing) {
  TPathManager manager = PointsAt({{0, 0, 0}});
  AssignNearLights(&manager, std::vector<Vector3f>{{1, 0, 0}});
  AssignNearLights(&manager, std::vector<Vector3f>{});
  EXPECT_EQ(Bus(manager, 0).NearLights, (std::array<int32_t, 4>{-1, -1, -1, -1}));
  AssignNearLights(nullptr, std::vector<Vector3f>{{1, 0, 0}});
}

// A plain TPathPointBasic has no near lights, and the call must pass over it and leave it as it
// was.
TEST(NearLightsTest, PointsWithoutAPositionAreLeftAlone) {
  TPathManager manager;
  manager.Points.push_back(std::make_unique<TPathPointBasic>());
  AssignNearLights(&manager, std::vector<Vector3f>{{0, 0, 0}});
  EXPECT_EQ(dynamic_cast<TPathPointBus*>(manager.Points[0].get()), nullptr);
}

}  // namespace
}  // namespace zarv::engine
