// Where the parts of a vertex lie in a flexible vertex format: what the drawing backends
// and the D3DX meshes both need to read vertices.
#pragma once

#include "platform/gfx/device/d3d9_types.h"

namespace zarv::platform {

// Byte offsets of the parts of a flexible vertex format (-1 = absent).
struct FvfLayout {
  UINT Size = 0;
  int Position = -1;
  int Normal = -1;
  int Diffuse = -1;
  int Specular = -1;
  UINT TexCount = 0;
  int TexCoord[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  UINT TexDimensions[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  bool Transformed = false;  // XYZRHW
};

// False for formats this layer does not draw (blend weights, XYZW, ...).
bool DescribeFvf(DWORD fvf, FvfLayout* layout);

}  // namespace zarv::platform
