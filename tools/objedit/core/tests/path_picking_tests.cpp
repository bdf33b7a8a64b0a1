#include "tools/objedit/core/path_picking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zarv::tools::objedit {
using namespace zarv::engine;

namespace {

TObjectPathInfo MakePath(Vector3f start, float heading, float radius, float length, float width = 3) {
  TObjectPathInfo path;
  path.StartPos = start;
  path.Heading = heading;
  path.Radius = radius;
  path.Length = length;
  path.PathWidth = width;
  return path;
}

// Straight down onto (x, z) from 100 m up, as a camera above the ground sees it.
TPickRay RayDownAt(float x, float z) {
  return TPickRay{Vector3f{x, 100, z}, Vector3f{0, -200, 0}};
}

std::optional<int> Pick(const std::vector<TObjectPathInfo>& paths, const TPickRay& ray, int exclude = -1,
                        bool trueWidth = true) {
  return PickPathStrip(paths, BuildPathDisplays(paths, exclude, trueWidth, {}), ray, exclude);
}

TEST(PathPickingTest, TheRayHitsAStraightWithinItsWidth) {
  const TObjectPathInfo path = MakePath({0, 0, 0}, 0, 0, 10, 4);
  struct Case {
    float X, Z;
    bool Hit;
  };
  for (const Case& c : {Case{0, 5, true}, Case{1.9f, 0.1f, true}, Case{-1.9f, 9.9f, true},
                        Case{2.1f, 5, false}, Case{0, -0.1f, false}, Case{0, 10.1f, false}}) {
    const std::optional<float> hit = IntersectPathFootprint(path, 4, RayDownAt(c.X, c.Z));
    EXPECT_EQ(hit.has_value(), c.Hit) << c.X << " " << c.Z;
    if (hit) {
      EXPECT_NEAR(*hit, 100, 1e-3);
    }
  }
}

TEST(PathPickingTest, TheRayFollowsCurvesHeightsAndGradients) {
  // A right quarter turn of radius 20 from the origin ends at (20, 0, 20); its middle lies
  // at 20 (1 - cos 45), 20 sin 45.
  const TObjectPathInfo curve = MakePath({0, 0, 0}, 0, 20, 20 * static_cast<float>(M_PI) / 2);
  const float mid = 20 * std::sin(static_cast<float>(M_PI) / 4);
  EXPECT_TRUE(IntersectPathFootprint(curve, 3, RayDownAt(20 - mid, mid)));
  // Inside the bend, on the chord between the ends, is no path.
  EXPECT_FALSE(IntersectPathFootprint(curve, 3, RayDownAt(10, 10)));

  TObjectPathInfo ramp = MakePath({0, 2, 0}, 90, 0, 10);
  ramp.GradeStart = 0.1f;
  ramp.GradeEnd = 0.1f;
  // Heading 90 runs along +x; at 5 m the ramp is 0.5 m above its start.
  const std::optional<float> hit = IntersectPathFootprint(ramp, 3, RayDownAt(5, 0));
  ASSERT_TRUE(hit);
  EXPECT_NEAR(*hit, 100 - 2.5f, 1e-3);
}

TEST(PathPickingTest, NarrowStripsStayPickable) {
  const TObjectPathInfo path = MakePath({0, 0, 0}, 0, 0, 10, 0.2f);
  EXPECT_TRUE(IntersectPathFootprint(path, 0.2f, RayDownAt(PickMinWidth / 2 - 0.05f, 5)));
  EXPECT_FALSE(IntersectPathFootprint(path, 0.2f, RayDownAt(PickMinWidth / 2 + 0.05f, 5)));
}

TEST(PathPickingTest, UnusableGeometryIsNeverHit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(IntersectPathFootprint(MakePath({0, 0, 0}, 0, 0, 0), 3, RayDownAt(0, 0)));
  EXPECT_FALSE(IntersectPathFootprint(MakePath({nan, 0, 0}, 0, 0, 10), 3, RayDownAt(0, 5)));
  EXPECT_FALSE(IntersectPathFootprint(MakePath({0, 0, 0}, inf, 0, 10), 3, RayDownAt(0, 5)));
  EXPECT_FALSE(IntersectPathFootprint(MakePath({0, 0, 0}, 0, 0, 10), 3, TPickRay{{0, 100, 5}, {0, 0, 0}}));
  // An absurd length is cut into a bounded number of pieces and still hit near its start.
  EXPECT_TRUE(IntersectPathFootprint(MakePath({0, 0, 0}, 0, 0, 1e9f), 3, RayDownAt(0, 0.1f)));
  // Behind the ray's origin is nothing.
  EXPECT_FALSE(IntersectPathFootprint(MakePath({0, 0, 0}, 0, 0, 10), 3, TPickRay{{0, 100, 5}, {0, 200, 0}}));
}

TEST(PathPickingTest, TheNearestOtherPathWins) {
  // Path 1 bridges path 0 at 5 m height; path 2 lies beside them.
  const std::vector<TObjectPathInfo> paths = {
      MakePath({0, 0, 0}, 0, 0, 20), MakePath({-10, 5, 10}, 90, 0, 20), MakePath({10, 0, 0}, 0, 0, 20)};
  EXPECT_EQ(Pick(paths, RayDownAt(0, 10)), 1);
  EXPECT_EQ(Pick(paths, RayDownAt(0, 3)), 0);
  EXPECT_EQ(Pick(paths, RayDownAt(10, 3)), 2);
  EXPECT_EQ(Pick(paths, RayDownAt(5, 3)), std::nullopt);
  // The selected path is passed over, so a click reaches the path beneath it.
  EXPECT_EQ(Pick(paths, RayDownAt(0, 10), 1), 0);
  EXPECT_EQ(Pick(paths, RayDownAt(10, 3), 2), std::nullopt);
}

TEST(PathPickingTest, TemplateStripsAreNotPicked) {
  const std::vector<TObjectPathInfo> paths = {MakePath({0, 0, 0}, 0, 0, 10)};
  TTemplatePaths placement;
  placement.Position = Vector3f{20, 0, 0};
  placement.HasSpline = true;
  placement.Paths.resize(1);
  placement.Paths[0].Width = 3;
  const TPathDisplays displays = BuildPathDisplays(paths, -1, true, {placement});
  ASSERT_EQ(displays.Strips.size(), 2u);
  EXPECT_EQ(PickPathStrip(paths, displays, RayDownAt(20, 5), -1), std::nullopt);
  EXPECT_EQ(PickPathStrip(paths, displays, RayDownAt(0, 5), -1), 0);
}

}  // namespace
}  // namespace zarv::tools::objedit
