// The engine's value types and geometry helpers: points, transforms, headings and
// angles, top-view helpers, map tiles, rays and boxes, view-frustum culling.
#pragma once

#include "platform/gfx/math/d3dx_math.h"

using Vector2f = D3DXVECTOR2;
using Vector3f = D3DXVECTOR3;
using Matrix4f = D3DXMATRIX;
using Quaternion4f = D3DXQUATERNION;
using Plane4f = D3DXPLANE;
using ColorValue4f = D3DCOLORVALUE;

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

// (Declarations of the helpers follow in this header.)
