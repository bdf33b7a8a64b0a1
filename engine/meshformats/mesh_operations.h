// Operations on whole z3d meshes that the converter applies before writing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/meshformats/z3d_mesh.h"

namespace zarv::engine {

// Removes every vertex that equals an earlier one in all eight values (position,
// normal, texture coordinates, compared exactly: 0 and -0 are equal, a NaN equals
// nothing) and points its uses at the earliest equal vertex. Kept vertices keep their
// order. Triangle corners and bone vertex indices are renumbered; an index beyond the
// vertex list is lowered by the number of removed vertices, a negative one stays.
// Expected linear time.
void WeldIdenticalVertices(TX2Z3D_Mesh& mesh);

// Deletes the materials no triangle uses. Triangle material indices are renumbered; an
// index beyond the material list is lowered by the number of deleted materials, a
// negative one stays. Identical materials are not merged.
void DropUnusedMaterials(TX2Z3D_Mesh& mesh);

// One mesh holding the vertices, materials and triangles of all `meshes`, taken in
// ascending byte-wise order of their names (equal names in list order). Bones and
// transforms are not carried over; the result has the identity transform and no name.
// Returns false (and leaves `merged` untouched) when the sum of the vertex, triangle or
// material counts exceeds 65535.
bool MergeMeshes(const std::vector<std::unique_ptr<TX2Z3D_Mesh>>& meshes, TX2Z3D_Mesh& merged);

}  // namespace zarv::engine
