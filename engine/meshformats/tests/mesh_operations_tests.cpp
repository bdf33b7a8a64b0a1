/*
 * Checks the three mesh operations against simple reference procedures and fixed expectations.
 * Random meshes full of equal vertices, negative indices and indices past the lists are processed
 * twice: once by the function under test and once by a slow step-by-step procedure on a copy. The
 * two results are then compared field by field. The merge tests use small named meshes whose
 * vertex x value records their position in the input list, so the merged order and the index
 * offsets can be read back directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "engine/meshformats/mesh_operations.h"
#include "engine/meshformats/tests/test_helpers.h"

namespace zarv::engine {

namespace {

// Compares the eight values with float ==, so 0 and -0 match and a NaN matches nothing, which is
// the equality the weld's contract names; any other vertex fields are not looked at.
bool SameVertex(const TX2Z3D_Vertex& a, const TX2Z3D_Vertex& b) {
  return a.Position.x == b.Position.x && a.Position.y == b.Position.y && a.Position.z == b.Position.z &&
         a.Normal.x == b.Normal.x && a.Normal.y == b.Normal.y && a.Normal.z == b.Normal.z &&
         a.TexCoord.x == b.TexCoord.x && a.TexCoord.y == b.TexCoord.y;
}

// The weld as first written down: compare each vertex with all earlier ones, remove it
// and renumber everything after each find.
void WeldQuadratic(TX2Z3D_Mesh& mesh) {
  // Vertex 0 has nothing earlier to match, so the scan starts at 1. After an erase, i stays put
  // because the next vertex has moved into slot i.
  int i = 1;
  while (i < mesh.VertexCount()) {
    int j = 0;
    while (j < i && !SameVertex(mesh.Vertices[j], mesh.Vertices[i])) ++j;
    // j stops at the earliest equal vertex, or reaches i when there is none.
    if (j == i) {
      ++i;
      continue;
    }
    mesh.Vertices.erase(mesh.Vertices.begin() + i);
    // A use of the removed vertex moves to j. That index is below i, so the shift does not touch
    // it. Indices above i, including those past the list, drop by one per removal, and negative
    // ones never match either test.
    for (TX2Z3D_Triangle& t : mesh.Triangles)
      for (int32_t& index : t.Indices) {
        if (index == i)
          index = j;
        else if (index > i)
          --index;
      }
    // Bone indices are unsigned, so only the equal and above cases arise.
    for (TX2Z3D_Weights& bone : mesh.Bones)
      for (uint16_t& index : bone.VertexIndices) {
        if (index == i)
          index = static_cast<uint16_t>(j);
        else if (index > i)
          --index;
      }
  }
}

// The same remove-and-renumber scheme for materials: i does not advance after an erase, and only
// indices above i are lowered, so negative ones stay.
void DropQuadratic(TX2Z3D_Mesh& mesh) {
  int i = 0;
  while (i < static_cast<int>(mesh.Materials.size())) {
    bool used = false;
    for (const TX2Z3D_Triangle& t : mesh.Triangles) used = used || t.MaterialIndex == i;
    if (used) {
      ++i;
      continue;
    }
    mesh.Materials.erase(mesh.Materials.begin() + i);
    for (TX2Z3D_Triangle& t : mesh.Triangles)
      if (t.MaterialIndex > i) --t.MaterialIndex;
  }
}

// Vertices are compared as raw bytes rather than with float ==, so this check is stricter than
// SameVertex about the sign of zero. The seed goes into the messages so a failing case can be
// rebuilt.
void ExpectSameResult(const TX2Z3D_Mesh& a, const TX2Z3D_Mesh& b, int seed) {
  ASSERT_EQ(a.VertexCount(), b.VertexCount()) << "seed " << seed;
  for (int i = 0; i < a.VertexCount(); ++i)
    ASSERT_EQ(0, std::memcmp(&a.Vertices[i], &b.Vertices[i], 32)) << "seed " << seed << " vertex " << i;
  ASSERT_EQ(a.TriangleCount(), b.TriangleCount());
  for (int t = 0; t < a.TriangleCount(); ++t) {
    for (int k = 0; k < 3; ++k)
      ASSERT_EQ(a.Triangles[t].Indices[k], b.Triangles[t].Indices[k]) << "seed " << seed;
    ASSERT_EQ(a.Triangles[t].MaterialIndex, b.Triangles[t].MaterialIndex) << "seed " << seed;
  }
  ASSERT_EQ(a.Bones.size(), b.Bones.size());
  for (size_t k = 0; k < a.Bones.size(); ++k) ASSERT_EQ(a.Bones[k].VertexIndices, b.Bones[k].VertexIndices);
  ASSERT_EQ(a.Materials.size(), b.Materials.size());
  for (size_t m = 0; m < a.Materials.size(); ++m)
    ASSERT_EQ(a.Materials[m].TextureFileName, b.Materials[m].TextureFileName);
}

// Vertices drawn from a small pool of values, so many are equal; some differ only in
// the sign of a zero, some hold NaN, and indices run past the lists.
TX2Z3D_Mesh RandomMesh(std::mt19937& random, int vertexCount) {
  // k is uniform in 0..99. Two values in a hundred give NaN, and the rest cycle through 0, -0, 1
  // and 0.5 by k % 4; for example, k = 3 gives -0.
  const float pool[] = {0.0f, -0.0f, 1.0f, 0.5f, std::numeric_limits<float>::quiet_NaN()};
  auto value = [&]() {
    int k = std::uniform_int_distribution<int>(0, 99)(random);
    return k < 2 ? pool[4] : pool[k % 4];
  };
  TX2Z3D_Mesh mesh;
  for (int i = 0; i < vertexCount; ++i) {
    TX2Z3D_Vertex v;
    // Only five of the eight values vary, and the rest are fixed, so equal vertices are common
    // even in large meshes.
    v.Position = {value(), value(), 0};
    v.Normal = {0, value(), 1};
    v.TexCoord = {value(), 0};
    // The original index goes into Spare[0], outside the eight compared values.
    v.Spare[0] = i;
    mesh.Vertices.push_back(v);
  }
  // Corners range from -1 to three past the last vertex, and materials from -1 to 6 against five
  // materials, so both renumbering rules for out-of-range indices are exercised.
  std::uniform_int_distribution<int> corner(-1, vertexCount + 2);
  std::uniform_int_distribution<int> material(-1, 6);
  for (int t = 0; t < vertexCount / 2; ++t)
    mesh.Triangles.push_back(MakeTriangle(corner(random), corner(random), corner(random), material(random)));
  for (int m = 0; m < 5; ++m) {
    TX2Z3D_Material mat;
    mat.TextureFileName = "m" + std::to_string(m);
    mesh.Materials.push_back(mat);
  }
  // Twenty bone indices reach up to five past the last vertex.
  TX2Z3D_Weights bone{"b", {}, {}};
  for (int k = 0; k < 20; ++k) {
    bone.VertexIndices.push_back(
        static_cast<uint16_t>(std::uniform_int_distribution<int>(0, vertexCount + 5)(random)));
    bone.Weights.push_back(0.5f);
  }
  mesh.Bones.push_back(bone);
  return mesh;
}

// Sixty meshes of 1, 14, 27 and so on, up to 768 vertices; a one-vertex mesh gets no triangles.
TEST(WeldIdenticalVertices, GivesTheResultOfTheQuadraticProcedure) {
  for (int seed = 0; seed < 60; ++seed) {
    std::mt19937 random(seed);
    TX2Z3D_Mesh mesh = RandomMesh(random, 1 + seed * 13);
    TX2Z3D_Mesh reference = mesh;
    WeldQuadratic(reference);
    WeldIdenticalVertices(mesh);
    ExpectSameResult(mesh, reference, seed);
  }
}

// Vertex 2 repeats 0, vertex 4 (+0) repeats 3 (-0), and vertex 5 repeats 1, so 0, 1 and 3 survive
// as 0, 1 and 2. Triangle (2,3,4) becomes (0,2,2), and (5,0,1) becomes (1,0,1).
TEST(WeldIdenticalVertices, KeepsFirstOccurrencesInOrder) {
  TX2Z3D_Mesh mesh;
  mesh.Vertices = {MakeVertex(1, 0, 0),     MakeVertex(2, 0, 0), MakeVertex(1, 0, 0),
                   MakeVertex(-0.0f, 0, 0), MakeVertex(0, 0, 0), MakeVertex(2, 0, 0)};
  mesh.Triangles = {MakeTriangle(2, 3, 4), MakeTriangle(5, 0, 1)};
  WeldIdenticalVertices(mesh);
  ASSERT_EQ(mesh.VertexCount(), 3);
  EXPECT_EQ(mesh.Vertices[2].Position.x, 0.0f);
  EXPECT_TRUE(std::signbit(mesh.Vertices[2].Position.x));  // the first of the equal zeros stays
  const int expected[2][3] = {{0, 2, 2}, {1, 0, 1}};
  for (int t = 0; t < 2; ++t)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(mesh.Triangles[t].Indices[k], expected[t][k]);
}

// Meshes of 2 to 10 vertices carry 1 to 5 triangles for five materials, so most runs leave several
// materials unused.
TEST(DropUnusedMaterials, GivesTheResultOfTheStepwiseProcedure) {
  for (int seed = 0; seed < 60; ++seed) {
    std::mt19937 random(1000 + seed);
    TX2Z3D_Mesh mesh = RandomMesh(random, 2 + seed % 9);
    TX2Z3D_Mesh reference = mesh;
    DropQuadratic(reference);
    DropUnusedMaterials(mesh);
    ExpectSameResult(mesh, reference, seed);
  }
}

// Three vertices tagged by x, one triangle on the last of `materials` materials, and a bone and a
// moved transform that the merge has to drop.
TX2Z3D_Mesh NamedMesh(const std::string& name, float x, int materials) {
  TX2Z3D_Mesh mesh;
  mesh.Name = name;
  mesh.Vertices = {MakeVertex(x, 0, 0), MakeVertex(x, 1, 0), MakeVertex(x, 0, 1)};
  mesh.Triangles = {MakeTriangle(0, 1, 2, materials - 1)};
  for (int m = 0; m < materials; ++m) {
    TX2Z3D_Material material;
    material.TextureFileName = name + std::to_string(m);
    mesh.Materials.push_back(material);
  }
  mesh.Bones = {TX2Z3D_Weights{"bone", {0}, {1}}};
  mesh.Transform.m41 = 7;
  return mesh;
}

// The x tag is the mesh's place in the input list, and k % 2 gives it one or two materials.
TEST(MergeMeshes, OrdersByteWiseAndStablyAndOffsetsIndices) {
  std::vector<std::unique_ptr<TX2Z3D_Mesh>> meshes;
  const char* names[] = {"b", "B", "\xE4", "a", "b", ""};
  for (int k = 0; k < 6; ++k)
    meshes.push_back(std::make_unique<TX2Z3D_Mesh>(NamedMesh(names[k], float(k), 1 + k % 2)));
  TX2Z3D_Mesh merged;
  ASSERT_TRUE(MergeMeshes(meshes, merged));
  // "" < "B" < "a" < "b" (first) < "b" (second) < "\xE4" (above 127 sorts last)
  const float order[] = {5, 1, 3, 0, 4, 2};
  ASSERT_EQ(merged.VertexCount(), 18);
  // Each mesh adds three vertices, so mesh k of the sorted order starts at vertex 3k.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(merged.Vertices[3 * k].Position.x, order[k]) << k;
  EXPECT_EQ(merged.Name, "");
  EXPECT_TRUE(merged.Bones.empty());
  EXPECT_EQ(merged.Transform.m41, 0.0f);
  int materialsBefore = 0;
  for (int k = 0; k < 6; ++k) {
    const TX2Z3D_Triangle& t = merged.Triangles[k];
    EXPECT_EQ(t.Indices[0], 3 * k);
    EXPECT_EQ(t.Indices[2], 3 * k + 2);
    // The material offset is the running sum of earlier meshes' materials. The first, "" (k = 5),
    // has two materials and so uses index 1; "B" (k = 1) then uses 2 + 1 = 3.
    int ownMaterials = 1 + static_cast<int>(order[k]) % 2;
    EXPECT_EQ(t.MaterialIndex, materialsBefore + ownMaterials - 1);
    materialsBefore += ownMaterials;
  }
}

// Each total is split over two meshes so that only the sum crosses 65535. On refusal the output's
// name must still be the marker.
TEST(MergeMeshes, RefusesMoreThanAFileHolds) {
  struct Case {
    size_t Vertices, Triangles, Materials;
    bool Ok;
  };
  const Case cases[] = {
      {65535, 0, 0, true}, {65536, 0, 0, false}, {0, 65536, 0, false}, {0, 0, 65536, false}};
  for (const Case& c : cases) {
    std::vector<std::unique_ptr<TX2Z3D_Mesh>> meshes;
    for (int k = 0; k < 2; ++k) {
      auto mesh = std::make_unique<TX2Z3D_Mesh>();
      // An odd vertex total puts the extra vertex in the first mesh: 65535 becomes 32768 + 32767.
      mesh->Vertices.resize(c.Vertices / 2 + (k == 0 ? c.Vertices % 2 : 0));
      mesh->Triangles.resize(c.Triangles / 2);
      mesh->Materials.resize(c.Materials / 2);
      meshes.push_back(std::move(mesh));
    }
    TX2Z3D_Mesh merged;
    merged.Name = "untouched";
    EXPECT_EQ(MergeMeshes(meshes, merged), c.Ok);
    if (!c.Ok) {
      EXPECT_EQ(merged.Name, "untouched");
    }
  }
}

}  // namespace

}  // namespace zarv::engine
