/*
 * Checks SegmentStepCount and the TCoordSystem methods HeightAt, CantAt and SegmentPoint against
 * tables of worked cases, each wrapped in SCOPED_TRACE so a failure names its case. Shape builds a
 * shape with only radius, half grade change and grade set, and ExpectNear compares each component
 * within 1e-4.
 */
#include "engine/splines/coord_system.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zarv::engine {

namespace {

TCoordSystem Shape(float radius, float halfGradeChange = 0, float grade = 0) {
  TCoordSystem shape;
  shape.Radius = radius;
  shape.HalfGradeChange = halfGradeChange;
  shape.Grade = grade;
  return shape;
}

void ExpectNear(const Vector3f& actual, const Vector3f& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

}  // namespace

TEST(SegmentStepCount, OneStepPer10MetresHalfDegreeOfCrestAnd2DegreesOfArc) {
  struct Case {
    TCoordSystem shape;
    float length;
    int32_t steps;
    const char* what;
  };
  // The counts fit one step per 10 m, per half degree of grade change or per 2 degrees of arc,
  // whichever needs most. For example, 50 m at radius 100 turns about 28.6 degrees and expects 15
  // steps. A half grade change of 0.0005 over 100 m changes the grade by 0.1 rad, about 5.7
  // degrees, and expects 12.
  const Case cases[] = {
      {Shape(0), 20, 2, "straight 20 m"},
      {Shape(0), 25, 2, "straight 25 m"},
      {Shape(0), 5, 1, "short straight still one step"},
      {Shape(100), 50, 15, "right curve"},
      {Shape(-100), 50, 15, "left curve"},
      {Shape(0, 0.0005f), 100, 12, "vertical radius 1000 m"},
      {Shape(0, -0.0005f), 100, 12, "sag curve"},
      {Shape(100, 0.0005f), 100, 29, "curve and crest: the arc needs more"},
      {Shape(0, 0, 0.05f), 100, 10, "a constant grade needs no extra steps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SegmentStepCount(c.shape, c.length), c.steps);
  }
}

TEST(SegmentStepCount, AbsurdLengthsStayInRange) {
  EXPECT_EQ(SegmentStepCount(Shape(0), NAN), 1);
  EXPECT_GT(SegmentStepCount(Shape(1e-30f), 1e30f), 1000000);
  EXPECT_LE(SegmentStepCount(Shape(0, 0.0005f), -100), 1);
}

TEST(CoordSystem, HeightAndCant) {
  TCoordSystem shape = Shape(0, 0.001f, 0.02f);
  // Height is HalfGradeChange times z squared plus Grade times z: 0.001 * 100 + 0.02 * 10.
  EXPECT_FLOAT_EQ(shape.HeightAt(10), 0.1f + 0.2f);
  shape.Cant = 0.04f;
  shape.CantChange = 0.001f;
  shape.HalfCantWidth = 3;
  // Cant at z is Cant plus CantChange * z and lowers positive offsets: offset 2 gives -0.04 * 2,
  // and at z = 10 the cant is 0.05, so offset -2 is lifted by 0.1.
  EXPECT_FLOAT_EQ(shape.CantAt(0, 2), -0.08f);
  EXPECT_FLOAT_EQ(shape.CantAt(10, -2), 2 * 0.05f);
  // Offsets beyond the cant width are lifted like the edge.
  EXPECT_FLOAT_EQ(shape.CantAt(0, 5), shape.CantAt(0, 3));
  EXPECT_FLOAT_EQ(shape.CantAt(0, -5), shape.CantAt(0, -3));
}

TEST(CoordSystem, SegmentPointOnStraightsAndCurves) {
  const float r = 100;
  const float z = 30;
  struct Case {
    TCoordSystem shape;
    Vector3f point;
    Vector3f expected;
    const char* what;
  };
  const Case cases[] = {
      {Shape(0), {0, 0, z}, {0, 0, z}, "straight centre line"},
      {Shape(0), {2, 1, z}, {2, 1, z}, "straight offset"},
      {Shape(0, 0.001f, 0.02f), {2, 0.5f, 10}, {2, 0.5f + 0.3f, 10}, "vertical curve lifts every point"},
      {Shape(r), {0, 0, z}, {r * (1 - std::cos(z / r)), 0, r * std::sin(z / r)}, "right curve"},
      {Shape(-r), {0, 0, z}, {-r * (1 - std::cos(z / r)), 0, r * std::sin(z / r)}, "left curve"},
      {Shape(r), {3, 1, z}, {r - (r - 3) * std::cos(z / r), 1, (r - 3) * std::sin(z / r)}, "inner offset"},
      {Shape(r), {5, 0, 0}, {5, 0, 0}, "start as on a straight"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectNear(c.shape.SegmentPoint(c.point), c.expected);
  }
}

TEST(CoordSystem, SegmentPointWithCantTiltsAboutTheCentreLine) {
  TCoordSystem shape = Shape(100);
  shape.Cant = 0.05f;
  shape.HalfCantWidth = 3;
  // The outer offset -5 is limited to the cant width 3, giving 0.05 * 3 = 0.15; the inner offset 2
  // gives -0.1.
  const Vector3f outer = shape.SegmentPoint({-5, 0, 20});
  const Vector3f inner = shape.SegmentPoint({2, 0, 20});
  // The curve turns right, so the left side is lifted and the right side lowered.
  EXPECT_FLOAT_EQ(outer.y, 0.15f);
  EXPECT_FLOAT_EQ(inner.y, -0.1f);
  // The offsets still lie on concentric arcs.
  EXPECT_NEAR(std::hypot(outer.x - 100, outer.z), 105, 1e-3f);
  EXPECT_NEAR(std::hypot(inner.x - 100, inner.z), 98, 1e-3f);
}

}  // namespace zarv::engine
