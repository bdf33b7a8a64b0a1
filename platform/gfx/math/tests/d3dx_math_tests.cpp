/*
 * Checks the D3DX-style math functions against hand-worked numbers and against each other: axis,
 * yaw-pitch-roll and quaternion rotations, matrix products, view and projection matrices,
 * inverses, planes, vectors, bounding boxes, ray-triangle hits and error-code names. The helpers
 * compare vectors and matrices one element at a time within a tolerance, build matrices from
 * sixteen row-major values, and wrap D3DXVec3TransformCoord so that it returns its result. Many
 * tests cross-check one function against a composition of others, so a change to one function's
 * convention, such as handedness or multiplication order, fails several tests at once.
 */
#include "platform/gfx/math/d3dx_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/gfx/math/d3d_result.h"

namespace zarv::platform {

namespace {

// Default tolerance for the comparisons; tests whose results pass through several products or
// wide-ranged projections use 1e-4, and tests that demand bit-identical results pass 0.
constexpr float kTolerance = 1e-5f;
constexpr float kHalfPi = D3DX_PI / 2.0f;

// One EXPECT_NEAR per component, so a failure reports every component that is off rather than
// stopping at the first.
void ExpectVectorNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, float tolerance = kTolerance) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

void ExpectMatrixNear(const D3DXMATRIX& expected, const D3DXMATRIX& actual, float tolerance = kTolerance) {
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      // The failure label is 1-based to match the member names, so row 1, column 2 prints as
      // "m12".
      EXPECT_NEAR(expected.At(row, col), actual.At(row, col), tolerance) << "m" << row + 1 << col + 1;
    }
  }
}

D3DXMATRIX MatrixFromRows(std::initializer_list<float> values) {
  D3DXMATRIX m;
  int i = 0;
  // Relies on m11..m44 being sixteen contiguous floats in row-major order; callers pass exactly
  // sixteen values, row by row.
  for (float value : values) (&m.m11)[i++] = value;
  return m;
}

D3DXVECTOR3 TransformCoord(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &v, &m);
  return out;
}

// A rotation, a non-uniform scale and a translation: a typical world transform.
D3DXMATRIX SampleWorldMatrix() {
  D3DXMATRIX scale, rotation, translation, world;
  D3DXMatrixScaling(&scale, 2.0f, 0.5f, 3.0f);
  D3DXMatrixRotationYawPitchRoll(&rotation, 0.3f, -0.7f, 1.1f);
  D3DXMatrixTranslation(&translation, 10.0f, -4.0f, 7.5f);
  // With row vectors the first factor is applied first (see FirstFactorIsAppliedFirst), so a point
  // is scaled, then rotated, then translated; the scale's determinant 2 x 0.5 x 3 = 3 is what the
  // inverse test expects.
  D3DXMatrixMultiply(&world, &scale, &rotation);
  D3DXMatrixMultiply(&world, &world, &translation);
  return world;
}

struct AxisRotationCase {
  const char* name;
  // Points at one of the per-axis rotation functions, all of which share this signature.
  D3DXMATRIX* (*rotate)(D3DXMATRIX*, float);
  D3DXVECTOR3 input;
  D3DXVECTOR3 expected;  // input rotated by +90 degrees
};

// Left-handed: a +90 degree turn about X takes +y to +z, whereas a right-handed convention would
// give -z.
TEST(D3DXMatrixRotation, QuarterTurnsFollowTheLeftHandedRule) {
  const AxisRotationCase cases[] = {
      {"X turns y into z", D3DXMatrixRotationX, {0, 1, 0}, {0, 0, 1}},
      {"X turns z into -y", D3DXMatrixRotationX, {0, 0, 1}, {0, -1, 0}},
      {"Y turns x into -z", D3DXMatrixRotationY, {1, 0, 0}, {0, 0, -1}},
      {"Y turns z into x", D3DXMatrixRotationY, {0, 0, 1}, {1, 0, 0}},
      {"Z turns x into y", D3DXMatrixRotationZ, {1, 0, 0}, {0, 1, 0}},
      {"Z turns y into -x", D3DXMatrixRotationZ, {0, 1, 0}, {-1, 0, 0}},
  };
  for (const AxisRotationCase& c : cases) {
    // Labels any failure inside this iteration with the case name.
    SCOPED_TRACE(c.name);
    D3DXMATRIX m;
    c.rotate(&m, kHalfPi);
    ExpectVectorNear(c.expected, TransformCoord(c.input, m));
  }
}

TEST(D3DXMatrixRotation, RotationYHasThePublishedLayout) {
  const float angle = 0.6f;
  D3DXMATRIX m;
  D3DXMatrixRotationY(&m, angle);
  const float c = std::cos(angle), s = std::sin(angle);
  // With row vectors, row 1 is the image of x: (c, 0, -s), so for 0.6 radians x goes to about
  // (0.825, 0, -0.565).
  ExpectMatrixNear(MatrixFromRows({c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}), m);
}

TEST(D3DXMatrixRotation, AxisRotationMatchesTheAxisFunctions) {
  const float angle = 1.234f;
  // The axes have lengths 3, 2 and 0.5, so RotationAxis must normalize its axis to match the
  // unit-axis functions.
  const D3DXVECTOR3 axes[] = {{3, 0, 0}, {0, 2, 0}, {0, 0, 0.5f}};
  // An array of three function pointers, each taking a float and returning a matrix, initialized
  // from captureless lambdas.
  D3DXMATRIX(*expected[3])
  (float) = {
      [](float a) {
        D3DXMATRIX m;
        D3DXMatrixRotationX(&m, a);
        return m;
      },
      [](float a) {
        D3DXMATRIX m;
        D3DXMatrixRotationY(&m, a);
        return m;
      },
      [](float a) {
        D3DXMATRIX m;
        D3DXMatrixRotationZ(&m, a);
        return m;
      },
  };
  for (int i = 0; i < 3; ++i) {
    D3DXMATRIX m;
    D3DXMatrixRotationAxis(&m, &axes[i], angle);
    ExpectMatrixNear(expected[i](angle), m);
  }
}

TEST(D3DXMatrixRotation, YawPitchRollAppliesRollThenPitchThenYaw) {
  D3DXMATRIX roll, pitch, yaw, expected, actual;
  D3DXMatrixRotationZ(&roll, 0.4f);
  D3DXMatrixRotationX(&pitch, -1.2f);
  D3DXMatrixRotationY(&yaw, 2.5f);
  // Roll about Z first, then pitch about X, then yaw about Y, even though the function takes its
  // angles as yaw, pitch, roll.
  D3DXMatrixMultiply(&expected, &roll, &pitch);
  D3DXMatrixMultiply(&expected, &expected, &yaw);
  D3DXMatrixRotationYawPitchRoll(&actual, 2.5f, -1.2f, 0.4f);
  ExpectMatrixNear(expected, actual);
}

TEST(D3DXMatrixMultiply, FirstFactorIsAppliedFirst) {
  D3DXMATRIX translation, rotation, product;
  D3DXMatrixTranslation(&translation, 5, 0, 0);
  D3DXMatrixRotationY(&rotation, kHalfPi);
  // Translation first: the origin moves to (5, 0, 0), and the quarter turn about Y takes x onto
  // -z.
  D3DXMatrixMultiply(&product, &translation, &rotation);
  // Moved to (5, 0, 0) first, then turned about y onto -z.
  ExpectVectorNear({0, 0, -5}, TransformCoord({0, 0, 0}, product));
  // Rotation first leaves the origin in place, so only the translation shows.
  D3DXMatrixMultiply(&product, &rotation, &translation);
  ExpectVectorNear({5, 0, 0}, TransformCoord({0, 0, 0}, product));
}

TEST(D3DXMatrixMultiply, OutputMayBeAnInput) {
  const D3DXMATRIX world = SampleWorldMatrix();
  D3DXMATRIX rotation, expected;
  D3DXMatrixRotationX(&rotation, 0.9f);
  D3DXMatrixMultiply(&expected, &world, &rotation);
  D3DXMATRIX inPlace = world;
  // The output aliases the first input; tolerance 0 requires the result to match the
  // separate-output product exactly, so Multiply must not overwrite an element it still needs to
  // read.
  D3DXMatrixMultiply(&inPlace, &inPlace, &rotation);
  ExpectMatrixNear(expected, inPlace, 0.0f);
  D3DXMatrixMultiply(&expected, &rotation, &world);
  inPlace = world;
  // Same requirement when the output aliases the second input.
  D3DXMatrixMultiply(&inPlace, &rotation, &inPlace);
  ExpectMatrixNear(expected, inPlace, 0.0f);
}

TEST(D3DXVec3Transform, CoordDividesByWAndNormalIgnoresTranslation) {
  // With diagonal 2 and a bottom row of (1, 2, 3, 2), the point (1, 1, 1) goes to (3, 4, 5) with w
  // = 2, which divides to (1.5, 2, 2.5).
  D3DXMATRIX m = MatrixFromRows({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 2});
  ExpectVectorNear({1.5f, 2.0f, 2.5f}, TransformCoord({1, 1, 1}, m));
  D3DXVECTOR3 normal;
  const D3DXVECTOR3 v{1, 1, 1};
  // The normal transform uses only the upper 3x3, so (1, 1, 1) becomes (2, 2, 2) with neither
  // translation nor a w divide.
  D3DXVec3TransformNormal(&normal, &v, &m);
  ExpectVectorNear({2, 2, 2}, normal);
  D3DXVECTOR4 full;
  // The 4D result keeps w undivided: x = 2 + 1 = 3 and w = 2.
  D3DXVec3Transform(&full, &v, &m);
  EXPECT_FLOAT_EQ(3.0f, full.x);
  EXPECT_FLOAT_EQ(2.0f, full.w);
}

TEST(D3DXMatrixLookAtLH, CameraOnNegativeZLookingAtOrigin) {
  const D3DXVECTOR3 eye{0, 0, -5}, at{0, 0, 0}, up{0, 1, 0};
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  // Looking straight down +z needs no rotation; only the translation row (0, 0, 5) is there to
  // bring the eye to the origin.
  ExpectMatrixNear(MatrixFromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1}), view);
}

TEST(D3DXMatrixLookAtLH, MapsEyeToOriginAndTargetOntoPositiveZ) {
  const D3DXVECTOR3 eye{3, 4, -2}, at{-1, 0, 6}, up{0, 1, 0};
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  ExpectVectorNear({0, 0, 0}, TransformCoord(eye, view));
  D3DXVECTOR3 toTarget;
  D3DXVec3Subtract(&toTarget, &at, &eye);
  // at - eye is (-4, -4, 8) with length sqrt(96), about 9.80; the looser tolerance absorbs the
  // rounding in the view matrix.
  ExpectVectorNear({0, 0, D3DXVec3Length(&toTarget)}, TransformCoord(at, view), 1e-4f);
  // A point right of the camera (seen from the eye, up is +y) lands on +x.
  D3DXVECTOR3 right;
  // In this left-handed setup, up x forward gives the camera's right: (0, 1, 0) x (-4, -4, 8) =
  // (8, 0, 4).
  D3DXVec3Cross(&right, &up, &toTarget);
  D3DXVECTOR3 rightPoint;
  D3DXVec3Add(&rightPoint, &eye, &right);
  EXPECT_GT(TransformCoord(rightPoint, view).x, 0.0f);
}

TEST(D3DXMatrixPerspectiveFovLH, PublishedLayoutAndZeroToOneDepth) {
  D3DXMATRIX projection;
  const float zn = 1.0f, zf = 100.0f;
  D3DXMatrixPerspectiveFovLH(&projection, kHalfPi, 2.0f, zn, zf);
  const float q = zf / (zf - zn);
  // For a 90 degree field of view, yScale = cot(45 degrees) = 1 and xScale = yScale / aspect =
  // 0.5; with q = 100 / 99, depth maps as (z q - zn q) / z.
  ExpectMatrixNear(MatrixFromRows({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, 1, 0, 0, -zn * q, 0}), projection);
  EXPECT_NEAR(0.0f, TransformCoord({0, 0, zn}, projection).z, kTolerance);
  // At z = zf, (zf - zn) q / zf = 1, so depth spans 0 to 1 rather than -1 to 1.
  EXPECT_NEAR(1.0f, TransformCoord({0, 0, zf}, projection).z, kTolerance);
  // The top edge of a 90 degree view at distance 10 is y = 10.
  EXPECT_NEAR(1.0f, TransformCoord({0, 10, 10}, projection).y, kTolerance);
}

TEST(D3DXMatrixOrtho, MapsTheBoxOntoClipSpace) {
  D3DXMATRIX ortho;
  D3DXMatrixOrthoLH(&ortho, 20, 10, 1, 11);
  // OrthoLH divides x by w / 2 = 10 and y by h / 2 = 5, and maps z from [1, 11] onto [0, 1].
  ExpectVectorNear({1, 1, 0}, TransformCoord({10, 5, 1}, ortho));
  ExpectVectorNear({-1, -1, 1}, TransformCoord({-10, -5, 11}, ortho));
  D3DXMatrixOrthoOffCenterLH(&ortho, 2, 6, -1, 3, 0, 10);
  // The off-center variant maps the box corners (2, -1, 0) and (6, 3, 10) onto opposite corners of
  // clip space.
  ExpectVectorNear({-1, -1, 0}, TransformCoord({2, -1, 0}, ortho));
  ExpectVectorNear({1, 1, 1}, TransformCoord({6, 3, 10}, ortho));
}

TEST(D3DXMatrixInverse, RoundTripGivesIdentity) {
  const D3DXMATRIX world = SampleWorldMatrix();
  D3DXMATRIX inverse, product, identity;
  float determinant = 0;
  // On success the function returns its output pointer; ASSERT stops the test before the inverse
  // can be used after a failure.
  ASSERT_EQ(&inverse, D3DXMatrixInverse(&inverse, &determinant, &world));
  // The rotation contributes a factor of magnitude 1, so only the scale's 3 remains; fabs keeps
  // the check independent of sign.
  EXPECT_NEAR(3.0f, std::fabs(determinant), 1e-4f);  // 2 x 0.5 x 3 for a rotation
  D3DXMatrixIdentity(&identity);
  D3DXMatrixMultiply(&product, &world, &inverse);
  ExpectMatrixNear(identity, product, 1e-5f);
  D3DXMatrixMultiply(&product, &inverse, &world);
  ExpectMatrixNear(identity, product, 1e-5f);
  const D3DXVECTOR3 point{1.5f, -2.0f, 4.0f};
  // A transformed point must return to where it started, not just the matrix product to identity.
  ExpectVectorNear(point, TransformCoord(TransformCoord(point, world), inverse), 1e-4f);
}

TEST(D3DXMatrixInverse, InvertsAProjection) {
  D3DXMATRIX projection, inverse, product, identity;
  // The determinant pointer may be null; this matrix has m34 = 1 and m44 = 0, so it is not affine,
  // and the near and far values of 0.01 and 1000 spread its entries widely.
  D3DXMatrixPerspectiveFovLH(&projection, 0.5f, 1.3f, 0.01f, 1000.0f);
  ASSERT_NE(nullptr, D3DXMatrixInverse(&inverse, nullptr, &projection));
  D3DXMatrixMultiply(&product, &projection, &inverse);
  D3DXMatrixIdentity(&identity);
  ExpectMatrixNear(identity, product, 1e-4f);
}

TEST(D3DXMatrixInverse, SingularMatrixGivesNullAndLeavesOutputAlone) {
  D3DXMATRIX flat;
  D3DXMatrixScaling(&flat, 1, 0, 1);
  // Row 2 is twice row 1, so the rank is two even though no row or column is zero.
  const D3DXMATRIX rankTwo = MatrixFromRows({1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  const D3DXMATRIX zero;
  for (const D3DXMATRIX& singular : {flat, rankTwo, zero}) {
    // The output starts as a distinct matrix, so tolerance 0 afterwards shows that a failed
    // inverse writes nothing.
    D3DXMATRIX out = SampleWorldMatrix();
    const D3DXMATRIX before = out;
    EXPECT_EQ(nullptr, D3DXMatrixInverse(&out, nullptr, &singular));
    ExpectMatrixNear(before, out, 0.0f);
  }
}

TEST(D3DXMatrix, TransposeDeterminantAndIdentity) {
  const D3DXMATRIX m = MatrixFromRows({1, 2, 3, 4, 5, 6, 7, 8, 2, 6, 4, 8, 3, 1, 1, 2});
  D3DXMATRIX t;
  D3DXMatrixTranspose(&t, &m);
  EXPECT_EQ(m.m12, t.m21);
  EXPECT_EQ(m.m43, t.m34);
  // Worked out by elimination on the first column, the determinant of this matrix is 72.
  EXPECT_NEAR(72.0f, D3DXMatrixDeterminant(&m), 1e-3f);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  EXPECT_TRUE(D3DXMatrixIsIdentity(&identity));
  // Even 1e-7 off the identity must fail, so the identity check uses no tolerance that large.
  identity.m42 = 1e-7f;
  EXPECT_FALSE(D3DXMatrixIsIdentity(&identity));
}

TEST(D3DXQuaternion, AxisQuaternionGivesTheAxisRotationMatrix) {
  // Covers zero, a negative angle and one past pi / 2.
  const float angles[] = {0.0f, 0.3f, kHalfPi, 2.8f, -1.0f};
  for (float angle : angles) {
    const D3DXVECTOR3 yAxis{0, 1, 0};
    D3DXQUATERNION q;
    D3DXQuaternionRotationAxis(&q, &yAxis, angle);
    EXPECT_NEAR(std::cos(angle / 2), q.w, kTolerance);
    D3DXMATRIX fromQuaternion, expected;
    D3DXMatrixRotationQuaternion(&fromQuaternion, &q);
    D3DXMatrixRotationY(&expected, angle);
    ExpectMatrixNear(expected, fromQuaternion);
  }
  // Axis length 3: both functions must normalize it and still agree.
  const D3DXVECTOR3 axis{1, 2, -2};
  D3DXQUATERNION q;
  D3DXQuaternionRotationAxis(&q, &axis, 0.8f);
  D3DXMATRIX fromQuaternion, expected;
  D3DXMatrixRotationQuaternion(&fromQuaternion, &q);
  D3DXMatrixRotationAxis(&expected, &axis, 0.8f);
  ExpectMatrixNear(expected, fromQuaternion);
}

TEST(D3DXQuaternion, KnownQuaternionMatrix) {
  // 90 degrees about x: (sin 45, 0, 0, cos 45).
  const float h = std::sqrt(0.5f);
  // Components are given in x, y, z, w order.
  const D3DXQUATERNION q{h, 0, 0, h};
  D3DXMATRIX m;
  D3DXMatrixRotationQuaternion(&m, &q);
  // Rows (1, 0, 0), (0, 0, 1), (0, -1, 0): y goes to z, as in the per-axis X quarter-turn case.
  ExpectMatrixNear(MatrixFromRows({1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}), m);
}

TEST(D3DXQuaternion, YawPitchRollMatchesTheMatrix) {
  D3DXQUATERNION q;
  D3DXQuaternionRotationYawPitchRoll(&q, 0.7f, -0.4f, 2.0f);
  D3DXMATRIX fromQuaternion, expected;
  D3DXMatrixRotationQuaternion(&fromQuaternion, &q);
  D3DXMatrixRotationYawPitchRoll(&expected, 0.7f, -0.4f, 2.0f);
  ExpectMatrixNear(expected, fromQuaternion);
}

TEST(D3DXQuaternion, MultiplyComposesLikeTheMatrixProduct) {
  D3DXQUATERNION a, b, product;
  const D3DXVECTOR3 axisA{1, 0, 0}, axisB{0, 1, 1};
  D3DXQuaternionRotationAxis(&a, &axisA, 0.9f);
  D3DXQuaternionRotationAxis(&b, &axisB, -1.3f);
  // The product a * b must match ma * mb, meaning rotation a is applied first, the same order as
  // the matrix product.
  D3DXQuaternionMultiply(&product, &a, &b);
  D3DXMATRIX ma, mb, expected, actual;
  D3DXMatrixRotationQuaternion(&ma, &a);
  D3DXMatrixRotationQuaternion(&mb, &b);
  D3DXMatrixMultiply(&expected, &ma, &mb);
  D3DXMatrixRotationQuaternion(&actual, &product);
  ExpectMatrixNear(expected, actual);
}

TEST(D3DXQuaternion, SlerpHalfwayAndNormalize) {
  D3DXQUATERNION identity, quarter, half, expected;
  D3DXQuaternionIdentity(&identity);
  const D3DXVECTOR3 yAxis{0, 1, 0};
  D3DXQuaternionRotationAxis(&quarter, &yAxis, kHalfPi);
  // Halfway from identity to 90 degrees about Y is 45 degrees about Y.
  D3DXQuaternionSlerp(&half, &identity, &quarter, 0.5f);
  D3DXQuaternionRotationAxis(&expected, &yAxis, kHalfPi / 2);
  EXPECT_NEAR(expected.y, half.y, kTolerance);
  EXPECT_NEAR(expected.w, half.w, kTolerance);
  // The negated quaternion is the same rotation: slerp takes the short way.
  const D3DXQUATERNION negated{-quarter.x, -quarter.y, -quarter.z, -quarter.w};
  D3DXQuaternionSlerp(&half, &identity, &negated, 0.5f);
  EXPECT_NEAR(expected.y, half.y, kTolerance);
  EXPECT_NEAR(expected.w, half.w, kTolerance);

  const D3DXQUATERNION unnormalized{0, 3, 0, 4};
  D3DXQUATERNION unit;
  // Length sqrt(9 + 16) = 5, so (0, 3, 0, 4) becomes (0, 0.6, 0, 0.8).
  D3DXQuaternionNormalize(&unit, &unnormalized);
  EXPECT_FLOAT_EQ(0.6f, unit.y);
  EXPECT_FLOAT_EQ(0.8f, unit.w);
}

TEST(D3DXPlane, NormalizeDividesAllFourByTheNormalLength) {
  const D3DXPLANE plane{0, 3, 4, 10};
  D3DXPLANE unit;
  // The normal (0, 3, 4) has length 5, so d becomes 10 / 5 = 2 along with the normal.
  D3DXPlaneNormalize(&unit, &plane);
  EXPECT_FLOAT_EQ(0.0f, unit.a);
  EXPECT_FLOAT_EQ(0.6f, unit.b);
  EXPECT_FLOAT_EQ(0.8f, unit.c);
  EXPECT_FLOAT_EQ(2.0f, unit.d);
  const D3DXVECTOR3 point{0, 1, 2}, normal{0, 0, 2};
  D3DXPLANE fromPoint;
  // The normal is used unnormalized: d = -(point . normal) = -(2 x 2) = -4.
  D3DXPlaneFromPointNormal(&fromPoint, &point, &normal);
  EXPECT_FLOAT_EQ(-4.0f, fromPoint.d);
  const D3DXVECTOR3 above{7, 7, 5};
  // 2 x 5 - 4 = 6: the signed distance is scaled by the normal's length of 2.
  EXPECT_FLOAT_EQ(6.0f, D3DXPlaneDotCoord(&fromPoint, &above));
}

TEST(D3DXVec3, NormalizeCrossAndZeroVector) {
  const D3DXVECTOR3 v{3, 0, 4}, zero;
  D3DXVECTOR3 out;
  ExpectVectorNear({0.6f, 0, 0.8f}, *D3DXVec3Normalize(&out, &v));
  // A zero vector normalizes to zero instead of NaN, and the function still returns its output
  // pointer.
  ExpectVectorNear({0, 0, 0}, *D3DXVec3Normalize(&out, &zero));
  const D3DXVECTOR3 x{1, 0, 0}, y{0, 1, 0};
  ExpectVectorNear({0, 0, 1}, *D3DXVec3Cross(&out, &x, &y));
}

struct Vertex40 {
  D3DXVECTOR3 Position;
  D3DXVECTOR3 Normal;
  float U0, V0, U1, V1;
};
// Ten floats; positions first, so a stride of 40 from the first position reads only positions.
static_assert(sizeof(Vertex40) == 40);

TEST(D3DXComputeBoundingBox, ReadsPositionsAtTheStride) {
  // The normals hold values far outside the positions, so reading them by mistake would widen the
  // box.
  const Vertex40 vertices[] = {
      {{1, 2, 3}, {100, 100, 100}, 0, 0, 0, 0},
      {{-4, 5, 0}, {-100, -100, -100}, 0, 0, 0, 0},
      {{2, -1, 9}, {0, 0, 0}, 0, 0, 0, 0},
  };
  D3DXVECTOR3 low, high;
  EXPECT_EQ(D3D_OK, D3DXComputeBoundingBox(&vertices[0].Position, 3, sizeof(Vertex40), &low, &high));
  ExpectVectorNear({-4, -1, 0}, low, 0.0f);
  ExpectVectorNear({2, 5, 9}, high, 0.0f);
  // A count of zero and a null vertex pointer are both rejected with D3DERR_INVALIDCALL.
  EXPECT_EQ(D3DERR_INVALIDCALL, D3DXComputeBoundingBox(&vertices[0].Position, 0, 40, &low, &high));
  EXPECT_EQ(D3DERR_INVALIDCALL, D3DXComputeBoundingBox(nullptr, 3, 40, &low, &high));
}

struct IntersectCase {
  const char* name;
  D3DXVECTOR3 origin;
  D3DXVECTOR3 direction;
  bool hit;
  float u, v, distance;
};

TEST(D3DXIntersectTri, HitsAndMisses) {
  // In this triangle, u weights p1 and v weights p2, so u and v equal the x and y of the hit
  // point.
  const D3DXVECTOR3 p0{0, 0, 0}, p1{1, 0, 0}, p2{0, 1, 0};
  // Distance counts direction lengths: the origin at z = -2 with direction (0, 0, 4) hits at 0.5;
  // a hit on a corner counts; back faces are not culled.
  const IntersectCase cases[] = {
      {"front hit", {0.25f, 0.5f, -2}, {0, 0, 1}, true, 0.25f, 0.5f, 2},
      {"back face counts", {0.25f, 0.5f, 2}, {0, 0, -1}, true, 0.25f, 0.5f, 2},
      {"distance in direction lengths", {0.25f, 0.5f, -2}, {0, 0, 4}, true, 0.25f, 0.5f, 0.5f},
      {"oblique", {0, 0, -1}, {0.5f, 0.25f, 1}, true, 0.5f, 0.25f, 1},
      {"corner", {1, 0, -1}, {0, 0, 1}, true, 1, 0, 1},
      {"outside the hypotenuse", {0.6f, 0.6f, -1}, {0, 0, 1}, false, 0, 0, 0},
      {"outside an edge", {-0.1f, 0.5f, -1}, {0, 0, 1}, false, 0, 0, 0},
      {"triangle behind the ray", {0.25f, 0.25f, 2}, {0, 0, 1}, false, 0, 0, 0},
      {"parallel to the plane", {0.25f, 0.25f, 1}, {1, 0, 0}, false, 0, 0, 0},
  };
  for (const IntersectCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Sentinel values expose any write to the outputs on a miss.
    float u = -7, v = -7, distance = -7;
    EXPECT_EQ(c.hit, D3DXIntersectTri(&p0, &p1, &p2, &c.origin, &c.direction, &u, &v, &distance));
    if (c.hit) {
      EXPECT_NEAR(c.u, u, kTolerance);
      EXPECT_NEAR(c.v, v, kTolerance);
      EXPECT_NEAR(c.distance, distance, kTolerance);
    } else {
      EXPECT_EQ(-7, u);
      EXPECT_EQ(-7, distance);
    }
  }
}

TEST(D3DXIntersectTri, OutputsAreOptional) {
  const D3DXVECTOR3 p0{0, 0, 5}, p1{0, 1, 5}, p2{1, 0, 5}, origin{0.1f, 0.1f, 0}, direction{0, 0, 1};
  // Null outputs are accepted; the winding here is the reverse of the other test and still hits.
  EXPECT_TRUE(D3DXIntersectTri(&p0, &p1, &p2, &origin, &direction, nullptr, nullptr, nullptr));
}

TEST(DXGetErrorString9A, NamesEveryCode) {
  const struct {
    HRESULT code;
    const char* name;
  } cases[] = {
      {0, "D3D_OK"},
      {S_FALSE, "S_FALSE"},
      {E_FAIL, "E_FAIL"},
      {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
      {E_INVALIDARG, "E_INVALIDARG"},
      {E_NOTIMPL, "E_NOTIMPL"},
      {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
      {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
      {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
      {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
      {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT"},
      {D3DXERR_INVALIDDATA, "D3DXERR_INVALIDDATA"},
      {D3DXERR_LOADEDMESHASNODATA, "D3DXERR_LOADEDMESHASNODATA"},
      {static_cast<HRESULT>(0x88760001u), "Unknown"},
      {42, "Unknown"},
  };
  // Converts to std::string so the text is compared, not the pointers; any code outside the table,
  // including 42, maps to "Unknown".
  for (const auto& c : cases) EXPECT_EQ(std::string(c.name), DXGetErrorString9A(c.code));
}

}  // namespace

}  // namespace zarv::platform
