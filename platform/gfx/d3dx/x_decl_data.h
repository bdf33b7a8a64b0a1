// Second texture coordinates from the DeclData blocks of DirectX text .x files.
//
// Assimp passes over DeclData, so the .x loader reads those blocks itself. One pass
// over the text finds every Mesh object in file order with its vertex count, the place
// where its face list ends and, from a DeclData child, the TEXCOORD element with usage
// index 1. The importer splits meshes per material, triangulates, joins vertices and
// applies the frames, so its vertices cannot be matched to the file's by position; the
// loader instead hands it the text with one extra vertex colour set per mesh that tags
// each vertex with its source vertex number (its index among all vertices of the file,
// meshes counted in file order) and reads the tags back from the imported vertices.
//
// Read: text files ("txt "); DeclData as a direct child of a Mesh; any element list (the
// vertex stride is the sum of the element sizes); the TEXCOORD 1 element as FLOAT2.
// Not read: binary and compressed files, a second set in any other element type. A
// block that is malformed or does not fit its mesh is ignored with a warning; the pass
// never reads outside the text and needs no more memory than the coordinates it keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/math/d3dx_math.h"

namespace zarv::platform {

struct XMeshSecondTexCoords {
  uint32_t FirstVertex = 0;  // source vertex number of the mesh's first vertex
  uint32_t VertexCount = 0;
  size_t TagAt = 0;                 // text offset just past the face list
  uint32_t ColourSets = 0;          // the mesh's own MeshVertexColors blocks
  bool Tagged = true;               // false when the tag set cannot be added to this mesh
  std::vector<D3DXVECTOR2> Coords;  // one pair per vertex, or none
};

struct XDeclDataScan {
  std::vector<XMeshSecondTexCoords> Meshes;  // every Mesh object, in file order
  std::vector<std::string> Warnings;         // one per ignored block, naming DeclData

  bool HasSecondTexCoords() const;
};

// The DeclData pass over a .x file in memory. Files that do not name DeclData are not
// looked at (an empty scan); binary and compressed files that do give a warning only.
XDeclDataScan ScanXDeclData(std::string_view file);

// The text of the file with a tag colour set first in every taggable mesh.
std::string TagSourceVertices(std::string_view file, const XDeclDataScan& scan);

// The source vertex number a colour of the tag set carries; false for any other colour.
bool SourceVertexOfTag(float r, float g, float b, float a, uint32_t* sourceVertex);

// The second texture coordinates of a source vertex, or null when its mesh has none.
const D3DXVECTOR2* FindSecondTexCoord(const XDeclDataScan& scan, uint32_t sourceVertex);

}  // namespace zarv::platform
