/*
 * Tests ExportSplineMesh on a device started for each test. road.sli is written as road.x and
 * loaded back with D3DX to check vertex layout, counts, positions, normals and both texture
 * coordinate sets. Definitions without a mesh or with a broken number write nothing. The texture
 * manager is gone after every export. Profiles with a texture number outside the list are warned
 * about and add no faces. Too many profile points give their own result and message.
 */
#include "tools/strelvo/spline_export.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/d3d_init.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/texture_manager.h"
#include "tools/common/namespaces.h"
#include "tools/strelvo/strelvo_device.h"
#include "tools/strelvo/tests/strelvo_test_support.h"

namespace zarv::tools::strelvo {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

class SplineExport : public StrelvoFolder {
 protected:
  void SetUp() override {
    StrelvoFolder::SetUp();
    // Without a device no export can run, so the test stops here.
    ASSERT_TRUE(device_.Start());
  }
  TStrelvoDevice device_;
};

}  // namespace

TEST_F(SplineExport, StraightPieceWithZUp) {
  const TSplineExport result = ExportSplineMesh(device_.Context, Copy("road.sli"));
  ASSERT_EQ(result.Result, TSplineExportResult::Written);
  EXPECT_EQ(result.OutputName, Path("road.x"));
  // The export's texture manager exists only for the export and is cleared again afterwards.
  EXPECT_EQ(device_.Context.TextureManager, nullptr);

  ComPtr<ID3DXMesh> loaded;
  ID3DXBuffer* adjacency = nullptr;
  DWORD materials = 0;
  ASSERT_EQ(D3DXLoadMeshFromXA(result.OutputName.c_str(), D3DXMESH_MANAGED, device_.Context.D3DDevice,
                               &adjacency, nullptr, nullptr, &materials, loaded.ReleaseAndGetAddressOf()),
            D3D_OK);
  // The adjacency buffer is not needed and is released at once.
  if (adjacency) adjacency->Release();
  EXPECT_EQ(loaded->GetFVF(), MeshVertexFvf);  // the second set came back from the file
  ComPtr<ID3DXMesh> mesh;
  // Cloning into MeshVertexFvf gives a vertex buffer that can be read as TMeshVertex.
  ASSERT_EQ(loaded->CloneMeshFVF(D3DXMESH_MANAGED, MeshVertexFvf, device_.Context.D3DDevice,
                                 mesh.ReleaseAndGetAddressOf()),
            D3D_OK);
  // 2 lengthwise steps: 3 rows of the two 2-point profiles.
  ASSERT_EQ(mesh->GetNumVertices(), 12u);
  EXPECT_EQ(mesh->GetNumFaces(), 8u);
  const auto* vertices = reinterpret_cast<const TMeshVertex*>(mesh->VertexData());
  // The loader may order the vertices its own way: look them up by position and u.
  const auto find = [&](float x, float y, float z, float u) -> const TMeshVertex* {
    for (DWORD i = 0; i < mesh->GetNumVertices(); ++i) {
      const TMeshVertex& v = vertices[i];
      if (std::fabs(v.Position.x - x) < 1e-4f && std::fabs(v.Position.y - y) < 1e-4f &&
          std::fabs(v.Position.z - z) < 1e-4f && std::fabs(v.TexCoord.x - u) < 1e-4f) {
        return &v;
      }
    }
    return nullptr;
  };
  // (x, distance, height), the road facing up, the kerb facing left, the profile's texture
  // coordinates, and the second set (x, height).
  const TMeshVertex* roadEnd = find(3.5f, 20, 0, 1);
  ASSERT_NE(roadEnd, nullptr);
  EXPECT_NEAR(roadEnd->Normal.z, 1, 1e-5f);
  EXPECT_FLOAT_EQ(roadEnd->TexCoord.y, 2);
  const TMeshVertex* kerbTop = find(3.5f, 20, 0.15f, 1);
  ASSERT_NE(kerbTop, nullptr);
  EXPECT_NEAR(kerbTop->Normal.x, -1, 1e-5f);
  ASSERT_NE(find(-3.5f, 0, 0, 0), nullptr);
  ASSERT_NE(find(3.5f, 10, 0, 0.995f), nullptr);
  EXPECT_FLOAT_EQ(kerbTop->TexCoord2.x, 3.5f);
  EXPECT_FLOAT_EQ(kerbTop->TexCoord2.y, 0.15f);
  // For every vertex the second set repeats x and the height.
  for (DWORD i = 0; i < mesh->GetNumVertices(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(vertices[i].TexCoord2.x, vertices[i].Position.x, 1e-5f);
    EXPECT_NEAR(vertices[i].TexCoord2.y, vertices[i].Position.z, 1e-5f);
  }
}

TEST_F(SplineExport, DefinitionsWithoutMeshWriteNothing) {
  for (const char* fixture : {"editor_only.sli", "missing.sli"}) {
    SCOPED_TRACE(fixture);
    // missing.sli is never copied, so that path names no file.
    const std::string path = std::string(fixture) == "missing.sli" ? Path(fixture) : Copy(fixture);
    const TSplineExport result = ExportSplineMesh(device_.Context, path);
    EXPECT_EQ(result.Result, TSplineExportResult::NoMesh);
    // Nothing may exist at the output name for either case.
    EXPECT_FALSE(std::filesystem::exists(result.OutputName));
    EXPECT_NE(SplineExportProblem(path, result).find("gives no mesh"), std::string::npos);
  }
}

TEST_F(SplineExport, BrokenNumberIsReported) {
  const TSplineExport result = ExportSplineMesh(device_.Context, Copy("broken.sli"));
  EXPECT_EQ(result.Result, TSplineExportResult::BadDefinition);
  EXPECT_EQ(result.Message, "'20m' ist kein g\xFCltiger Gleitkommawert");
  // The texture manager is cleared on a failed export too.
  EXPECT_EQ(device_.Context.TextureManager, nullptr);
}

}  // namespace zarv::tools::strelvo

namespace zarv::tools::strelvo {
namespace {

// Face count of the mesh in the file, or 0 when the file cannot be loaded.
DWORD ExportedFaces(IDirect3DDevice9* device, const std::string& file) {
  ComPtr<ID3DXMesh> loaded;
  if (FAILED(D3DXLoadMeshFromXA(file.c_str(), D3DXMESH_MANAGED, device, nullptr, nullptr, nullptr, nullptr,
                                loaded.ReleaseAndGetAddressOf()))) {
    return 0;
  }
  return loaded->GetNumFaces();
}

// Profiles whose texture number names no texture are left out of the mesh, each named.
TEST_F(SplineExport, ProfilesWithoutTheirTextureAreNamedInWarnings) {
  const TSplineExport road = ExportSplineMesh(device_.Context, Copy("road.sli"));
  ASSERT_EQ(road.Result, TSplineExportResult::Written);
  EXPECT_TRUE(road.Warnings.empty());
  const TSplineExport result = ExportSplineMesh(device_.Context, Copy("bad_texture_numbers.sli"));
  ASSERT_EQ(result.Result, TSplineExportResult::Written);
  IDirect3DDevice9* device = device_.Context.D3DDevice;
  // Equal face counts show that the two left-out profiles add no faces beyond road.sli's mesh.
  EXPECT_EQ(ExportedFaces(device, result.OutputName), ExportedFaces(device, road.OutputName));
  EXPECT_EQ(
      result.Warnings,
      (std::vector<std::string>{"profile 3 names texture 1, but the definition has 1 texture (numbered from "
                                "0): it is left out of the mesh",
                                "profile 4 names texture -1, but the definition has 1 texture (numbered from "
                                "0): it is left out of the mesh"}));
}

// Too many profile points for one segment mesh: the message says so, not that no profile
// of two points was found.
TEST_F(SplineExport, TooManyPointsForOneMeshAreTheReasonGiven) {
  // 646 profiles of two points each: 1292 points, two more than one step of a mesh holds.
  std::string text = "[texture]\nroad.bmp\n";
  // 646 profiles of 2 points give 1292 points. A single step needs two rows, 2584 vertices, above
  // the 2580 limit, which holds 1290 points per row.
  for (int i = 0; i < 646; ++i) {
    text += "[profile]\n0\n[profilepnt]\n0\n0\n0\n0.1\n[profilepnt]\n1\n0.1\n1\n0.1\n";
  }
  Write("too_many_points.sli", text);
  const std::string file = Path("too_many_points.sli");
  const TSplineExport result = ExportSplineMesh(device_.Context, file);
  EXPECT_EQ(result.Result, TSplineExportResult::TooManyPoints);
  EXPECT_EQ(
      SplineExportProblem(file, result),
      "\"" + file +
          "\" gives no mesh: its profiles have 1292 points, more than one segment mesh can hold (at most "
          "2580 vertices and 3870 indices) even for a single step!");
  EXPECT_FALSE(Exists("too_many_points.x"));
  // A definition without a usable profile still gives NoMesh, not TooManyPoints.
  const TSplineExport editorOnly = ExportSplineMesh(device_.Context, Copy("editor_only.sli"));
  EXPECT_EQ(editorOnly.Result, TSplineExportResult::NoMesh);
}

}  // namespace
}  // namespace zarv::tools::strelvo
