/*
 * Geometry helpers over the D3DX types: point and direction transforms, heading and angle
 * wrapping, tile-frame shifts, ray tests against planes and oriented boxes, view-frustum
 * extraction and culling, random draws and bilinear sampling of packed colour grids. Matrices
 * follow the D3DX row-vector convention with the translation in m41..m43, which
 * WithoutTranslation, GroundMatrix2D and MatrixFromQuaternionPos rely on. Nearly every transform
 * ends in TransformPoint. The one shared state is the process-wide generator that RandomInteger(n)
 * and RandomAround draw from and SeedRandomGenerator reseeds.
 */
#include "engine/foundation/geometry.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace zarv::engine {

using namespace zarv::platform;

// Constant-initialised, so other files' static objects may copy it safely.
const Matrix4f IdentityMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

namespace {

Matrix4f InverseOrIdentity(const Matrix4f& m) {
  Matrix4f inverse = IdentityMatrix;
  D3DXMatrixInverse(&inverse, nullptr, &m);
  return inverse;
}

Matrix4f WithoutTranslation(Matrix4f m) {
  // Zeroing the translation row makes TransformPoint move a direction without shifting it.
  m.m41 = 0;
  m.m42 = 0;
  m.m43 = 0;
  return m;
}

std::mt19937& RandomGenerator() {
  // Seeded once from the system's entropy on first use; SeedRandomGenerator makes later draws
  // repeatable.
  static std::mt19937 generator{std::random_device{}()};
  return generator;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Conversions and constructors

float DegToRad(float deg) {
  return deg * Pi32 / 180.0f;
}

float RadToDeg(float rad) {
  return rad * 180.0f / Pi32;
}

Vector3f MakeVector3f(float x, float y, float z) {
  return Vector3f{x, y, z};
}

// ---------------------------------------------------------------------------------------
// Transforms

Vector3f TransformPoint(const Vector3f& v, const Matrix4f& m) {
  Vector3f out;
  D3DXVec3TransformCoord(&out, &v, &m);
  return out;
}

Vector3f TransformDirection(const Vector3f& v, const Matrix4f& m) {
  return TransformPoint(v, WithoutTranslation(m));
}

Vector3f InverseTransformPoint(const Vector3f& v, const Matrix4f& m) {
  return TransformPoint(v, InverseOrIdentity(m));
}

Vector3f InverseTransformDirection(const Vector3f& v, const Matrix4f& m) {
  return TransformPoint(v, WithoutTranslation(InverseOrIdentity(m)));
}

Vector2f ProjectPoint2D(const Vector3f& v, const Matrix4f& m) {
  const Vector3f projected = TransformPoint(v, m);
  return Vector2f{projected.x, projected.y};
}

Vector2f GroundPoint2D(const Vector3f& v) {
  return Vector2f{v.x, v.z};
}

Matrix4f GroundMatrix2D(const Matrix4f& m) {
  Matrix4f ground = IdentityMatrix;
  ground.m11 = m.m11;
  ground.m12 = m.m13;
  ground.m21 = m.m31;
  ground.m22 = m.m33;
  ground.m31 = m.m41;
  ground.m32 = m.m43;
  return ground;
}

Vector3f RotateByQuaternion(const Vector3f& v, const Quaternion4f& q) {
  Matrix4f rotation;
  D3DXMatrixRotationQuaternion(&rotation, &q);
  return TransformPoint(v, rotation);
}

Matrix4f MatrixFromQuaternionPos(const Quaternion4f& q, const Vector3f& p) {
  Matrix4f m;
  D3DXMatrixRotationQuaternion(&m, &q);
  m.m41 = p.x;
  m.m42 = p.y;
  m.m43 = p.z;
  return m;
}

// ---------------------------------------------------------------------------------------
// Headings and angles

float HeadingOfVector(const Vector3f& v) {
  // The vertical part is dropped before normalising, so only the ground-plane direction counts.
  const Vector3f flat{v.x, 0.0f, v.z};
  Vector3f w;
  D3DXVec3Normalize(&w, &flat);
  // The clamp keeps acos inside its domain when rounding pushes w.x slightly past ±1. Example: (0,
  // 5, 1) flattens to (0, 0, 1), acos(0) is pi/2, and z >= 0 keeps it positive.
  const float h = std::acos(std::clamp(w.x, -1.0f, 1.0f));
  return w.z >= 0.0f ? h : -h;
}

float HeadingOfMatrix(const Matrix4f& m) {
  // Taking the difference of the transformed origin and unit x cancels the translation, leaving
  // the image of the x axis.
  return HeadingOfVector(TransformPoint(Vector3f{1, 0, 0}, m) - TransformPoint(Vector3f{0, 0, 0}, m));
}

void RotateYAndAdd(Vector3f& v, const Vector3f& p, float& heading, float angleDeg) {
  // This one conversion has always used the full-precision pi; positions built with it
  // are stored in content files, so it stays.
  constexpr double kFullPi = 3.14159265358979;
  Matrix4f rotation;
  D3DXMatrixRotationY(&rotation, static_cast<float>(angleDeg * kFullPi / 180.0));
  v = TransformPoint(v, rotation) + p;
  // Both ends of 0..360 stay as they are; 350 plus 20 gives 370, which steps down to 10.
  heading = WrapToRange(heading + angleDeg, 360.0f, 0.0f);
}

float WrapToRange(float x, float hi, float lo) {
  // Non-finite values and empty or reversed ranges come back unchanged.
  if (!std::isfinite(x) || !(hi > lo)) return x;
  const float range = hi - lo;
  // Far outside, single steps would take ages or, once a step no longer changes x, never
  // end; jump close to the range first and let the steps below settle the ends.
  if (x > hi + 64.0f * range || x < lo - 64.0f * range) {
    // fmod keeps the sign of x - lo, so a far negative x can land below lo and is lifted by the
    // loop. Example with 180 and -180: x = 1e6 gives -180 + fmod(1000180, 360) = -180 + 100 = -80.
    x = lo + std::fmod(x - lo, range);
  }
  // The bounds are inclusive: with 360 and 0, x = 725 steps 725, 365, 5, and x = 360 stays 360.
  while (x > hi || x < lo) {
    const float stepped = x > hi ? x - range : x + range;
    if (stepped == x) break;  // the range is below x's precision
    x = stepped;
  }
  return x;
}

float WrapAngleRad(float x) {
  return WrapToRange(x, Pi32, -Pi32);
}

float WrapAngleDeg(float x) {
  return WrapToRange(x, 180.0f, -180.0f);
}

// ---------------------------------------------------------------------------------------
// Component-wise and 2D

Vector3f MaxVector3f(const Vector3f& a, const Vector3f& b) {
  return Vector3f{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

Vector3f MinVector3f(const Vector3f& a, const Vector3f& b) {
  return Vector3f{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

Rect2f UnionRect2f(const Rect2f& a, const Rect2f& b) {
  return Rect2f{std::min(a.MinX, b.MinX), std::max(a.MaxX, b.MaxX), std::min(a.MinY, b.MinY),
                std::max(a.MaxY, b.MaxY)};
}

bool PointInRect2f(const Rect2f& r, const Vector2f& p) {
  return r.MinX < p.x && p.x < r.MaxX && r.MinY < p.y && p.y < r.MaxY;
}

// ---------------------------------------------------------------------------------------
// Map tiles

TilePos2i TileDelta(const TilePos2i& a, const TilePos2i& b) {
  // The subtraction is done in 64 bits so that tiles at opposite ends of the int32 range do not
  // overflow before narrowing.
  return TilePos2i{static_cast<int32_t>(int64_t{a.x} - b.x), static_cast<int32_t>(int64_t{a.z} - b.z)};
}

Vector3f ToTileFrame(const Vector3f& p, const TilePos2i& fromTile, const TilePos2i& toTile) {
  // The shift is TileSize per tile of difference, computed in 64 bits and added in double before
  // the single rounding to float; a point in tile x = 3 seen from tile x = 2 moves by +TileSize in
  // x.
  const int64_t shiftX = int64_t{TileSize} * (int64_t{fromTile.x} - toTile.x);
  const int64_t shiftZ = int64_t{TileSize} * (int64_t{fromTile.z} - toTile.z);
  return Vector3f{static_cast<float>(p.x + static_cast<double>(shiftX)), p.y,
                  static_cast<float>(p.z + static_cast<double>(shiftZ))};
}

// ---------------------------------------------------------------------------------------
// Rays and boxes

bool RayPlaneIntersect(const Vector3f& origin, const Vector3f& direction, const Vector3f& normal,
                       float planeValue, bool allowBehind, Vector3f& hit) {
  Vector3f n;
  // The plane is the set of points p with dot(p, n) equal to planeValue, using the normal scaled
  // to unit length.
  D3DXVec3Normalize(&n, &normal);
  const float along = D3DXVec3Dot(&direction, &n);
  // A ray parallel to the plane never meets it; hit is then not written.
  if (along == 0.0f) return false;
  const float t = (planeValue - D3DXVec3Dot(&origin, &n)) / along;
  hit = origin + t * direction;
  // hit is written even when the meeting point lies behind the origin; t of exactly 0 counts as
  // behind.
  return t > 0.0f || allowBehind;
}

OrientedBox TransformBox(const OrientedBox& box, const Matrix4f& m) {
  OrientedBox result = box;
  // An identity matrix returns the box unchanged. Otherwise HalfExtents are copied as they are,
  // and only the centre and the axes move; the axes are normalised again so that a scaling matrix
  // leaves them unit length.
  if (D3DXMatrixIsIdentity(&m)) return result;
  result.Center = TransformPoint(box.Center, m);
  for (int i = 0; i < 3; ++i) {
    const Vector3f axis = TransformDirection(box.Axes[i], m);
    D3DXVec3Normalize(&result.Axes[i], &axis);
  }
  return result;
}

bool RayHitsBox(const Vector3f& origin, const Vector3f& direction, const OrientedBox& box, float& distance) {
  // The slab test: each box axis narrows the interval [tNear, tFar] along the ray, with ±99999.9
  // as the starting bounds.
  float tNear = -99999.9f;
  float tFar = 99999.9f;
  const Vector3f p = box.Center - origin;
  for (int i = 0; i < 3; ++i) {
    const float h = box.HalfExtents[i];
    const float e = D3DXVec3Dot(&box.Axes[i], &p);
    const float f = D3DXVec3Dot(&box.Axes[i], &direction);
    // A ray nearly parallel to a slab misses unless the origin lies between that slab's faces.
    if (std::fabs(f) <= 0.00001f) {
      if (e < -h || e > h) return false;
      continue;
    }
    float t1 = (e + h) / f;
    float t2 = (e - h) / f;
    if (t1 > t2) std::swap(t1, t2);
    tNear = std::max(tNear, t1);
    tFar = std::min(tFar, t2);
    if (tNear > tFar || tFar < 0.0f) return false;
  }
  // With the origin inside the box tNear is negative and the exit distance is used. Example: a box
  // centred at (0, 0, 10) with half extents 1 and a ray from the origin along +z gives t in [9,
  // 11], so distance is 9.
  distance = tNear > 0.0f ? tNear : tFar;
  return true;
}

// ---------------------------------------------------------------------------------------
// Scalar helpers

double LinearInterpolate(double x0, double x1, double y0, double y1, double x) {
  if (x0 == x1) return (y0 + y1) / 2.0;
  // Equivalent to y0 + (x - x0)(y1 - y0)/(x1 - x0), and x outside [x0, x1] extrapolates: (0, 10,
  // 2, 4) at x = 5 gives 3.
  return y0 + (x - x0) * (y0 - y1) / (x0 - x1);
}

double Linear(double a, double b, double x) {
  return a * x + b;
}

double Frac(double x) {
  const double fraction = x - std::trunc(x);
  // Negative inputs wrap into the unit interval: -0.25 gives 0.75, while an exact negative integer
  // such as -2 gives 1.0.
  return x < 0.0 ? fraction + 1.0 : fraction;
}

void SeedRandomGenerator(uint32_t seed) {
  RandomGenerator().seed(seed);
}

int32_t RandomInteger(int32_t n) {
  return RandomInteger(RandomGenerator(), n);
}

int32_t RandomInteger(std::mt19937& generator, int32_t n) {
  // n of zero or below yields 0 without drawing; otherwise the result is uniform in 0..n-1.
  if (n <= 0) return 0;
  std::uniform_int_distribution<int32_t> draw(0, n - 1);
  return draw(generator);
}

float RandomAround(int32_t n, float center, float spread) {
  if (n <= 0) return center;
  const int32_t k = RandomInteger(n);
  // k/n steps across [-1, 1) in n equal steps: with n = 4 the factors are -1, -0.5, 0 and 0.5
  // times spread, so center + spread itself is never returned.
  return static_cast<float>(center + spread * (2.0 * k / n - 1.0));
}

// ---------------------------------------------------------------------------------------
// View-frustum culling

namespace {

Plane4f MatrixColumn(const Matrix4f& m, int col) {
  return Plane4f{m.At(0, col), m.At(1, col), m.At(2, col), m.At(3, col)};
}

Plane4f PlaneSum(const Plane4f& p, const Plane4f& q, float sign) {
  return Plane4f{p.a + sign * q.a, p.b + sign * q.b, p.c + sign * q.c, p.d + sign * q.d};
}

}  // namespace

TViewFrustum BuildViewFrustum(const Matrix4f& view, const Matrix4f& projection) {
  Matrix4f c;
  // The planes are read from sums and differences of the columns of view times projection. Each
  // normalised plane has the visible side positive.
  D3DXMatrixMultiply(&c, &view, &projection);
  const Plane4f c1 = MatrixColumn(c, 0);
  const Plane4f c2 = MatrixColumn(c, 1);
  const Plane4f c3 = MatrixColumn(c, 2);
  const Plane4f c4 = MatrixColumn(c, 3);
  const Plane4f planes[FrustumPlaneCount] = {
      PlaneSum(c4, c1, 1.0f),   // left
      PlaneSum(c4, c1, -1.0f),  // right
      PlaneSum(c4, c2, -1.0f),  // top
      PlaneSum(c4, c2, 1.0f),   // bottom
      c3,                       // near
      PlaneSum(c4, c3, -1.0f),  // far
  };
  TViewFrustum frustum;
  for (int i = 0; i < FrustumPlaneCount; ++i) D3DXPlaneNormalize(&frustum.Planes[i], &planes[i]);
  return frustum;
}

bool BoxOutsideFrustum(const TViewFrustum& frustum, const Vector3f (&corners)[8]) {
  // The test works on the axis-aligned bounds of the eight corners, so a rotated box counts as the
  // larger box that encloses it.
  Vector3f low = corners[0];
  Vector3f high = corners[0];
  for (const Vector3f& corner : corners) {
    low = MinVector3f(low, corner);
    high = MaxVector3f(high, corner);
  }
  for (const Plane4f& plane : frustum.Planes) {
    // The corner farthest along the normal: if even that one is behind, all are.
    const float x = plane.a >= 0.0f ? high.x : low.x;
    const float y = plane.b >= 0.0f ? high.y : low.y;
    const float z = plane.c >= 0.0f ? high.z : low.z;
    // A box just touching a plane from outside (value 0) counts as outside; true only when the box
    // lies wholly behind a single plane, so some boxes outside near the frustum's corners still
    // pass.
    if (plane.a * x + plane.b * y + plane.c * z + plane.d <= 0.0f) return true;
  }
  return false;
}

bool BoxOutsideFrustum(const TViewFrustum& frustum, const Vector3f& c1, const Vector3f& c2,
                       const Vector3f& c3, const Vector3f& c4, const Vector3f& c5, const Vector3f& c6,
                       const Vector3f& c7, const Vector3f& c8) {
  const Vector3f corners[8] = {c1, c2, c3, c4, c5, c6, c7, c8};
  return BoxOutsideFrustum(frustum, corners);
}

void TransformedBoxCorners(const Vector3f& boxMin, const Vector3f& boxMax, const Matrix4f& world,
                           Vector3f (&corners)[8]) {
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i pick max or min for x, y and z; i = 5 gives (max x, min y, max z).
    const Vector3f corner{(i & 1) ? boxMax.x : boxMin.x, (i & 2) ? boxMax.y : boxMin.y,
                          (i & 4) ? boxMax.z : boxMin.z};
    corners[i] = TransformPoint(corner, world);
  }
}

// ---------------------------------------------------------------------------------------
// Colour grids

namespace {

ColorValue4f UnpackColor(uint32_t packed) {
  // Packed as ARGB with 8 bits per channel, each scaled to 0..1.
  auto channel = [packed](int shift) { return static_cast<float>((packed >> shift) & 0xFFu) / 255.0f; };
  return ColorValue4f{channel(16), channel(8), channel(0), channel(24)};
}

struct GridAxis {
  int32_t Cell;
  float Weight;
};

GridAxis GridAxisAt(int32_t size, float coordinate) {
  const float last = static_cast<float>(size - 1);
  // Frac wraps the coordinate into the unit interval before scaling to grid cells.
  float t = static_cast<float>(size * Frac(coordinate));
  if (!(t > 0.0f)) t = 0.0f;  // also catches not-a-number coordinates
  if (t > last) t = last;
  // The cell stays at most size - 2 so that cell + 1 is inside the grid; with size 4 and
  // coordinate 0.9, t = 3.6 clamps to 3, giving cell 2 with weight 1.
  const int32_t cell = std::clamp(static_cast<int32_t>(t), 0, size - 2);
  return GridAxis{cell, t - static_cast<float>(cell)};
}

}  // namespace

ColorValue4f SampleColorGrid(const uint32_t* colors, int32_t size, const Vector2f& uv, bool withAlpha) {
  // colors is read as size by size entries, row by row with v selecting the row.
  if (colors == nullptr || size <= 0) return ColorValue4f{};
  if (size == 1) {
    ColorValue4f only = UnpackColor(colors[0]);
    if (!withAlpha) only.a = 255.0f;
    return only;
  }
  const GridAxis u = GridAxisAt(size, uv.x);
  const GridAxis v = GridAxisAt(size, uv.y);
  const ColorValue4f c00 = UnpackColor(colors[v.Cell * size + u.Cell]);
  const ColorValue4f c10 = UnpackColor(colors[v.Cell * size + u.Cell + 1]);
  const ColorValue4f c01 = UnpackColor(colors[(v.Cell + 1) * size + u.Cell]);
  const ColorValue4f c11 = UnpackColor(colors[(v.Cell + 1) * size + u.Cell + 1]);
  const float l = u.Weight;
  const float m = v.Weight;
  // Bilinear weights from the two in-cell positions; they always sum to 1.
  const float w00 = (1 - l) * (1 - m), w10 = l * (1 - m), w01 = (1 - l) * m, w11 = l * m;
  ColorValue4f result;
  result.r = c00.r * w00 + c10.r * w10 + c01.r * w01 + c11.r * w11;
  result.g = c00.g * w00 + c10.g * w10 + c01.g * w01 + c11.g * w11;
  result.b = c00.b * w00 + c10.b * w10 + c01.b * w01 + c11.b * w11;
  result.a = withAlpha ? c00.a * w00 + c10.a * w10 + c01.a * w01 + c11.a * w11 : 255.0f;
  return result;
}

}  // namespace zarv::engine
