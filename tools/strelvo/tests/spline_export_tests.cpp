#include "tools/strelvo/spline_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "engine/render/d3d_init.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/texture_manager.h"
#include "tools/strelvo/strelvo_device.h"
#include "tools/strelvo/tests/strelvo_test_support.h"

namespace {

// The second texture coordinates of the file's DeclData block (two floats per vertex,
// written as the DWORDs of their bits).
std::vector<float> SecondTexCoords(const std::string& xText) {
  std::vector<float> values;
  size_t at = xText.find("DeclData {");
  if (at == std::string::npos) return values;
  for (int skip = 0; skip < 3; ++skip) at = xText.find('\n', at) + 1;  // header, count, element
  at = xText.find('\n', at) + 1;                                       // the DWORD count
  const size_t end = xText.find(';', at);
  std::stringstream words(xText.substr(at, end - at));
  for (std::string word; std::getline(words, word, ',');) {
    const auto bits = static_cast<uint32_t>(std::stoul(word));
    float value = 0;
    std::memcpy(&value, &bits, sizeof(value));
    values.push_back(value);
  }
  return values;
}

class SplineExport : public StrelvoFolder {
 protected:
  void SetUp() override {
    StrelvoFolder::SetUp();
    ASSERT_TRUE(StartStrelvoDevice());
  }
};

}  // namespace

TEST_F(SplineExport, StraightPieceWithZUp) {
  const TSplineExport result = ExportSplineMesh(Copy("road.sli"));
  ASSERT_EQ(result.Result, TSplineExportResult::Written);
  EXPECT_EQ(result.OutputName, Path("road.x"));
  EXPECT_EQ(TextureManager, nullptr);

  ComPtr<ID3DXMesh> loaded;
  ID3DXBuffer* adjacency = nullptr;
  DWORD materials = 0;
  ASSERT_EQ(D3DXLoadMeshFromXA(result.OutputName.c_str(), D3DXMESH_MANAGED, D3DDevice, &adjacency, nullptr,
                               nullptr, &materials, loaded.ReleaseAndGetAddressOf()),
            D3D_OK);
  if (adjacency) adjacency->Release();
  ComPtr<ID3DXMesh> mesh;
  ASSERT_EQ(loaded->CloneMeshFVF(D3DXMESH_MANAGED, MeshVertexFvf, D3DDevice, mesh.ReleaseAndGetAddressOf()),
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
  // coordinates, and the second set (x, height) in the order the mesh had them.
  const TMeshVertex* roadEnd = find(3.5f, 20, 0, 1);
  ASSERT_NE(roadEnd, nullptr);
  EXPECT_NEAR(roadEnd->Normal.z, 1, 1e-5f);
  EXPECT_FLOAT_EQ(roadEnd->TexCoord.y, 2);
  const TMeshVertex* kerbTop = find(3.5f, 20, 0.15f, 1);
  ASSERT_NE(kerbTop, nullptr);
  EXPECT_NEAR(kerbTop->Normal.x, -1, 1e-5f);
  ASSERT_NE(find(-3.5f, 0, 0, 0), nullptr);
  ASSERT_NE(find(3.5f, 10, 0, 0.995f), nullptr);
  const std::vector<float> second = SecondTexCoords(Read("road.x"));
  ASSERT_EQ(second.size(), 24u);
  EXPECT_FLOAT_EQ(second[22], 3.5f);
  EXPECT_FLOAT_EQ(second[23], 0.15f);
}

TEST_F(SplineExport, DefinitionsWithoutMeshWriteNothing) {
  for (const char* fixture : {"editor_only.sli", "missing.sli"}) {
    SCOPED_TRACE(fixture);
    const std::string path = std::string(fixture) == "missing.sli" ? Path(fixture) : Copy(fixture);
    const TSplineExport result = ExportSplineMesh(path);
    EXPECT_EQ(result.Result, TSplineExportResult::NoMesh);
    EXPECT_FALSE(std::filesystem::exists(result.OutputName));
    EXPECT_NE(SplineExportProblem(path, result).find("gives no mesh"), std::string::npos);
  }
}

TEST_F(SplineExport, BrokenNumberIsReported) {
  const TSplineExport result = ExportSplineMesh(Copy("broken.sli"));
  EXPECT_EQ(result.Result, TSplineExportResult::BadDefinition);
  EXPECT_EQ(result.Message, "'20m' ist kein g\xFCltiger Gleitkommawert");
  EXPECT_EQ(TextureManager, nullptr);
}
