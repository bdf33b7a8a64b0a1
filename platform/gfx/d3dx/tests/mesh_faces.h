// The faces of a mesh in a form that compares: each face as (what its attribute stands for,
// its three corners), sorted, so that two meshes compare whatever order their faces and
// vertices come in. Corners keep their order in the face.
#pragma once

#include <array>
#include <tuple>
#include <vector>

#include "platform/gfx/d3dx/d3dx_mesh.h"

namespace zarv::platform {

// Position, normal, first and second texture coordinates; zero where the mesh has none.
using FaceCorner = std::array<float, 10>;
// An attribute number ({attribute, 0, 0, 0}) or a material colour (r, g, b, a).
using FaceKey = std::array<float, 4>;
using MeshFace = std::tuple<FaceKey, FaceCorner, FaceCorner, FaceCorner>;

FaceKey ColourKey(const D3DCOLORVALUE& colour);
// Faces keyed by attribute number.
std::vector<MeshFace> FacesOf(const ID3DXMesh& mesh);
// Faces keyed by the diffuse colour of their material; {-1, -1, -1, -1} for an attribute
// without one.
std::vector<MeshFace> FacesOf(const ID3DXMesh& mesh, const D3DXMATERIAL* materials, DWORD materialCount);

}  // namespace zarv::platform
