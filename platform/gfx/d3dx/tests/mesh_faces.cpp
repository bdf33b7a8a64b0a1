/*
 * Turns a mesh into a sorted list of faces, so that tests can compare two meshes whatever order
 * their faces and vertices come in. CornerOf reads one vertex into a ten-float corner through the
 * mesh's FVF layout. KeyedFaces walks the 16-bit index buffer three indices per face, keys each
 * face by its attribute through a caller-supplied function, and sorts the result. The two FacesOf
 * overloads differ only in that key function.
 */
#include "platform/gfx/d3dx/tests/mesh_faces.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace zarv::platform {

namespace {

FaceCorner CornerOf(const ID3DXMesh& mesh, uint16_t index) {
  const FvfLayout& layout = mesh.VertexLayout();
  FaceCorner corner{};
  // A vertex starts at index times the layout's stride; each field is then read at its byte offset
  // in the layout.
  const uint8_t* v = mesh.VertexData() + static_cast<size_t>(index) * layout.Size;
  std::memcpy(corner.data(), v + layout.Position, 12);
  // A negative Normal offset means the layout has no normal, so corner[3..5] stay zero.
  if (layout.Normal >= 0) std::memcpy(corner.data() + 3, v + layout.Normal, 12);
  // Only two coordinate sets fit the corner (slots 6-7 and 8-9); any further sets are not
  // compared.
  for (UINT t = 0; t < std::min(layout.TexCount, 2u); ++t)
    std::memcpy(corner.data() + 6 + 2 * t, v + layout.TexCoord[t], 8);
  return corner;
}

std::vector<MeshFace> KeyedFaces(const ID3DXMesh& mesh,
                                 const std::function<FaceKey(DWORD attribute)>& keyOf) {
  std::vector<MeshFace> faces;
  for (DWORD f = 0; f < mesh.GetNumFaces(); ++f) {
    const uint16_t* i = mesh.IndexData() + f * 3;
    faces.emplace_back(keyOf(mesh.AttributeData()[f]), CornerOf(mesh, i[0]), CornerOf(mesh, i[1]),
                       CornerOf(mesh, i[2]));
  }
  std::sort(faces.begin(), faces.end());
  return faces;
}

}  // namespace

FaceKey ColourKey(const D3DCOLORVALUE& colour) {
  return {colour.r, colour.g, colour.b, colour.a};
}

std::vector<MeshFace> FacesOf(const ID3DXMesh& mesh) {
  return KeyedFaces(mesh, [](DWORD attribute) { return FaceKey{static_cast<float>(attribute), 0, 0, 0}; });
}

std::vector<MeshFace> FacesOf(const ID3DXMesh& mesh, const D3DXMATERIAL* materials, DWORD materialCount) {
  return KeyedFaces(mesh, [&](DWORD attribute) {
    // The bounds check keeps an attribute past materialCount from reading outside the material
    // array.
    return attribute < materialCount ? ColourKey(materials[attribute].MatD3D.Diffuse)
                                     : FaceKey{-1, -1, -1, -1};
  });
}

}  // namespace zarv::platform
