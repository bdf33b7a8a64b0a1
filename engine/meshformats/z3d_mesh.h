// The in-memory z3d mesh: what the z3d reader fills, the writer stores, the X converter
// builds and the render mesh objects draw.
//
// Vertices and triangles are held by value in growable arrays; their counts are the
// array lengths. The file format limits what can be written (see z3d_file.h), the
// in-memory mesh does not, so a converter may build more corners than a file can hold
// and weld them down before writing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/geometry.h"

namespace zarv::engine {

struct TX2Z3D_Vertex {
  Vector3f Position;
  Vector3f Normal;
  Vector2f TexCoord;
  // Two 32-bit slots the file does not carry. The converter keeps the X vertex and
  // normal index of the corner here; the reader sets them to 0.
  int32_t Spare[2] = {0, 0};
};

struct TX2Z3D_Triangle {
  int32_t Indices[3] = {0, 0, 0};  // first, second, third corner
  int32_t MaterialIndex = 0;
};

struct TX2Z3D_Material {
  ColorValue4f Diffuse;
  ColorValue4f Specular;  // alpha not stored in the file
  ColorValue4f Emissive;  // alpha not stored in the file
  float Power = 0;
  std::string TextureFileName;  // empty: no texture
};

struct TX2Z3D_Weights {
  std::string BoneName;
  std::vector<uint16_t> VertexIndices;
  std::vector<float> Weights;  // same length as VertexIndices
};

class TX2Z3D_Mesh {
 public:
  TX2Z3D_Mesh();

  std::string Name;  // the converter's name for the mesh; not stored in the file
  std::vector<TX2Z3D_Vertex> Vertices;
  std::vector<TX2Z3D_Triangle> Triangles;
  std::vector<TX2Z3D_Material> Materials;
  Matrix4f Transform;  // the identity unless a file or the converter says otherwise
  std::vector<TX2Z3D_Weights> Bones;

  int32_t VertexCount() const { return static_cast<int32_t>(Vertices.size()); }
  int32_t TriangleCount() const { return static_cast<int32_t>(Triangles.size()); }
};

}  // namespace zarv::engine
