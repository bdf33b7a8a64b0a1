/*
 * Computes the byte offset of each vertex part from an FVF code, in the fixed order position,
 * normal, point size, diffuse, specular, then texture sets. Point size takes 4 bytes but gets no
 * offset field. Other position types, or more than eight sets, return false, and a null layout
 * only tests the code.
 */
#include "platform/gfx/device/d3d9_vertex_format.h"

namespace zarv::platform {

namespace {

// Each set's dimension code is two bits, starting at bit 16; the remaining code means two floats.
UINT TexDimensions(DWORD fvf, UINT index) {
  switch ((fvf >> (index * 2 + 16)) & 3) {
    case D3DFVF_TEXTUREFORMAT1:
      return 1;
    case D3DFVF_TEXTUREFORMAT3:
      return 3;
    case D3DFVF_TEXTUREFORMAT4:
      return 4;
    default:
      return 2;
  }
}

}  // namespace

bool DescribeFvf(DWORD fvf, FvfLayout* layout) {
  FvfLayout out;
  UINT offset = 0;
  const DWORD position = fvf & D3DFVF_POSITION_MASK;
  if (position == D3DFVF_XYZ) {
    out.Position = 0;
    offset = 12;
  } else if (position == D3DFVF_XYZRHW) {
    out.Position = 0;
    out.Transformed = true;
    offset = 16;
  } else if (position != 0) {
    return false;
  }
  if (fvf & D3DFVF_NORMAL) {
    out.Normal = static_cast<int>(offset);
    offset += 12;
  }
  if (fvf & D3DFVF_PSIZE) offset += 4;
  if (fvf & D3DFVF_DIFFUSE) {
    out.Diffuse = static_cast<int>(offset);
    offset += 4;
  }
  if (fvf & D3DFVF_SPECULAR) {
    out.Specular = static_cast<int>(offset);
    offset += 4;
  }
  out.TexCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  if (out.TexCount > 8) return false;
  for (UINT t = 0; t < out.TexCount; ++t) {
    out.TexCoord[t] = static_cast<int>(offset);
    out.TexDimensions[t] = TexDimensions(fvf, t);
    offset += 4 * out.TexDimensions[t];
  }
  // XYZ | NORMAL | DIFFUSE with one 2D set gives offsets 0, 12, 24 and 28, and Size 36.
  out.Size = offset;
  if (layout) *layout = out;
  return true;
}

}  // namespace zarv::platform
