/*
 * Checks BuildPathDisplays, and the PathTextureIndex lookup it uses. BuildPathDisplays takes an
 * object's path list, the selected index, a true-width switch and a list of placed templates, and
 * returns strips to draw and end markers. Each path gives one strip and two markers, the second at
 * the path's end facing back into it. Template paths follow the object's own, and a template
 * without a spline adds nothing. The helpers build paths from start, heading, radius, length and
 * width, and compare points to within 1e-4.
 */
#include "tools/objedit/core/path_displays.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zarv::tools::objedit {
using namespace zarv::engine;

namespace {

constexpr float kTolerance = 1e-4f;

void ExpectNear(const Vector3f& actual, const Vector3f& expected) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance);
  EXPECT_NEAR(actual.y, expected.y, kTolerance);
  EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

TObjectPathInfo MakePath(Vector3f start, float heading, float radius, float length, float width = 3) {
  TObjectPathInfo path;
  path.StartPos = start;
  path.Heading = heading;
  path.Radius = radius;
  path.Length = length;
  path.PathWidth = width;
  return path;
}

TEST(PathDisplaysTest, StripsFollowThePathGeometry) {
  TObjectPathInfo path = MakePath({2, 1, 3}, 30, 15, 12);
  path.GradeStart = 0.02f;
  path.GradeEnd = 0.06f;
  path.PathType = 2;
  path.PathDirection = 2;
  const TPathDisplays displays = BuildPathDisplays({path}, 0, false, {});
  ASSERT_EQ(displays.Strips.size(), 1u);
  const TPathStrip& strip = displays.Strips[0];
  EXPECT_EQ(strip.CoordSystem.Radius, 15);
  // This is half the grade change per metre: (0.06 - 0.02) / (2 * 12) = 0.04 / 24. The start grade
  // is kept as Grade and the cant stays 0.
  EXPECT_FLOAT_EQ(strip.CoordSystem.HalfGradeChange, 0.04f / 24);
  EXPECT_EQ(strip.CoordSystem.Grade, 0.02f);
  EXPECT_EQ(strip.CoordSystem.Cant, 0);
  EXPECT_EQ(strip.Length, 12);
  // Type 2 with direction 2 picks entry 5, in line with the table checked in the last test.
  EXPECT_EQ(strip.TextureIndex, 5);
  // -1 marks a strip of the object's own paths, not of a template.
  EXPECT_EQ(strip.TemplateNumber, -1);
  // The placement matrix takes the strip's end point to the path's end.
  const Vector3f local = strip.CoordSystem.SegmentPoint(Vector3f{0, 0, 12});
  // Maps the strip's local end into the world and compares it with the path evaluated 12 m along.
  ExpectNear(TransformPoint(local, strip.Placement), EvaluatePath(path, 12).Position);
}

TEST(PathDisplaysTest, OnlyTheSelectedPathIsWideWhileTrueWidthIsOff) {
  const std::vector<TObjectPathInfo> paths = {MakePath({0, 0, 0}, 0, 0, 5, 3),
                                              MakePath({0, 0, 0}, 0, 0, 5, 4)};
  // Path 1 is selected and true width is off, so only path 0 shrinks to NarrowPathWidth.
  const TPathDisplays narrow = BuildPathDisplays(paths, 1, false, {});
  EXPECT_EQ(narrow.Strips[0].LateralScale, NarrowPathWidth);
  EXPECT_EQ(narrow.Strips[1].LateralScale, 4);
  // With true width on, every path keeps its own width.
  const TPathDisplays wide = BuildPathDisplays(paths, 1, true, {});
  EXPECT_EQ(wide.Strips[0].LateralScale, 3);
  EXPECT_EQ(wide.Strips[1].LateralScale, 4);
}

TEST(PathDisplaysTest, MarkersSitAtBothEndsPointingIntoThePath) {
  TObjectPathInfo straight = MakePath({0, 0, 0}, 90, 0, 10);
  straight.GradeStart = 0.01f;
  straight.GradeEnd = 0.03f;
  const TObjectPathInfo curve = MakePath({0, 0, 0}, -90, 10, 10 * Pi32 / 2);
  const TPathDisplays displays = BuildPathDisplays({straight, curve}, -1, false, {});
  // Two paths give two markers each, start then end.
  ASSERT_EQ(displays.Markers.size(), 4u);
  ExpectNear(displays.Markers[0].Position, {0, 0, 0});
  EXPECT_EQ(displays.Markers[0].Heading, 90);
  EXPECT_EQ(displays.Markers[0].Grade, 0.01f);
  // The end rises 0.01 * 10 + (0.03 - 0.01) / 20 * 100 = 0.2. The end marker faces back along the
  // path, so its heading is 90 + 180 and its grade is the end grade negated.
  ExpectNear(displays.Markers[1].Position, {10, 0.2f, 0});
  EXPECT_NEAR(displays.Markers[1].Heading, 270, kTolerance);
  EXPECT_EQ(displays.Markers[1].Grade, -0.03f);
  // The start heading is brought into 0 ... 360; the right curve ends heading north.
  EXPECT_EQ(displays.Markers[2].Heading, 270);
  // A radius of 10 turns right from heading 270 to 0 over a quarter circle, so the path ends at
  // (-10, 0, 10) and the end marker faces 180.
  ExpectNear(displays.Markers[3].Position, {-10, 0, 10});
  EXPECT_NEAR(displays.Markers[3].Heading, 180, kTolerance);
}

TEST(PathDisplaysTest, APathOfLengthZeroHasNoGradientChange) {
  TObjectPathInfo path = MakePath({1, 2, 3}, 0, 0, 0);
  path.GradeStart = 0.1f;
  path.GradeEnd = 0.5f;
  const TPathDisplays displays = BuildPathDisplays({path}, 0, true, {});
  // Even with differing grades, a zero length gives a grade change of 0.
  EXPECT_EQ(displays.Strips[0].CoordSystem.HalfGradeChange, 0);
  for (const TPathMarker& marker : displays.Markers) {
    EXPECT_TRUE(std::isfinite(marker.Position.x) && std::isfinite(marker.Position.y) &&
                std::isfinite(marker.Position.z) && std::isfinite(marker.Heading) &&
                std::isfinite(marker.Grade));
  }
  // The end marker of a zero-length path sits on its start.
  ExpectNear(displays.Markers[1].Position, {1, 2, 3});
}

TEST(PathDisplaysTest, TemplatePathsFollowTheCrossingPaths) {
  TTemplatePaths placed;
  placed.Position = Vector3f{5, 0, 5};
  placed.Heading = 90;
  placed.HasSpline = true;
  // The placed template has two spline paths. The unloaded template, having no spline, gives no
  // strips or markers.
  placed.Paths = {TSplinePath{1, 1.5f, 0.2f, 2.5f, 1}, TSplinePath{0, -2, 0, 3, 0}};
  TTemplatePaths unloaded;
  unloaded.HasSpline = false;
  unloaded.Paths = {TSplinePath{}};
  const TPathDisplays displays =
      BuildPathDisplays({MakePath({0, 0, 0}, 0, 0, 5)}, 0, false, {unloaded, placed});
  // One object path plus the placed template's two paths give three strips and six markers.
  ASSERT_EQ(displays.Strips.size(), 3u);
  ASSERT_EQ(displays.Markers.size(), 6u);
  const TPathStrip& strip = displays.Strips[1];
  // Templates are numbered by their index in the list passed in, so the unloaded entry still takes
  // number 0.
  EXPECT_EQ(strip.TemplateNumber, 1);
  EXPECT_EQ(strip.Length, TemplateStripLength);
  EXPECT_EQ(strip.OffsetX, 1.5f);
  EXPECT_EQ(strip.OffsetY, 0.2f);
  // The first spline path's strip has both texture scales at -1; the second has U at 1.
  EXPECT_EQ(strip.TextureScaleU, -1);
  EXPECT_EQ(strip.TextureScaleV, -1);
  // True width is off, so template strips get a lateral scale of 1. With it on, the spline path's
  // own 2.5 is used, as the last check shows.
  EXPECT_EQ(strip.LateralScale, 1);
  EXPECT_EQ(strip.TextureIndex, 2);
  EXPECT_EQ(strip.CoordSystem.Radius, 0);
  EXPECT_EQ(displays.Strips[2].TextureScaleU, 1);
  // Heading 90: the path's 1.5 m to the right lies towards -z.
  ExpectNear(displays.Markers[2].Position, {5, 0.2f, 3.5f});
  EXPECT_EQ(displays.Markers[2].Heading, 90);
  // The end marker lies 20 m further along heading 90, at x = 25, and faces back at 270 with grade
  // 0.
  ExpectNear(displays.Markers[3].Position, {25, 0.2f, 3.5f});
  EXPECT_EQ(displays.Markers[3].Heading, 270);
  EXPECT_EQ(displays.Markers[3].Grade, 0);
  // With no object paths and only the placed template, its first path's strip comes first.
  EXPECT_EQ(BuildPathDisplays({}, -1, true, {placed}).Strips[0].LateralScale, 2.5f);
}

TEST(PathDisplaysTest, TextureIndexCoversTheKnownTypesAndDirectionsOnly) {
  // For type 0, directions 0 and 1 share an entry and direction 2 takes the next.
  EXPECT_EQ(PathTextureIndex(0, 0), 0);
  EXPECT_EQ(PathTextureIndex(0, 1), 0);
  EXPECT_EQ(PathTextureIndex(0, 2), 1);
  EXPECT_EQ(PathTextureIndex(3, 2), 7);
  // Type 4, direction 4 and 255 lie outside the table and give -1.
  EXPECT_EQ(PathTextureIndex(4, 0), -1);
  EXPECT_EQ(PathTextureIndex(0, 4), -1);
  EXPECT_EQ(PathTextureIndex(255, 255), -1);
}

}  // namespace
}  // namespace zarv::tools::objedit
