/*
 * Checks the geometry helpers against matrices built directly with the D3DX functions. It covers
 * angle conversion, point and direction transforms, headings and angle wrapping, rectangles, map
 * tiles, ray hits on planes and oriented boxes, scalar helpers, seeded random values, view-frustum
 * culling and colour-grid sampling. Matrices follow the D3DX row-vector convention, so in
 * Multiply(a, b) the transform a acts first and the translation sits in the fourth row. Most tests
 * run a table of cases and label each row with SCOPED_TRACE or a streamed message, so a failing
 * row can be found.
 */
#include "engine/foundation/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace zarv::engine {

using namespace zarv::platform;

namespace {

// Default tolerance for ExpectVectorNear. Tests pass a looser 1e-4 where coordinates reach about
// 100, and 0 where the result must be exact.
constexpr float kTolerance = 1e-5f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance = kTolerance) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Value-returning wrappers around the D3DX out-parameter functions, so expected matrices can be
// built inline.
Matrix4f RotationY(float angle) {
  Matrix4f m;
  D3DXMatrixRotationY(&m, angle);
  return m;
}

Matrix4f Translation(float x, float y, float z) {
  Matrix4f m;
  D3DXMatrixTranslation(&m, x, y, z);
  return m;
}

// Returns a * b. With row vectors, a point goes through a first, then b.
Matrix4f Multiply(const Matrix4f& a, const Matrix4f& b) {
  Matrix4f m;
  D3DXMatrixMultiply(&m, &a, &b);
  return m;
}

// Scaled, turned about a slanted axis and moved: a placement of an object in the world.
Matrix4f SampleWorld() {
  // Following Multiply's order, the scale applies first, then the turn about the slanted axis,
  // then the move to (100, -5, 42).
  Matrix4f scale, rotation;
  D3DXMatrixScaling(&scale, 2.0f, 3.0f, 0.5f);
  const Vector3f axis{0.3f, 1.0f, -0.2f};
  D3DXMatrixRotationAxis(&rotation, &axis, 0.8f);
  return Multiply(Multiply(scale, rotation), Translation(100.0f, -5.0f, 42.0f));
}

// ---------------------------------------------------------------------------------------
// Conversions

TEST(AngleConversion, UsesThe32BitPi) {
  // These comparisons are exact. DegToRad(90) must equal 90 * Pi32 / 180 evaluated in float bit
  // for bit, and RadToDeg(Pi32) must give exactly 180.
  EXPECT_EQ(3.14159274f, Pi32);
  EXPECT_EQ(Pi32, DegToRad(180.0f));
  EXPECT_EQ(90.0f * Pi32 / 180.0f, DegToRad(90.0f));
  EXPECT_EQ(180.0f, RadToDeg(Pi32));
  EXPECT_FLOAT_EQ(-45.0f, RadToDeg(DegToRad(-45.0f)));
}

TEST(MakeVector3f, KeepsTheOrder) {
  const Vector3f v = MakeVector3f(1, 2, 3);
  EXPECT_EQ(1, v.x);
  EXPECT_EQ(2, v.y);
  EXPECT_EQ(3, v.z);
}

TEST(IdentityMatrix, IsTheIdentity) {
  EXPECT_TRUE(D3DXMatrixIsIdentity(&IdentityMatrix));
}

// ---------------------------------------------------------------------------------------
// Transforms

TEST(Transforms, PointDirectionAndTheirInverses) {
  // A direction ignores the translation row, so the point minus (100, -5, 42) must equal the
  // direction. Each inverse must undo its forward transform.
  const Matrix4f world = SampleWorld();
  const Vector3f v{1.5f, -2.0f, 0.25f};
  const Vector3f point = TransformPoint(v, world);
  const Vector3f direction = TransformDirection(v, world);
  ExpectVectorNear(point - Vector3f{100.0f, -5.0f, 42.0f}, direction, 1e-4f);
  ExpectVectorNear(v, InverseTransformPoint(point, world), 1e-4f);
  ExpectVectorNear(v, InverseTransformDirection(direction, world), 1e-4f);
}

TEST(Transforms, PointDividesByW) {
  // Only m44 and m41 change. (2, 2, 2, 1) times the matrix gives x = 2 + 4 = 6 and w = 2, and
  // dividing by w gives (3, 1, 1).
  Matrix4f m = IdentityMatrix;
  m.m44 = 2.0f;
  m.m41 = 4.0f;
  ExpectVectorNear({3, 1, 1}, TransformPoint({2, 2, 2}, m));
}

TEST(Transforms, InverseOfASingularMatrixLeavesTheVector) {
  Matrix4f flat;
  // Scaling y by 0 makes the matrix singular. The inverse transform must then return the point
  // unchanged, which is checked with zero tolerance.
  D3DXMatrixScaling(&flat, 1, 0, 1);
  ExpectVectorNear({1, 2, 3}, InverseTransformPoint({1, 2, 3}, flat), 0.0f);
}

TEST(Transforms, ProjectAndGroundPoints) {
  const Matrix4f world = SampleWorld();
  const Vector3f v{3, 4, 5};
  // ProjectPoint2D keeps x and y of the transformed point, while GroundPoint2D keeps x and z, so
  // (3, 4, 5) gives (3, 5).
  const Vector2f projected = ProjectPoint2D(v, world);
  EXPECT_EQ(TransformPoint(v, world).x, projected.x);
  EXPECT_EQ(TransformPoint(v, world).y, projected.y);
  const Vector2f ground = GroundPoint2D(v);
  EXPECT_EQ(3, ground.x);
  EXPECT_EQ(5, ground.y);
  // The identity with its second and third rows exchanged does the same.
  Matrix4f swapYZ = IdentityMatrix;
  // swapYZ turns (3, 4, 5) into (3, 5, 4), whose x and y equal the ground point.
  swapYZ.m22 = swapYZ.m33 = 0;
  swapYZ.m23 = swapYZ.m32 = 1;
  EXPECT_EQ(ground.x, ProjectPoint2D(v, swapYZ).x);
  EXPECT_EQ(ground.y, ProjectPoint2D(v, swapYZ).y);
}

TEST(Transforms, GroundMatrixMapsTopViewPointsLikeTheMatrix) {
  // A placement on the ground: turned about y and moved.
  const Matrix4f placement = Multiply(RotationY(0.7f), Translation(12.0f, 3.0f, -8.0f));
  const Matrix4f ground = GroundMatrix2D(placement);
  EXPECT_EQ(0, ground.m13);
  EXPECT_EQ(1, ground.m33);
  const Vector3f points[] = {{0, 0, 0}, {1, 0, 0}, {0, 7, 1}, {-4, 2, 9}};
  for (const Vector3f& p : points) {
    const Vector2f topView = GroundPoint2D(p);
    // (x, z, 1) as a 2D affine point: the third row carries the translation.
    const Vector2f mapped{topView.x * ground.m11 + topView.y * ground.m21 + ground.m31,
                          topView.x * ground.m12 + topView.y * ground.m22 + ground.m32};
    const Vector2f expected = GroundPoint2D(TransformPoint(p, placement));
    EXPECT_NEAR(expected.x, mapped.x, 1e-4f);
    EXPECT_NEAR(expected.y, mapped.y, 1e-4f);
  }
}

TEST(Transforms, QuaternionHelpers) {
  Quaternion4f q;
  const Vector3f yAxis{0, 1, 0};
  // In the left-handed D3DX convention a quarter turn about +y takes +x to -z. So the rotated
  // point is (0, 0, -1), and the matrix with position (7, 8, 9) sends (1, 0, 0) to (7, 8, 8).
  D3DXQuaternionRotationAxis(&q, &yAxis, Pi32 / 2);
  ExpectVectorNear({0, 0, -1}, RotateByQuaternion({1, 0, 0}, q));
  const Matrix4f m = MatrixFromQuaternionPos(q, {7, 8, 9});
  ExpectVectorNear({7, 8, 8}, TransformPoint({1, 0, 0}, m));
  EXPECT_EQ(1, m.m44);
}

// ---------------------------------------------------------------------------------------
// Headings and angles

TEST(HeadingOfVector, MeasuresFromXTowardsZ) {
  // Headings come from x and z only, and y is ignored. For a vector along -x, the sign of a tiny z
  // decides between pi and -pi.
  const struct {
    Vector3f v;
    float heading;
  } cases[] = {
      {{1, 0, 0}, 0.0f},      {{0, 5, 1}, Pi32 / 2},        {{-1, 0, 0}, Pi32},       {{0, 0, -1}, -Pi32 / 2},
      {{2, -3, 2}, Pi32 / 4}, {{-1, 0, -1}, -3 * Pi32 / 4}, {{-1, 0, -1e-9f}, -Pi32},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(c.heading, HeadingOfVector(c.v), kTolerance) << c.v.x << " " << c.v.z;
}

TEST(HeadingOfMatrix, RotationAboutYByAGivesMinusA) {
  // A y rotation by an angle gives the heading minus that angle, and a translation that follows
  // must not change it.
  for (float angle : {0.0f, 0.5f, -1.0f, 2.5f}) {
    EXPECT_NEAR(-angle, HeadingOfMatrix(RotationY(angle)), kTolerance);
    EXPECT_NEAR(-angle, HeadingOfMatrix(Multiply(RotationY(angle), Translation(50, 3, -20))), 1e-4f);
  }
}

TEST(RotateYAndAdd, KeepsTheHeadingWithinZeroTo360) {
  // The angles are in degrees. The sum is brought into 0..360 with 360 itself allowed: 350 + 20
  // gives 10, 0 - 10 gives 350, and 180 + 180 and 10 + 350 stay 360. Meanwhile 0 - 360 and 359 -
  // 1079 (= -720) give 0.
  const struct {
    float heading, angle, expected;
  } cases[] = {
      {350, 20, 10},  {0, -360, 0}, {0, -10, 350}, {180, 180, 360},
      {10, 350, 360}, {0, 0, 0},    {90, 720, 90}, {359, -1079, 0},
  };
  for (const auto& c : cases) {
    Vector3f v{};
    float heading = c.heading;
    RotateYAndAdd(v, {}, heading, c.angle);
    EXPECT_FLOAT_EQ(c.expected, heading) << c.heading << " + " << c.angle;
  }
}

TEST(RotateYAndAdd, TurnsThenMoves) {
  // The turn comes first, 90 degrees about y: (1, 2, 0) becomes (0, 2, -1), and adding (5, 0, 0)
  // then gives (5, 2, -1).
  Vector3f v{1, 2, 0};
  float heading = 0;
  RotateYAndAdd(v, {5, 0, 0}, heading, 90);
  ExpectVectorNear({5, 2, -1}, v);
  EXPECT_EQ(90, heading);
}

TEST(RotateYAndAdd, UsesTheFullPrecisionPi) {
  const float angle = 33.3f;
  const Vector3f start{10, 0, 3};
  Vector3f v = start;
  float heading = 0;
  RotateYAndAdd(v, {}, heading, angle);
  // The expected matrix converts degrees with the double pi before narrowing to float. Exact
  // equality shows that the conversion in RotateYAndAdd gives the same float as this double-pi
  // path.
  const Vector3f expected =
      TransformPoint(start, RotationY(static_cast<float>(angle * 3.14159265358979 / 180.0)));
  EXPECT_EQ(expected.x, v.x);
  EXPECT_EQ(expected.z, v.z);
}

// Degrees wrap into -180..180 and keep whichever end they are given. 180 and -180 stay, 540 gives
// 180 and -540 gives -180, 190 gives -170 and 359.5 gives -0.5.
TEST(WrapToRange, StepsIntoTheRangeAndKeepsTheEnds) {
  const struct {
    float x, expected;
  } degreeCases[] = {
      {540, 180}, {-180, -180}, {180, 180},   {190, -170},     {-190, 170},
      {0, 0},     {720, 0},     {-540, -180}, {359.5f, -0.5f},
  };
  for (const auto& c : degreeCases) EXPECT_FLOAT_EQ(c.expected, WrapAngleDeg(c.x)) << c.x;
  // 4 rad lies above pi, so one full turn is taken off; pi itself is kept.
  EXPECT_FLOAT_EQ(4.0f - 2 * Pi32, WrapAngleRad(4.0f));
  EXPECT_EQ(Pi32, WrapAngleRad(Pi32));
  EXPECT_FLOAT_EQ(2.5f, WrapToRange(12.5f, 5, 0));
}

TEST(WrapToRange, LeavesNonFiniteValuesAndEndsOnHugeOnes) {
  // NaN and infinities come back unchanged. Finite but huge values must still end inside the
  // range, even 1e30, where one turn is far below the float spacing.
  EXPECT_TRUE(std::isnan(WrapAngleDeg(kNaN)));
  EXPECT_EQ(kInfinity, WrapAngleDeg(kInfinity));
  EXPECT_EQ(-kInfinity, WrapAngleRad(-kInfinity));
  for (float huge : {1e30f, -1e30f, 3.0e7f, 123456.7f}) {
    const float wrapped = WrapAngleDeg(huge);
    EXPECT_GE(wrapped, -180.0f) << huge;
    EXPECT_LE(wrapped, 180.0f) << huge;
  }
  // A heading of 1e30 must also come back within 0..360 after RotateYAndAdd.
  float heading = 1e30f;
  Vector3f v{};
  RotateYAndAdd(v, {}, heading, 0);
  EXPECT_GE(heading, 0.0f);
  EXPECT_LE(heading, 360.0f);
}

// ---------------------------------------------------------------------------------------
// Component-wise and 2D

TEST(ComponentWise, MinMaxAndRectUnion) {
  // The component-wise maximum and minimum are compared exactly.
  ExpectVectorNear({3, 5, 0}, MaxVector3f({1, 5, -2}, {3, 2, 0}), 0);
  ExpectVectorNear({1, 2, -2}, MinVector3f({1, 5, -2}, {3, 2, 0}), 0);
  // The rectangles are given as MinX, MaxX, MinY, MaxY. The union takes the smaller minimum and
  // the larger maximum on each axis.
  const Rect2f u = UnionRect2f({0, 2, -1, 1}, {1, 5, -3, 0});
  EXPECT_EQ(0, u.MinX);
  EXPECT_EQ(5, u.MaxX);
  EXPECT_EQ(-3, u.MinY);
  EXPECT_EQ(1, u.MaxY);
}

TEST(PointInRect2f, OnlyStrictlyInside) {
  const Rect2f r{0, 10, -5, 5};  // MinX, MaxX, MinY, MaxY
  // A point on any edge counts as outside. Only points strictly between the bounds on both axes
  // are inside.
  const struct {
    Vector2f p;
    bool inside;
  } cases[] = {
      {{5, 0}, true},  {{0, 0}, false},         {{10, 0}, false}, {{5, -5}, false},
      {{5, 5}, false}, {{0.001f, 4.99f}, true}, {{-1, 0}, false}, {{5, 6}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.inside, PointInRect2f(r, c.p)) << c.p.x << "," << c.p.y;
}

// ---------------------------------------------------------------------------------------
// Map tiles

TEST(Tiles, DeltaAndFrame) {
  // TileDelta subtracts the second tile from the first: (3, -4) - (5, 2) = (-2, -6).
  const TilePos2i d = TileDelta({3, -4}, {5, 2});
  EXPECT_EQ(-2, d.x);
  EXPECT_EQ(-6, d.z);
  // In these numbers one tile step moves a coordinate by 300: x is 10 + (3 - 2) * 300 = 310 and z
  // is 20 + (4 - 5) * 300 = -280. y is untouched, and equal tiles change nothing.
  ExpectVectorNear({310, 2, -280}, ToTileFrame({10, 2, 20}, {3, 4}, {2, 5}), 0);
  ExpectVectorNear({10, 2, 20}, ToTileFrame({10, 2, 20}, {7, 7}, {7, 7}), 0);
}

// ---------------------------------------------------------------------------------------
// Rays and boxes

TEST(RayPlaneIntersect, AheadBehindAndParallel) {
  // A miss must leave hit as it was, so the parallel case expects these values back.
  const Vector3f untouched{-7, -7, -7};
  // The plane holds the points whose dot product with the normalised normal equals value. With
  // normal (0, 5, 0) and value 3 the plane is y = 3, reached at t = 3.5 from (1, 10, 2) along (1,
  // -2, 0), which gives (4.5, 3, 2). allowBehind lets a negative t count, as in the allowed
  // pointing-away case.
  const struct {
    const char* name;
    Vector3f origin, direction, normal;
    float value;
    bool allowBehind;
    bool result;
    Vector3f hit;
  } cases[] = {
      {"straight down", {0, 10, 0}, {0, -1, 0}, {0, 1, 0}, 0, false, true, {0, 0, 0}},
      {"pointing away", {0, 10, 0}, {0, 1, 0}, {0, 1, 0}, 0, false, false, {0, 0, 0}},
      {"pointing away, allowed", {0, 10, 0}, {0, 1, 0}, {0, 1, 0}, 0, true, true, {0, 0, 0}},
      {"slanted, long normal", {1, 10, 2}, {1, -2, 0}, {0, 5, 0}, 3, false, true, {4.5f, 3, 2}},
      {"parallel", {0, 10, 0}, {1, 0, 0}, {0, 1, 0}, 0, true, false, untouched},
      {"tilted plane", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, std::sqrt(2.0f), false, true, {2, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Vector3f hit = untouched;
    EXPECT_EQ(c.result, RayPlaneIntersect(c.origin, c.direction, c.normal, c.value, c.allowBehind, hit));
    ExpectVectorNear(c.hit, hit);
  }
}

// Axis-aligned cube with half extent 1 on each axis. The ray cases treat its centre as the origin.
OrientedBox UnitBox() {
  OrientedBox box;
  box.Axes[0] = {1, 0, 0};
  box.Axes[1] = {0, 1, 0};
  box.Axes[2] = {0, 0, 1};
  box.HalfExtents[0] = box.HalfExtents[1] = box.HalfExtents[2] = 1;
  return box;
}

TEST(TransformBox, MovesAndTurnsButKeepsTheExtents) {
  OrientedBox box = UnitBox();
  box.HalfExtents[1] = 2;
  box.Center = {1, 0, 0};
  // The identity must keep the centre exactly.
  const OrientedBox same = TransformBox(box, IdentityMatrix);
  ExpectVectorNear(box.Center, same.Center, 0);

  Matrix4f scale;
  D3DXMatrixScaling(&scale, 3, 3, 3);
  // Scale by 3, a quarter turn about y, then a lift by 10: centre (1, 0, 0) becomes (3, 0, 0),
  // then (0, 0, -3), then (0, 10, -3). The axes stay unit length and the half extents keep their
  // values, so the scale reaches only the centre.
  const Matrix4f m = Multiply(Multiply(scale, RotationY(Pi32 / 2)), Translation(0, 10, 0));
  const OrientedBox moved = TransformBox(box, m);
  ExpectVectorNear({0, 10, -3}, moved.Center);
  ExpectVectorNear({0, 0, -1}, moved.Axes[0]);
  ExpectVectorNear({0, 1, 0}, moved.Axes[1]);
  ExpectVectorNear({1, 0, 0}, moved.Axes[2]);
  EXPECT_EQ(1, moved.HalfExtents[0]);
  EXPECT_EQ(2, moved.HalfExtents[1]);
}

TEST(RayHitsBox, SlabTest) {
  // The unit box is turned 45 degrees about y and moved to x = 10. One corner then points back at
  // the origin, sqrt(2) in front of the centre.
  const OrientedBox turned = TransformBox(UnitBox(), Multiply(RotationY(Pi32 / 4), Translation(10, 0, 0)));
  // The distance is the ray parameter, not a length: along (0, 0, 2) from z = -10 the face at z =
  // -1 is 9 units away, but t = 4.5. A ray that starts inside reports its exit, 1. A ray parallel
  // to a slab hits only if it already lies between that slab's faces.
  const struct {
    const char* name;
    OrientedBox box;
    Vector3f origin, direction;
    bool hit;
    float distance;
  } cases[] = {
      {"entry from outside", UnitBox(), {0, 0, -10}, {0, 0, 1}, true, 9},
      {"exit from the centre", UnitBox(), {0, 0, 0}, {0, 0, 1}, true, 1},
      {"parallel outside a slab", UnitBox(), {0, 5, 0}, {1, 0, 0}, false, 0},
      {"parallel inside a slab", UnitBox(), {-5, 0.5f, 0}, {1, 0, 0}, true, 4},
      {"box behind the ray", UnitBox(), {0, 0, 10}, {0, 0, 1}, false, 0},
      {"passes beside", UnitBox(), {0, 0, -10}, {0.3f, 0, 1}, false, 0},
      {"long direction", UnitBox(), {0, 0, -10}, {0, 0, 2}, true, 4.5f},
      {"turned box hits its corner", turned, {0, 0, 0}, {1, 0, 0}, true, 10 - std::sqrt(2.0f)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The distance is checked only on hits; its value after a miss is not tested.
    float distance = -1;
    EXPECT_EQ(c.hit, RayHitsBox(c.origin, c.direction, c.box, distance));
    if (c.hit) {
      EXPECT_NEAR(c.distance, distance, 1e-4f);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Scalar helpers

TEST(ScalarHelpers, LinearInterpolateAndLinear) {
  // By these numbers the arguments run x0, x1, y0, y1, x. The line from (0, 1) to (10, 3) gives 2
  // at x = 5 and extrapolates to 5 at x = 20. When x0 equals x1, as in the first call, the mean of
  // y0 and y1 comes back.
  EXPECT_DOUBLE_EQ(5.0, LinearInterpolate(2, 2, 4, 6, 7));
  EXPECT_DOUBLE_EQ(2.0, LinearInterpolate(0, 10, 1, 3, 5));
  EXPECT_DOUBLE_EQ(5.0, LinearInterpolate(0, 10, 1, 3, 20));  // extrapolates
  EXPECT_DOUBLE_EQ(0.1, LinearInterpolate(0, 1, 0, 1, 0.1));  // in 64 bits
  EXPECT_DOUBLE_EQ(7.0, Linear(2, 1, 3));
}

TEST(ScalarHelpers, Frac) {
  const struct {
    double x, expected;
  } cases[] = {{2.25, 0.25}, {-0.25, 0.75}, {-1, 1}, {0, 0}, {3, 0}, {-2.5, 0.5}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.expected, Frac(c.x)) << c.x;
}

TEST(RandomAround, RepeatableAndOnTheGrid) {
  // Reseeding with the same value must repeat the same 20 values.
  SeedRandomGenerator(1234);
  std::vector<float> first;
  for (int i = 0; i < 20; ++i) first.push_back(RandomAround(4, 10.0f, 2.0f));
  SeedRandomGenerator(1234);
  std::set<float> seen;
  for (int i = 0; i < 20; ++i) {
    const float value = RandomAround(4, 10.0f, 2.0f);
    EXPECT_EQ(first[i], value);
    seen.insert(value);
  }
  // k in 0..3 gives 8, 9, 10, 11: never center + spread.
  for (float value : seen) EXPECT_TRUE(value == 8 || value == 9 || value == 10 || value == 11) << value;
  EXPECT_GT(seen.size(), 1u);
  // A count of 1 leaves only k = 0, which gives 5 - 2 = 3. A count of 0 returns the centre itself.
  EXPECT_EQ(3.0f, RandomAround(1, 5.0f, 2.0f));
  EXPECT_EQ(5.0f, RandomAround(0, 5.0f, 2.0f));
}

// ---------------------------------------------------------------------------------------
// View-frustum culling

struct CameraSetup {
  Vector3f eye, at;
};

// Builds a left-handed view and projection with up along +y, a 45-degree vertical field, aspect
// 1.5, near plane 1 and far plane 100. The numbers in the culling cases depend on these values.
TViewFrustum FrustumFor(const CameraSetup& camera) {
  const Vector3f up{0, 1, 0};
  Matrix4f view, projection;
  D3DXMatrixLookAtLH(&view, &camera.eye, &camera.at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, Pi32 / 4, 1.5f, 1.0f, 100.0f);
  return BuildViewFrustum(view, projection);
}

// Places a cube of the given half size around center and tests its eight corners through the array
// form.
bool CubeOutside(const TViewFrustum& frustum, const Vector3f& center, float half) {
  Vector3f corners[8];
  TransformedBoxCorners({-half, -half, -half}, {half, half, half}, Translation(center.x, center.y, center.z),
                        corners);
  return BoxOutsideFrustum(frustum, corners);
}

TEST(ViewFrustum, PlanesAreNormalisedAndFaceInwards) {
  const TViewFrustum frustum = FrustumFor({{0, 0, -10}, {0, 0, 0}});
  const Plane4f* planes = frustum.Planes;
  const Vector3f inside{0, 0, 0};
  // Each plane must have a unit normal and give a positive distance for the origin, which is in
  // view, so the inside is the positive side.
  for (int i = 0; i < FrustumPlaneCount; ++i) {
    EXPECT_NEAR(1.0f,
                std::sqrt(planes[i].a * planes[i].a + planes[i].b * planes[i].b + planes[i].c * planes[i].c),
                kTolerance);
    EXPECT_GT(D3DXPlaneDotCoord(&planes[i], &inside), 0.0f) << i;
  }
  // Near plane one unit in front of the eye, far plane at 100.
  EXPECT_NEAR(0.0f, planes[FrustumNear].c * -9.0f + planes[FrustumNear].d, kTolerance);
  EXPECT_NEAR(0.0f, planes[FrustumFar].c * 90.0f + planes[FrustumFar].d, 1e-3f);
  // With the eye looking along +z, the left plane faces +x, the right plane faces -x, the top
  // plane faces down and the bottom plane faces up.
  EXPECT_GT(planes[FrustumLeft].a, 0.0f);
  EXPECT_LT(planes[FrustumRight].a, 0.0f);
  EXPECT_LT(planes[FrustumTop].b, 0.0f);
  EXPECT_GT(planes[FrustumBottom].b, 0.0f);
}

TEST(ViewFrustum, BoxesInFrontBehindAndBeside) {
  // At z = 0 the eye is 10 away and the half width is 10 * 1.5 * tan(pi/8), about 6.21, so a cube
  // at x = -6.2 with half size 2 spans both sides. The cube at z = -9.7 with half size 0.2 lies
  // between the eye and the near plane at z = -9. A camera looking along +x has +z on its left.
  const struct {
    const char* name;
    CameraSetup camera;
    Vector3f center;
    float half;
    bool outside;
  } cases[] = {
      {"in front", {{0, 0, -10}, {0, 0, 0}}, {0, 0, 0}, 1, false},
      {"behind", {{0, 0, -10}, {0, 0, 0}}, {0, 0, -20}, 1, true},
      {"between eye and near plane", {{0, 0, -10}, {0, 0, 0}}, {0, 0, -9.7f}, 0.2f, true},
      {"beside, left", {{0, 0, -10}, {0, 0, 0}}, {-30, 0, 0}, 1, true},
      {"beside, right", {{0, 0, -10}, {0, 0, 0}}, {30, 0, 0}, 1, true},
      {"above", {{0, 0, -10}, {0, 0, 0}}, {0, 20, 0}, 1, true},
      {"below", {{0, 0, -10}, {0, 0, 0}}, {0, -20, 0}, 1, true},
      {"beyond the far plane", {{0, 0, -10}, {0, 0, 0}}, {0, 0, 200}, 1, true},
      {"straddles the left edge", {{0, 0, -10}, {0, 0, 0}}, {-6.2f, 0, 0}, 2, false},
      {"straddles the far plane", {{0, 0, -10}, {0, 0, 0}}, {0, 0, 90}, 2, false},
      {"encloses the camera", {{0, 0, -10}, {0, 0, 0}}, {0, 0, -10}, 50, false},
      {"camera along +x sees +x", {{0, 5, 0}, {10, 5, 0}}, {20, 5, 0}, 1, false},
      {"camera along +x, box on -x", {{0, 5, 0}, {10, 5, 0}}, {-20, 5, 0}, 1, true},
      {"camera along +x, box on +z is left", {{0, 5, 0}, {10, 5, 0}}, {10, 5, 30}, 1, true},
      {"looking down at the ground", {{0, 50, -1}, {0, 0, 0}}, {3, 0, 3}, 1, false},
      {"looking down, box above the eye", {{0, 50, -1}, {0, 0, 0}}, {0, 60, 0}, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cube around the camera has corners on both sides of each side plane, so no single plane
    // rejects it.
    EXPECT_EQ(c.outside, CubeOutside(FrustumFor(c.camera), c.center, c.half));
  }
}

TEST(ViewFrustum, EightCornerFormMatchesTheArrayForm) {
  const TViewFrustum frustum = FrustumFor({{0, 0, -10}, {0, 0, 0}});
  Vector3f c[8];
  // The same moved and unmoved cubes as in the other tests must give the same answers through the
  // eight-argument form.
  TransformedBoxCorners({-1, -1, -1}, {1, 1, 1}, Translation(0, 0, -20), c);
  EXPECT_TRUE(BoxOutsideFrustum(frustum, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]));
  TransformedBoxCorners({-1, -1, -1}, {1, 1, 1}, IdentityMatrix, c);
  EXPECT_FALSE(BoxOutsideFrustum(frustum, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]));
}

// Two views in one process: each frustum judges by its own view only.
TEST(ViewFrustum, TwoFrustumsJudgeEachByItsOwnView) {
  // Two frustums look in opposite directions. Each must keep the cube ahead of its own eye and
  // drop the one behind it, whatever the other frustum holds.
  const TViewFrustum towardsPlusZ = FrustumFor({{0, 0, -10}, {0, 0, 0}});
  const TViewFrustum towardsMinusZ = FrustumFor({{0, 0, 10}, {0, 0, 0}});
  EXPECT_FALSE(CubeOutside(towardsPlusZ, {0, 0, 5}, 1));
  EXPECT_TRUE(CubeOutside(towardsPlusZ, {0, 0, -20}, 1));
  EXPECT_TRUE(CubeOutside(towardsMinusZ, {0, 0, 20}, 1));
  EXPECT_FALSE(CubeOutside(towardsMinusZ, {0, 0, -5}, 1));
}

// ---------------------------------------------------------------------------------------
// Colour grids

void ExpectColorNear(const ColorValue4f& expected, const ColorValue4f& actual, float tolerance = 1e-5f) {
  EXPECT_NEAR(expected.r, actual.r, tolerance);
  EXPECT_NEAR(expected.g, actual.g, tolerance);
  EXPECT_NEAR(expected.b, actual.b, tolerance);
  EXPECT_NEAR(expected.a, actual.a, tolerance);
}

// Row 0 (v = 0): red, green; row 1: blue, white with alpha 0.
const uint32_t kGrid2[4] = {0xFFFF0000u, 0xFF00FF00u, 0x800000FFu, 0x00FFFFFFu};

TEST(SampleColorGrid, CornersAndWrapping) {
  const struct {
    const char* name;
    Vector2f uv;
    ColorValue4f expected;
  } cases[] = {
      {"origin", {0, 0}, {1, 0, 0, 255}},
      {"u = 1 wraps to 0", {1.0f, 0}, {1, 0, 0, 255}},
      {"u = 0.5 reaches the last column", {0.5f, 0}, {0, 1, 0, 255}},
      {"beyond the last column stays there", {0.9f, 0}, {0, 1, 0, 255}},
      {"v = 0.5 reaches the last row", {0, 0.5f}, {0, 0, 1, 255}},
      {"u = -1 is 1 and clamps to the last column", {-1.0f, 0}, {0, 1, 0, 255}},
      {"negative u wraps", {-0.75f, 0}, {0.5f, 0.5f, 0, 255}},
      {"middle of the cell", {0.25f, 0.25f}, {0.5f, 0.5f, 0.5f, 255}},
  };
  // The sample index is u times the grid size, after u is wrapped the way Frac wraps (1 goes to 0,
  // but -1 to 1) and held at the last cell. With size 2, u = 0.5 reaches column 1, u = 0.9 stays
  // there, and u = -0.75 wraps to 0.25, halfway between the first two columns. Without alpha
  // mixing, alpha reads 255.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectColorNear(c.expected, SampleColorGrid(kGrid2, 2, c.uv, false));
  }
}

TEST(SampleColorGrid, AlphaIsMixedOnlyWhenAsked) {
  // Mixed alpha is on the 0..1 scale, so the blue texel gives 0x80 / 255, while unmixed alpha
  // stays at 255.
  const float a = 0x80 / 255.0f;
  ExpectColorNear({1, 0, 0, 1}, SampleColorGrid(kGrid2, 2, {0, 0}, true));
  ExpectColorNear({0, 0, 1, a}, SampleColorGrid(kGrid2, 2, {0, 0.5f}, true));
  // The middle of a cell blends its four texels equally.
  EXPECT_NEAR((1 + 1 + a + 0) / 4, SampleColorGrid(kGrid2, 2, {0.25f, 0.25f}, true).a, 1e-5f);
  EXPECT_EQ(255.0f, SampleColorGrid(kGrid2, 2, {0.25f, 0.25f}, false).a);
}

TEST(SampleColorGrid, ContinuousAcrossTheLastCell) {
  // 3 x 3 grey ramp along u: 0, 128, 255 in every row.
  uint32_t grid[9];
  for (int row = 0; row < 3; ++row) {
    grid[row * 3 + 0] = 0xFF000000u;
    grid[row * 3 + 1] = 0xFF808080u;
    grid[row * 3 + 2] = 0xFFFFFFFFu;
  }
  const float mid = 0x80 / 255.0f;
  // u = 1/6 gives t = 0.5, halfway from black to the middle grey.
  EXPECT_NEAR(mid / 2, SampleColorGrid(grid, 3, {1.0f / 6, 0}, false).r, 1e-5f);
  // t crosses 1 (cell 0 -> cell 1) and reaches 2 = size - 1 (weight 1 of the last cell).
  EXPECT_NEAR(mid, SampleColorGrid(grid, 3, {1.0f / 3 - 1e-6f, 0}, false).r, 1e-4f);
  EXPECT_NEAR(mid, SampleColorGrid(grid, 3, {1.0f / 3 + 1e-6f, 0}, false).r, 1e-4f);
  EXPECT_NEAR(1.0f, SampleColorGrid(grid, 3, {2.0f / 3 - 1e-6f, 0}, false).r, 1e-4f);
  EXPECT_NEAR(1.0f, SampleColorGrid(grid, 3, {2.0f / 3, 0}, false).r, 1e-5f);
  EXPECT_NEAR(1.0f, SampleColorGrid(grid, 3, {0.99f, 0}, false).r, 1e-5f);
}

TEST(SampleColorGrid, DegenerateGridsAndCoordinates) {
  // A one-texel grid returns that texel at any coordinate.
  const uint32_t one = 0x40102030u;
  ExpectColorNear({0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 255},
                  SampleColorGrid(&one, 1, {0.3f, 0.7f}, false));
  EXPECT_NEAR(0x40 / 255.0f, SampleColorGrid(&one, 1, {0.3f, 0.7f}, true).a, 1e-6f);
  // A null grid or a size of 0 gives all zeros, mixed alpha included.
  ExpectColorNear({0, 0, 0, 0}, SampleColorGrid(nullptr, 4, {0, 0}, true));
  ExpectColorNear({0, 0, 0, 0}, SampleColorGrid(kGrid2, 0, {0, 0}, true));
  // Non-finite coordinates fall back to the first texel.
  ExpectColorNear({1, 0, 0, 255}, SampleColorGrid(kGrid2, 2, {kNaN, kInfinity}, false));
}

}  // namespace

}  // namespace zarv::engine
