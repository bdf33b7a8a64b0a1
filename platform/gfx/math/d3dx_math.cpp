// Every function computes into locals before writing *out, because D3DX allows the
// output to be one of the inputs (D3DXMatrixMultiply(&m, &m, &r) is common).
#include "platform/gfx/math/d3dx_math.h"

#include <cmath>

#include "platform/gfx/math/d3d_result.h"

namespace zarv::platform {

namespace {

// Relies on D3DXMATRIX zero-initialising every member, so only the diagonal needs setting; the
// matrix builders below start from this value and then overwrite the few cells they need.
D3DXMATRIX IdentityValue() {
  D3DXMATRIX m;
  m.m11 = m.m22 = m.m33 = m.m44 = 1.0f;
  return m;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Vectors

D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = D3DXVECTOR3{a->x + b->x, a->y + b->y, a->z + b->z};
  return out;
}

D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = D3DXVECTOR3{a->x - b->x, a->y - b->y, a->z - b->z};
  return out;
}

D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* out, const D3DXVECTOR3* v, float s) {
  *out = D3DXVECTOR3{v->x * s, v->y * s, v->z * s};
  return out;
}

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z;
}

// Standard component formula; for example (1,0,0) x (0,1,0) gives z = 1*1 - 0*0, so the result is
// (0,0,1).
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = D3DXVECTOR3{a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
  return out;
}

// Derived from LengthSq, so both functions always agree on the same sum of squares.
float D3DXVec3Length(const D3DXVECTOR3* v) {
  return std::sqrt(D3DXVec3LengthSq(v));
}

float D3DXVec3LengthSq(const D3DXVECTOR3* v) {
  return v->x * v->x + v->y * v->y + v->z * v->z;
}

// Only an exactly zero length takes the zero branch; any nonzero length, however tiny, is divided
// through. For example (3,4,0) has length 5 and becomes (0.6,0.8,0).
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  const float length = D3DXVec3Length(v);
  if (length == 0.0f) {
    *out = D3DXVECTOR3{};
  } else {
    *out = D3DXVECTOR3{v->x / length, v->y / length, v->z / length};
  }
  return out;
}

// s is not clamped: 0 gives a, 1 gives b, and values outside 0..1 extrapolate. For example
// a=(0,0,0), b=(10,0,0), s=0.25 gives (2.5,0,0).
D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, float s) {
  *out = D3DXVECTOR3{a->x + s * (b->x - a->x), a->y + s * (b->y - a->y), a->z + s * (b->z - a->z)};
  return out;
}

// std::fmin returns the other operand when one is NaN, so a NaN component never replaces a number;
// Maximize behaves the same way with fmax.
D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = D3DXVECTOR3{std::fmin(a->x, b->x), std::fmin(a->y, b->y), std::fmin(a->z, b->z)};
  return out;
}

D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = D3DXVECTOR3{std::fmax(a->x, b->x), std::fmax(a->y, b->y), std::fmax(a->z, b->z)};
  return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  // w comes from the fourth column. For affine matrices (m14=m24=m34=0, m44=1) w is 1 and the
  // divide changes nothing; for a perspective matrix with m34=1 and m44=0, w equals the input z.
  const float w = v->x * m->m14 + v->y * m->m24 + v->z * m->m34 + m->m44;
  const float x = v->x * m->m11 + v->y * m->m21 + v->z * m->m31 + m->m41;
  const float y = v->x * m->m12 + v->y * m->m22 + v->z * m->m32 + m->m42;
  const float z = v->x * m->m13 + v->y * m->m23 + v->z * m->m33 + m->m43;
  *out = D3DXVECTOR3{x / w, y / w, z / w};
  return out;
}

// The fourth row is skipped, so translation does not move a direction vector.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  const float x = v->x * m->m11 + v->y * m->m21 + v->z * m->m31;
  const float y = v->x * m->m12 + v->y * m->m22 + v->z * m->m32;
  const float z = v->x * m->m13 + v->y * m->m23 + v->z * m->m33;
  *out = D3DXVECTOR3{x, y, z};
  return out;
}

D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  // Builds w = 1 and reuses the 4D transform, so the raw clip-space w is returned instead of being
  // divided out.
  const D3DXVECTOR4 v4{v->x, v->y, v->z, 1.0f};
  return D3DXVec4Transform(out, &v4, m);
}

D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v) {
  const float length = D3DXVec2Length(v);
  if (length == 0.0f) {
    *out = D3DXVECTOR2{};
  } else {
    *out = D3DXVECTOR2{v->x / length, v->y / length};
  }
  return out;
}

float D3DXVec2Length(const D3DXVECTOR2* v) {
  return std::sqrt(v->x * v->x + v->y * v->y);
}

float D3DXVec2Dot(const D3DXVECTOR2* a, const D3DXVECTOR2* b) {
  return a->x * b->x + a->y * b->y;
}

D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m) {
  // Input z is taken as 0, so the third matrix row never contributes.
  const float w = v->x * m->m14 + v->y * m->m24 + m->m44;
  const float x = v->x * m->m11 + v->y * m->m21 + m->m41;
  const float y = v->x * m->m12 + v->y * m->m22 + m->m42;
  *out = D3DXVECTOR2{x / w, y / w};
  return out;
}

D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
  const float x = v->x * m->m11 + v->y * m->m21 + v->z * m->m31 + v->w * m->m41;
  const float y = v->x * m->m12 + v->y * m->m22 + v->z * m->m32 + v->w * m->m42;
  const float z = v->x * m->m13 + v->y * m->m23 + v->z * m->m33 + v->w * m->m43;
  const float w = v->x * m->m14 + v->y * m->m24 + v->z * m->m34 + v->w * m->m44;
  *out = D3DXVECTOR4{x, y, z, w};
  return out;
}

// ---------------------------------------------------------------------------------------
// Matrices

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  *out = IdentityValue();
  return out;
}

// Exact float comparison: any rounding error makes it fail, while -0.0f still equals 0.0f and
// passes.
bool D3DXMatrixIsIdentity(const D3DXMATRIX* m) {
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      if (m->At(row, col) != (row == col ? 1.0f : 0.0f)) return false;
    }
  }
  return true;
}

// Each cell is row of a dotted with column of b. With row vectors, Multiply(&m, &T, &R) maps v to
// v x T x R, so T is applied before R.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  D3DXMATRIX product;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      product.At(row, col) = a->At(row, 0) * b->At(0, col) + a->At(row, 1) * b->At(1, col) +
                             a->At(row, 2) * b->At(2, col) + a->At(row, 3) * b->At(3, col);
    }
  }
  *out = product;
  return out;
}

// For a pure rotation matrix the transpose is also its inverse.
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
  D3DXMATRIX transposed;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) transposed.At(col, row) = m->At(row, col);
  }
  *out = transposed;
  return out;
}

namespace {

// The cofactor matrix (transposed, i.e. the adjugate) and the determinant, in doubles so
// that well-conditioned float matrices invert to the nearest float result.
struct Adjugate {
  // Cofactors already in transposed position, row-major, so dividing each one by the determinant
  // gives the inverse directly.
  double m[4][4];
  double determinant;
};

// The matrix is first copied into doubles. Twelve 2x2 minors are then shared between the
// determinant and all sixteen cofactors, so no 3x3 determinant is computed separately.
Adjugate ComputeAdjugate(const D3DXMATRIX& source) {
  double a[4][4];
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) a[row][col] = source.At(row, col);
  }
  // 2x2 minors of the upper two rows and the lower two rows (Laplace expansion).
  const double s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
  const double s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
  const double s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
  const double s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
  const double s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
  const double s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
  const double c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
  const double c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
  const double c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
  const double c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
  const double c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
  const double c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];

  Adjugate r;
  // Each minor from the upper rows is paired with the minor of the complementary columns from the
  // lower rows; s0 (columns 0,1) pairs with c5 (columns 2,3). For the identity only s0 and c5 are
  // 1, so the determinant is 1.
  r.determinant = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  // Each cofactor is three elements from one row times lower or upper minors that exclude that
  // row's column.
  r.m[0][0] = a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3;
  r.m[0][1] = -a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3;
  r.m[0][2] = a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3;
  r.m[0][3] = -a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3;
  r.m[1][0] = -a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1;
  r.m[1][1] = a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1;
  r.m[1][2] = -a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1;
  r.m[1][3] = a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1;
  r.m[2][0] = a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0;
  r.m[2][1] = -a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0;
  r.m[2][2] = a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0;
  r.m[2][3] = -a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0;
  r.m[3][0] = -a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0;
  r.m[3][1] = a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0;
  r.m[3][2] = -a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0;
  r.m[3][3] = a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0;
  return r;
}

}  // namespace

float D3DXMatrixDeterminant(const D3DXMATRIX* m) {
  // Computes the full adjugate but keeps only the determinant, narrowing to float at the end.
  return static_cast<float>(ComputeAdjugate(*m).determinant);
}

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
  const Adjugate adjugate = ComputeAdjugate(*m);
  // Written before the singular check, so a caller receives the determinant even when inversion
  // fails.
  if (determinant != nullptr) *determinant = static_cast<float>(adjugate.determinant);
  // Rejects an exactly zero determinant and also infinities or NaN, for example from overflow or
  // NaN inputs. In either case *out is never touched.
  if (adjugate.determinant == 0.0 || !std::isfinite(adjugate.determinant)) return nullptr;
  // One reciprocal, then a multiply per cell, all in double. Example: Scaling(2,2,2) has
  // determinant 8, adjugate diagonal (4,4,4,8) and scale 0.125, giving (0.5,0.5,0.5,1).
  const double scale = 1.0 / adjugate.determinant;
  D3DXMATRIX inverse;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) inverse.At(row, col) = static_cast<float>(adjugate.m[row][col] * scale);
  }
  *out = inverse;
  return out;
}

// With row vectors the offset sits in the fourth row: (1,2,3,1) x Translation(10,0,0) gives
// (11,2,3,1).
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
  *out = IdentityValue();
  out->m41 = x;
  out->m42 = y;
  out->m43 = z;
  return out;
}

// Starts from all zeros, so m44 must be set explicitly to keep w unchanged.
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
  *out = D3DXMATRIX{};
  out->m11 = sx;
  out->m22 = sy;
  out->m33 = sz;
  out->m44 = 1.0f;
  return out;
}

// Row (0,1,0) maps to (0,c,s), so at 90 degrees +y turns into +z.
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  *out = IdentityValue();
  out->m22 = c;
  out->m23 = s;
  out->m32 = -s;
  out->m33 = c;
  return out;
}

// Row (1,0,0) maps to (c,0,-s), so at 90 degrees +x turns into -z.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  *out = IdentityValue();
  out->m11 = c;
  out->m13 = -s;
  out->m31 = s;
  out->m33 = c;
  return out;
}

// Row (1,0,0) maps to (c,s,0), so at 90 degrees +x turns into +y.
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  *out = IdentityValue();
  out->m11 = c;
  out->m12 = s;
  out->m21 = -s;
  out->m22 = c;
  return out;
}

D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle) {
  D3DXVECTOR3 v;
  // Normalising first makes the axis length irrelevant. A zero axis stays zero, which leaves only
  // c on the 3x3 diagonal and zeros elsewhere.
  D3DXVec3Normalize(&v, axis);
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const float t = 1.0f - c;
  *out = IdentityValue();
  out->m11 = t * v.x * v.x + c;
  out->m12 = t * v.x * v.y + s * v.z;
  out->m13 = t * v.x * v.z - s * v.y;
  out->m21 = t * v.y * v.x - s * v.z;
  out->m22 = t * v.y * v.y + c;
  out->m23 = t * v.y * v.z + s * v.x;
  out->m31 = t * v.z * v.x + s * v.y;
  out->m32 = t * v.z * v.y - s * v.x;
  out->m33 = t * v.z * v.z + c;
  return out;
}

// Roll about z first, then pitch about x, then yaw about y.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll) {
  D3DXMATRIX rollMatrix;
  D3DXMATRIX pitchMatrix;
  D3DXMATRIX yawMatrix;
  D3DXMatrixRotationZ(&rollMatrix, roll);
  D3DXMatrixRotationX(&pitchMatrix, pitch);
  D3DXMatrixRotationY(&yawMatrix, yaw);
  D3DXMATRIX result;
  D3DXMatrixMultiply(&result, &rollMatrix, &pitchMatrix);
  // Passes result as both output and input, which works because Multiply builds its product in a
  // local before writing.
  D3DXMatrixMultiply(&result, &result, &yawMatrix);
  *out = result;
  return out;
}

// Expects a unit quaternion; the formula does not normalise. For 90 degrees about z, q =
// (0,0,0.7071,0.7071) gives m11 = 1-2*0.5 = 0 and m12 = 2*0.5 = 1, the same as RotationZ.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
  const float x = q->x, y = q->y, z = q->z, w = q->w;
  *out = IdentityValue();
  out->m11 = 1.0f - 2.0f * (y * y + z * z);
  out->m12 = 2.0f * (x * y + z * w);
  out->m13 = 2.0f * (x * z - y * w);
  out->m21 = 2.0f * (x * y - z * w);
  out->m22 = 1.0f - 2.0f * (x * x + z * z);
  out->m23 = 2.0f * (y * z + x * w);
  out->m31 = 2.0f * (x * z + y * w);
  out->m32 = 2.0f * (y * z - x * w);
  out->m33 = 1.0f - 2.0f * (x * x + y * y);
  return out;
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
  // zAxis points from eye toward the target, xAxis = up x z, and y = z x x is already unit length.
  // If up is parallel to the view direction, the cross product is zero and stays zero after
  // Normalize. The basis is stored in columns, and the fourth row holds negated dot products so
  // that eye maps to the origin.
  D3DXVECTOR3 zAxis;
  D3DXVECTOR3 xAxis;
  D3DXVECTOR3 yAxis;
  D3DXVec3Subtract(&zAxis, at, eye);
  D3DXVec3Normalize(&zAxis, &zAxis);
  D3DXVec3Cross(&xAxis, up, &zAxis);
  D3DXVec3Normalize(&xAxis, &xAxis);
  D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
  D3DXMATRIX view;
  view.m11 = xAxis.x;
  view.m21 = xAxis.y;
  view.m31 = xAxis.z;
  view.m41 = -D3DXVec3Dot(&xAxis, eye);
  view.m12 = yAxis.x;
  view.m22 = yAxis.y;
  view.m32 = yAxis.z;
  view.m42 = -D3DXVec3Dot(&yAxis, eye);
  view.m13 = zAxis.x;
  view.m23 = zAxis.y;
  view.m33 = zAxis.z;
  view.m43 = -D3DXVec3Dot(&zAxis, eye);
  view.m44 = 1.0f;
  *out = view;
  return out;
}

// Direct3D's clip depth runs 0 at the near plane to 1 at the far plane.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zn, float zf) {
  // yScale is the cotangent of half the field of view. With fovY = pi/2, yScale is 1, and an
  // aspect of 16/9 makes xScale 0.5625.
  const float yScale = 1.0f / std::tan(fovY / 2.0f);
  const float xScale = yScale / aspect;
  *out = D3DXMATRIX{};
  out->m11 = xScale;
  out->m22 = yScale;
  // Output z is z*m33 + m43 and w is z. With zn=1 and zf=101, m33=1.01 and m43=-1.01, so z=1 gives
  // 0 and z=101 gives 101/101 = 1.
  out->m33 = zf / (zf - zn);
  out->m34 = 1.0f;
  out->m43 = -zn * zf / (zf - zn);
  return out;
}

// A centred box: x in [-w/2, w/2] maps to [-1,1], and z becomes (z - zn)/(zf - zn), which is 0 at
// the near plane and 1 at the far plane.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
  *out = IdentityValue();
  out->m11 = 2.0f / w;
  out->m22 = 2.0f / h;
  out->m33 = 1.0f / (zf - zn);
  out->m43 = zn / (zn - zf);
  return out;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float l, float r, float b, float t, float zn,
                                       float zf) {
  *out = IdentityValue();
  // With l=0, r=800, m11 is 0.0025 and m41 is -1, so x=0 gives -1 and x=800 gives 1. Passing b=600
  // and t=0 flips y so a top-left origin maps row 0 to +1.
  out->m11 = 2.0f / (r - l);
  out->m22 = 2.0f / (t - b);
  out->m33 = 1.0f / (zf - zn);
  out->m41 = (l + r) / (l - r);
  out->m42 = (t + b) / (b - t);
  out->m43 = zn / (zn - zf);
  return out;
}

// ---------------------------------------------------------------------------------------
// Quaternions

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out) {
  *out = D3DXQUATERNION{0.0f, 0.0f, 0.0f, 1.0f};
  return out;
}

// Used both for the length in Normalize and for the angle test in Slerp.
float D3DXQuaternionDot(const D3DXQUATERNION* a, const D3DXQUATERNION* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

// For a unit quaternion this is the inverse rotation.
D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
  *out = D3DXQUATERNION{-q->x, -q->y, -q->z, q->w};
  return out;
}

D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, float angle) {
  D3DXVECTOR3 v;
  D3DXVec3Normalize(&v, axis);
  // Half angles are used. For example, 180 degrees about (1,0,0) gives (1,0,0,0).
  const float s = std::sin(angle / 2.0f);
  *out = D3DXQUATERNION{s * v.x, s * v.y, s * v.z, std::cos(angle / 2.0f)};
  return out;
}

D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, float yaw, float pitch, float roll) {
  // Expanded Hamilton product yaw * pitch * roll of the three half-angle quaternions, which
  // applies roll, then pitch, then yaw, the same order as the matrix builder.
  const float sy = std::sin(yaw / 2.0f), cy = std::cos(yaw / 2.0f);
  const float sp = std::sin(pitch / 2.0f), cp = std::cos(pitch / 2.0f);
  const float sr = std::sin(roll / 2.0f), cr = std::cos(roll / 2.0f);
  *out = D3DXQUATERNION{sy * cp * sr + cy * sp * cr, sy * cp * cr - cy * sp * sr, cy * cp * sr - sy * sp * cr,
                        cy * cp * cr + sy * sp * sr};
  return out;
}

// D3DX multiplies in the order that makes the result rotate by a first, then by b: the
// Hamilton product b * a.
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* a,
                                       const D3DXQUATERNION* b) {
  // With b = (0,0,0,1), every component reduces to a's, so the identity on either side returns the
  // other input. The result is not renormalised.
  const D3DXQUATERNION product{
      b->w * a->x + b->x * a->w + b->y * a->z - b->z * a->y,
      b->w * a->y - b->x * a->z + b->y * a->w + b->z * a->x,
      b->w * a->z + b->x * a->y - b->y * a->x + b->z * a->w,
      b->w * a->w - b->x * a->x - b->y * a->y - b->z * a->z,
  };
  *out = product;
  return out;
}

D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
  const float length = std::sqrt(D3DXQuaternionDot(q, q));
  // A zero quaternion gives all zeros, including w, not the identity that the struct defaults to.
  if (length == 0.0f) {
    *out = D3DXQUATERNION{0.0f, 0.0f, 0.0f, 0.0f};
  } else {
    *out = D3DXQUATERNION{q->x / length, q->y / length, q->z / length, q->w / length};
  }
  return out;
}

// Takes the short way round (negating b when the two lie more than 90 degrees apart) and
// falls back to a straight blend when they are almost equal.
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b,
                                    float t) {
  float dot = D3DXQuaternionDot(a, b);
  float sign = 1.0f;
  // q and -q describe the same rotation, so flipping the sign of b keeps the interpolation on the
  // shorter arc.
  if (dot < 0.0f) {
    sign = -1.0f;
    dot = -dot;
  }
  float weightA = 1.0f - t;
  float weightB = t;
  // Once dot exceeds 0.999, sinTheta is close to zero; the linear weights avoid dividing by it,
  // and that blend is not renormalised. Example of the spherical branch: dot 0 and t 0.5 give
  // theta = pi/2, sinTheta = 1 and both weights 0.7071, a unit result.
  if (1.0f - dot > 0.001f) {
    const float theta = std::acos(dot);
    const float sinTheta = std::sin(theta);
    weightA = std::sin(theta * weightA) / sinTheta;
    weightB = std::sin(theta * weightB) / sinTheta;
  }
  // Applied after either branch, so the short-arc flip holds for both the spherical and the linear
  // weights.
  weightB *= sign;
  *out = D3DXQUATERNION{weightA * a->x + weightB * b->x, weightA * a->y + weightB * b->y,
                        weightA * a->z + weightB * b->z, weightA * a->w + weightB * b->w};
  return out;
}

// ---------------------------------------------------------------------------------------
// Planes

D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p) {
  // d is scaled along with the normal, so the plane keeps the same points and PlaneDotCoord
  // afterwards returns a signed distance. For example (0,0,2,-4) becomes (0,0,1,-2), the plane z =
  // 2.
  const float length = std::sqrt(p->a * p->a + p->b * p->b + p->c * p->c);
  if (length == 0.0f) {
    *out = D3DXPLANE{};
  } else {
    *out = D3DXPLANE{p->a / length, p->b / length, p->c / length, p->d / length};
  }
  return out;
}

float D3DXPlaneDotCoord(const D3DXPLANE* p, const D3DXVECTOR3* v) {
  // Zero on the plane; the sign tells which side v lies on, positive along the normal.
  return p->a * v->x + p->b * v->y + p->c * v->z + p->d;
}

D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point, const D3DXVECTOR3* normal) {
  *out = D3DXPLANE{normal->x, normal->y, normal->z, -D3DXVec3Dot(point, normal)};
  return out;
}

// ---------------------------------------------------------------------------------------
// Bounds and picking

int32_t D3DXComputeBoundingBox(const D3DXVECTOR3* first, uint32_t count, uint32_t stride, D3DXVECTOR3* min,
                               D3DXVECTOR3* max) {
  if (first == nullptr || min == nullptr || max == nullptr || count == 0) return D3DERR_INVALIDCALL;
  // Stepping in bytes lets stride skip over interleaved vertex fields; a stride of 0 reads the
  // first position every time.
  const auto* bytes = reinterpret_cast<const unsigned char*>(first);
  // Seeding with the first position makes a count of 1 return that point as both min and max.
  D3DXVECTOR3 low = *first;
  D3DXVECTOR3 high = *first;
  for (uint32_t i = 1; i < count; ++i) {
    // Widening to size_t before the multiply keeps i*stride from wrapping in 32 bits.
    const auto* position = reinterpret_cast<const D3DXVECTOR3*>(bytes + static_cast<size_t>(i) * stride);
    D3DXVec3Minimize(&low, &low, position);
    D3DXVec3Maximize(&high, &high, position);
  }
  *min = low;
  *max = high;
  return D3D_OK;
}

// Solves rayPos + dist * rayDir = p0 + u * (p1 - p0) + v * (p2 - p0) (Cramer's rule in
// doubles). Edges and corners count as hits; a ray in the triangle's plane misses.
bool D3DXIntersectTri(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2,
                      const D3DXVECTOR3* rayPos, const D3DXVECTOR3* rayDir, float* u, float* v, float* dist) {
  const double e1[3] = {double(p1->x) - p0->x, double(p1->y) - p0->y, double(p1->z) - p0->z};
  const double e2[3] = {double(p2->x) - p0->x, double(p2->y) - p0->y, double(p2->z) - p0->z};
  const double d[3] = {rayDir->x, rayDir->y, rayDir->z};
  const double s[3] = {double(rayPos->x) - p0->x, double(rayPos->y) - p0->y, double(rayPos->z) - p0->z};
  auto cross = [](const double* a, const double* b, double* r) {
    r[0] = a[1] * b[2] - a[2] * b[1];
    r[1] = a[2] * b[0] - a[0] * b[2];
    r[2] = a[0] * b[1] - a[1] * b[0];
  };
  auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };

  double p[3];
  cross(d, e2, p);
  // Zero whenever the direction is parallel to the triangle's plane or the triangle is degenerate.
  // The sign is not checked, so either winding can hit.
  const double determinant = dot(e1, p);
  if (determinant == 0.0) return false;
  const double inverse = 1.0 / determinant;
  // Example: triangle (0,0,0),(1,0,0),(0,1,0) with a ray from (0.25,0.25,1) along (0,0,-1) gives
  // p=(1,0,0), determinant 1, u=0.25, q=(0,1,-0.25), v=0.25 and dist=1.
  const double baryU = dot(s, p) * inverse;
  double q[3];
  cross(s, e1, q);
  const double baryV = dot(d, q) * inverse;
  const double distance = dot(e2, q) * inverse;
  // A negative distance rejects triangles behind the ray origin; a distance of 0, with the origin
  // on the triangle, still counts.
  if (baryU < 0.0 || baryV < 0.0 || baryU + baryV > 1.0 || distance < 0.0) return false;
  // Outputs are written only on a hit; after a miss they keep their previous values.
  if (u != nullptr) *u = static_cast<float>(baryU);
  if (v != nullptr) *v = static_cast<float>(baryV);
  if (dist != nullptr) *dist = static_cast<float>(distance);
  return true;
}

}  // namespace zarv::platform
