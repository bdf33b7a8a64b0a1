// The engine's value types and geometry helpers: points, transforms, headings and
// angles, top-view helpers, map tiles, rays and boxes, view-frustum culling.
#pragma once

#include <random>

#include "engine/foundation/namespaces.h"
#include "platform/gfx/math/d3dx_math.h"

namespace zarv::engine {

using Vector2f = platform::D3DXVECTOR2;
using Vector3f = platform::D3DXVECTOR3;
using Matrix4f = platform::D3DXMATRIX;
using Quaternion4f = platform::D3DXQUATERNION;
using Plane4f = platform::D3DXPLANE;
using ColorValue4f = platform::D3DCOLORVALUE;

// Note the order: both x bounds first.
struct Rect2f {
  float MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
};

struct TilePos2i {
  int32_t x = 0, z = 0;
};

struct OrientedBox {
  Vector3f Axes[3];
  float HalfExtents[3] = {0, 0, 0};
  Vector3f Center;
};

// The float nearest to pi, used for every degree/radian conversion.
constexpr float Pi32 = 3.14159274f;

extern const Matrix4f IdentityMatrix;

// ---------------------------------------------------------------------------------------
// Small vector arithmetic, to keep formulas readable.

inline Vector3f operator+(const Vector3f& a, const Vector3f& b) {
  return Vector3f{a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vector3f operator-(const Vector3f& a, const Vector3f& b) {
  return Vector3f{a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vector3f operator-(const Vector3f& v) {
  return Vector3f{-v.x, -v.y, -v.z};
}
inline Vector3f operator*(const Vector3f& v, float s) {
  return Vector3f{v.x * s, v.y * s, v.z * s};
}
inline Vector3f operator*(float s, const Vector3f& v) {
  return v * s;
}
inline Vector3f& operator+=(Vector3f& a, const Vector3f& b) {
  return a = a + b;
}
inline Vector3f& operator-=(Vector3f& a, const Vector3f& b) {
  return a = a - b;
}

// ---------------------------------------------------------------------------------------
// Conversions and constructors

// Both use the 32-bit pi, so a round trip through files gives back the same floats.
float DegToRad(float deg);
float RadToDeg(float rad);
Vector3f MakeVector3f(float x, float y, float z);

// ---------------------------------------------------------------------------------------
// Transforms (row vectors: v x M)

// v x M with the divide by w.
Vector3f TransformPoint(const Vector3f& v, const Matrix4f& m);
// Rotation and scale only: the translation row is ignored.
Vector3f TransformDirection(const Vector3f& v, const Matrix4f& m);
// For a singular m the identity stands in for its inverse; callers pass regular transforms.
Vector3f InverseTransformPoint(const Vector3f& v, const Matrix4f& m);
Vector3f InverseTransformDirection(const Vector3f& v, const Matrix4f& m);
// x and y of TransformPoint(v, m).
Vector2f ProjectPoint2D(const Vector3f& v, const Matrix4f& m);
// The top-view point (v.x, v.z).
Vector2f GroundPoint2D(const Vector3f& v);
// The 2D affine transform (upper-left 3x3 block) that maps top-view points (x, z) as m maps
// them in 3D.
Matrix4f GroundMatrix2D(const Matrix4f& m);
Vector3f RotateByQuaternion(const Vector3f& v, const Quaternion4f& q);
// The rotation of q with p as translation.
Matrix4f MatrixFromQuaternionPos(const Quaternion4f& q, const Vector3f& p);

// ---------------------------------------------------------------------------------------
// Headings and angles

// Radians from +x towards +z, in -pi ... pi; the y component is ignored.
float HeadingOfVector(const Vector3f& v);
// Heading of m's transformed x axis; a rotation about y by +a gives -a.
float HeadingOfMatrix(const Matrix4f& m);
// Turns v about y by angleDeg, then moves it by p; heading (degrees) turns along and is
// brought into 0 ... 360.
void RotateYAndAdd(Vector3f& v, const Vector3f& p, float& heading, float angleDeg);
// Steps x by (hi - lo) until lo <= x <= hi; values on either end stay, non-finite values
// are returned unchanged, and so is everything when hi <= lo.
float WrapToRange(float x, float hi, float lo);
float WrapAngleRad(float x);
float WrapAngleDeg(float x);

// ---------------------------------------------------------------------------------------
// Component-wise and 2D

Vector3f MaxVector3f(const Vector3f& a, const Vector3f& b);
Vector3f MinVector3f(const Vector3f& a, const Vector3f& b);
Rect2f UnionRect2f(const Rect2f& a, const Rect2f& b);
// Strictly inside: a point on the border is outside.
bool PointInRect2f(const Rect2f& r, const Vector2f& p);

// ---------------------------------------------------------------------------------------
// Map tiles

constexpr int32_t TileSize = 300;

// a - b per component.
TilePos2i TileDelta(const TilePos2i& a, const TilePos2i& b);
// p, given relative to fromTile, re-expressed relative to toTile.
Vector3f ToTileFrame(const Vector3f& p, const TilePos2i& fromTile, const TilePos2i& toTile);

// ---------------------------------------------------------------------------------------
// Rays and boxes

// Intersects the ray with the plane {p : n.p = planeValue}, n = normal normalised. False
// (and hit untouched) for a ray parallel to the plane; otherwise hit is written and the
// result is whether the hit lies ahead of the origin (or allowBehind is set).
bool RayPlaneIntersect(const Vector3f& origin, const Vector3f& direction, const Vector3f& normal,
                       float planeValue, bool allowBehind, Vector3f& hit);
// The box moved and turned by m; its half extents stay (scaling does not resize it).
OrientedBox TransformBox(const OrientedBox& box, const Matrix4f& m);
// Slab test. distance is the entry distance, or the exit distance when the origin lies
// inside the box, in units of the direction's length.
bool RayHitsBox(const Vector3f& origin, const Vector3f& direction, const OrientedBox& box, float& distance);

// ---------------------------------------------------------------------------------------
// Scalar helpers

// The line through (x0, y0) and (x1, y1) at x; the mean of y0 and y1 when x0 = x1.
double LinearInterpolate(double x0, double x1, double y0, double y1, double x);
// a * x + b
double Linear(double a, double b, double x);
// x - trunc(x), plus 1 for negative x (so -1 gives 1, not 0).
double Frac(double x);

// The process-wide random generator (tests seed it to get repeatable draws).
void SeedRandomGenerator(uint32_t seed);
// A uniformly drawn integer 0 <= k < n; 0 when n <= 0.
int32_t RandomInteger(int32_t n);
// The same from a generator of the caller's (a script host's own draws).
int32_t RandomInteger(std::mt19937& generator, int32_t n);
// center + spread * (2k / n - 1) with k = RandomInteger(n); center when n <= 0.
float RandomAround(int32_t n, float center, float spread);

// ---------------------------------------------------------------------------------------
// View-frustum culling

enum FrustumPlane {
  FrustumLeft,
  FrustumRight,
  FrustumTop,
  FrustumBottom,
  FrustumNear,
  FrustumFar,
  FrustumPlaneCount
};

// The six planes of a view, in FrustumPlane order, normalised and facing into the visible
// volume. Each render context keeps the frustum of its current view.
struct TViewFrustum {
  Plane4f Planes[FrustumPlaneCount]{};
};

// Extracts the frustum of view x projection.
TViewFrustum BuildViewFrustum(const Matrix4f& view, const Matrix4f& projection);
// True when the box spanned by the eight corners lies wholly behind one frustum plane.
bool BoxOutsideFrustum(const TViewFrustum& frustum, const Vector3f (&corners)[8]);
bool BoxOutsideFrustum(const TViewFrustum& frustum, const Vector3f& c1, const Vector3f& c2,
                       const Vector3f& c3, const Vector3f& c4, const Vector3f& c5, const Vector3f& c6,
                       const Vector3f& c7, const Vector3f& c8);
// The eight corners of the axis-aligned box boxMin..boxMax, each transformed by world.
void TransformedBoxCorners(const Vector3f& boxMin, const Vector3f& boxMax, const Matrix4f& world,
                           Vector3f (&corners)[8]);

// ---------------------------------------------------------------------------------------
// Colour grids

// Bilinear sample of a size x size grid of packed A8R8G8B8 colours (rows along v). The
// coordinates wrap (Frac). Without withAlpha the result's alpha is 255.0, not 1.0, as it has
// always been. A grid of one colour gives that colour; an empty one gives zero.
ColorValue4f SampleColorGrid(const uint32_t* colors, int32_t size, const Vector2f& uv, bool withAlpha);

}  // namespace zarv::engine
