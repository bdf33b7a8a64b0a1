/*
 * Tests loading meshes from X files into one merged mesh with materials, saving meshes back to X
 * text, and reporting of broken files and a missing importer program. Load wraps
 * D3DXLoadMeshFromXA and gathers every output into a Loaded record, so a test inspects the result
 * code, mesh, adjacency, materials and effects together. Files come from the build's test data
 * folder, except those the save tests write to the temporary folder. Failures are checked through
 * D3DXLastErrorText, the text the loader leaves behind. The importer lookup is tested both through
 * the helper variable in the environment and through XImportHelperCandidates.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <tuple>
#include <vector>

#include "platform/fs/content_path.h"
#include "platform/gfx/d3dx/d3dx_mesh.h"
#include "platform/gfx/d3dx/d3dx_texture.h"
#include "platform/gfx/d3dx/tests/mesh_faces.h"
#include "platform/gfx/d3dx/x_import_scene.h"

namespace zarv::platform {

namespace {

std::string TestFile(const char* name) {
  // ZARV_TESTDATA_DIR is a macro supplied by the build.
  return std::string(ZARV_TESTDATA_DIR) + "/" + name;
}

struct Loaded {
  // E_FAIL until Load stores the loader's real result.
  HRESULT Result = E_FAIL;
  ComPtr<ID3DXMesh> Mesh;
  ComPtr<ID3DXBuffer> Adjacency;
  ComPtr<ID3DXBuffer> Materials;
  ComPtr<ID3DXBuffer> Effects;
  DWORD MaterialCount = 0;

  // Valid only when Materials is set and i is below MaterialCount.
  const D3DXMATERIAL& Material(DWORD i) const {
    return static_cast<const D3DXMATERIAL*>(Materials->GetBufferPointer())[i];
  }
};

class XFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    D3DPRESENT_PARAMETERS parameters;
    parameters.Windowed = TRUE;
    ComPtr<IDirect3D9> direct3D(Direct3DCreate9(D3D_SDK_VERSION));
    ASSERT_EQ(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                     D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                                     Device.ReleaseAndGetAddressOf()),
              D3D_OK);
  }

  Loaded Load(const std::string& file) {
    Loaded out;
    ID3DXMesh* mesh = nullptr;
    out.Result =
        D3DXLoadMeshFromXA(file.c_str(), D3DXMESH_MANAGED, Device.Get(),
                           out.Adjacency.ReleaseAndGetAddressOf(), out.Materials.ReleaseAndGetAddressOf(),
                           out.Effects.ReleaseAndGetAddressOf(), &out.MaterialCount, &mesh);
    // The loaded mesh goes into out.Mesh, which stays empty when loading fails.
    out.Mesh = ComPtr<ID3DXMesh>(mesh);
    return out;
  }

  ComPtr<IDirect3DDevice9> Device;
};

// Offsets by vertex * stride plus the position offset from the mesh's layout, so it works for any
// vertex format.
D3DXVECTOR3 PositionOf(const ID3DXMesh& mesh, DWORD vertex) {
  D3DXVECTOR3 p;
  std::memcpy(&p, mesh.VertexData() + vertex * mesh.GetNumBytesPerVertex() + mesh.VertexLayout().Position,
              12);
  return p;
}

TEST_F(XFileTest, MergesEveryMeshWithItsFrameTransforms) {
  Loaded x = Load(TestFile("nested_frames.x"));
  ASSERT_EQ(x.Result, D3D_OK) << D3DXLastErrorText();
  ASSERT_TRUE(x.Mesh);
  // The faces of every mesh in the file end up in one mesh.
  EXPECT_EQ(x.Mesh->GetNumFaces(), 3u);
  EXPECT_EQ(x.Mesh->GetFVF(), D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
  D3DXVECTOR3 min, max;
  ASSERT_EQ(MeshBoundingBox(x.Mesh.Get(), &min, &max), D3D_OK);
  EXPECT_FLOAT_EQ(min.x, 0);  // the second mesh: its own frame only
  EXPECT_FLOAT_EQ(min.z, -3);
  EXPECT_FLOAT_EQ(max.x, 11);  // the first: inner then outer frame
  EXPECT_FLOAT_EQ(max.y, 6);
  EXPECT_FLOAT_EQ(max.z, 0);
  // The file's own winding and v direction: vertex (10, 5, 0) had v = 1.
  const FvfLayout& layout = x.Mesh->VertexLayout();
  bool found = false;
  for (DWORD v = 0; v < x.Mesh->GetNumVertices(); ++v) {
    const D3DXVECTOR3 p = PositionOf(*x.Mesh, v);
    if (p.x == 10 && p.y == 5) {
      float uv[2];
      std::memcpy(uv, x.Mesh->VertexData() + v * layout.Size + layout.TexCoord[0], 8);
      EXPECT_EQ(uv[0], 0.0f);
      EXPECT_EQ(uv[1], 1.0f);
      float normal[3];
      std::memcpy(normal, x.Mesh->VertexData() + v * layout.Size + layout.Normal, 12);
      EXPECT_FLOAT_EQ(normal[2], -1.0f);
      found = true;
    }
  }
  EXPECT_TRUE(found);
  ASSERT_TRUE(x.Adjacency);
  // One entry per edge: 3 faces * 3 edges * 4 bytes.
  EXPECT_EQ(x.Adjacency->GetBufferSize(), 3u * 3 * sizeof(DWORD));
}

TEST_F(XFileTest, GivesOneMaterialPerDefinitionWithColoursAndTexture) {
  Loaded x = Load(TestFile("nested_frames.x"));
  ASSERT_EQ(x.Result, D3D_OK) << D3DXLastErrorText();
  // Materials are merged by definition, so two references to Red give one entry.
  ASSERT_EQ(x.MaterialCount, 2u);  // Red (referenced twice) and Blue
  const D3DXMATERIAL& red = x.Material(0);
  EXPECT_EQ(red.MatD3D.Diffuse.r, 1.0f);
  EXPECT_EQ(red.MatD3D.Diffuse.b, 0.0f);
  EXPECT_EQ(red.MatD3D.Power, 8.0f);
  EXPECT_EQ(red.MatD3D.Specular.g, 0.5f);
  EXPECT_EQ(red.pTextureFilename, nullptr);
  const D3DXMATERIAL& blue = x.Material(1);
  EXPECT_EQ(blue.MatD3D.Diffuse.b, 1.0f);
  EXPECT_EQ(blue.MatD3D.Diffuse.a, 0.5f);
  EXPECT_EQ(blue.MatD3D.Emissive.r, 0.25f);
  ASSERT_NE(blue.pTextureFilename, nullptr);
  EXPECT_STREQ(blue.pTextureFilename, "texture\\blue_stripes.bmp");
  // One effect instance per material.
  EXPECT_EQ(x.Effects->GetBufferSize(), 2 * sizeof(D3DXEFFECTINSTANCE));
  int redFaces = 0;
  // Counts faces whose attribute is 0, the Red entry.
  for (DWORD f = 0; f < x.Mesh->GetNumFaces(); ++f) redFaces += x.Mesh->AttributeData()[f] == 0;
  EXPECT_EQ(redFaces, 2);
}

TEST_F(XFileTest, FileWithoutMaterialsGetsOneDefault) {
  Loaded x = Load(TestFile("no_materials.x"));
  ASSERT_EQ(x.Result, D3D_OK) << D3DXLastErrorText();
  EXPECT_EQ(x.MaterialCount, 1u);
  // Only positions, so no normals or coordinates are added when the file has none.
  EXPECT_EQ(x.Mesh->GetFVF(), D3DFVF_XYZ);
}

TEST_F(XFileTest, BrokenFilesFailCleanly) {
  // Every entry must fail with no mesh and a non-empty error text.
  for (const char* name : {"truncated.x", "bad_index.x", "integer_floats.x", "not_x.x", "missing.x",
                           "importer_crash.x", "importer_asks_24gb.x"}) {
    SCOPED_TRACE(name);
    Loaded x = Load(TestFile(name));
    EXPECT_TRUE(FAILED(x.Result));
    EXPECT_FALSE(x.Mesh);
    EXPECT_FALSE(D3DXLastErrorText().empty());
  }
  ID3DXMesh* mesh = nullptr;
  // Empty data fails too and leaves the output null.
  EXPECT_TRUE(FAILED(D3DXLoadMeshFromXInMemory("", 0, D3DXMESH_MANAGED, Device.Get(), nullptr, nullptr,
                                               nullptr, nullptr, &mesh)));
  EXPECT_EQ(mesh, nullptr);
}

// The importer's address-space limit turns the file's 24 GB request into an error of the
// import, not the end of the importer.
TEST_F(XFileTest, AFileAskingForHugeMemoryFailsWithTheImportersError) {
  Loaded x = Load(TestFile("importer_asks_24gb.x"));
  // A failed allocation in the importer becomes INVALIDDATA with the exception's text.
  EXPECT_EQ(x.Result, D3DXERR_INVALIDDATA);
  EXPECT_NE(D3DXLastErrorText().find("X file could not be read: std::bad_alloc"), std::string::npos)
      << D3DXLastErrorText();
}

TEST_F(XFileTest, AMissingImporterProgramIsReported) {
  const std::string bytes = [] {
    std::string text;
    ReadFileBytes(TestFile("nested_frames.x"), text);
    return text;
  }();
  // The variable names the importer program; it is unset straight after the one call so other
  // tests look for it in the usual places.
  setenv(XImportHelperVariable, "/nonexistent/zarv_ximport", 1);
  ID3DXMesh* mesh = nullptr;
  const HRESULT hr =
      D3DXLoadMeshFromXInMemory(bytes.data(), static_cast<DWORD>(bytes.size()), D3DXMESH_MANAGED,
                                Device.Get(), nullptr, nullptr, nullptr, nullptr, &mesh);
  unsetenv(XImportHelperVariable);
  EXPECT_EQ(hr, D3DXERR_INVALIDDATA);
  EXPECT_EQ(mesh, nullptr);
  // The message names the program path that could not be started.
  EXPECT_EQ(D3DXLastErrorText(),
            "X file could not be read: the importer program /nonexistent/zarv_ximport could not be started");
}

// In the build folder the helper sits beside the programs; in an installed tree beside the
// window libraries in lib/zarv.
TEST(XImportHelper, IsLookedForBesideTheProgramThenInTheInstalledLibraryFolder) {
  // The program's folder comes first, then lib/zarv under that folder's parent: /opt/zarv/bin
  // gives /opt/zarv/lib/zarv.
  EXPECT_EQ(XImportHelperCandidates("/opt/zarv/bin/ZarvObjEdit"),
            (std::vector<std::string>{"/opt/zarv/bin/zarv_ximport", "/opt/zarv/lib/zarv/zarv_ximport"}));
  EXPECT_EQ(XImportHelperCandidates("/usr/bin/Strelvo"),
            (std::vector<std::string>{"/usr/bin/zarv_ximport", "/usr/lib/zarv/zarv_ximport"}));
}

TEST_F(XFileTest, SavedTextLoadsBackWithMaterials) {
  // Ten floats in the same order and size as XYZ, NORMAL and TEX2.
  struct Vertex40 {
    float X, Y, Z, Nx, Ny, Nz, U, V, U2, V2;
  };
  const Vertex40 vertices[5] = {{0, 0, 0, 0, 1, 0, 0, 0, 0.5f, 0.25f},
                                {0, 0, 1, 0, 1, 0, 0, 1, 1, 2},
                                {1, 0, 1, 0, 1, 0, 1, 1, 3, 4},
                                {1, 0, 0, 0, 1, 0, 1, 0, 5, 6},
                                {2, 0.5f, 0, 0.6f, 0.8f, 0, 2, 0, 7, 8}};
  const uint16_t indices[9] = {0, 1, 2, 0, 2, 3, 3, 2, 4};
  ComPtr<ID3DXMesh> mesh;
  ASSERT_EQ(D3DXCreateMeshFVF(3, 5, D3DXMESH_MANAGED, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2, Device.Get(),
                              mesh.ReleaseAndGetAddressOf()),
            D3D_OK);
  void* data = nullptr;
  mesh->LockVertexBuffer(0, &data);
  std::memcpy(data, vertices, sizeof vertices);
  mesh->UnlockVertexBuffer();
  mesh->LockIndexBuffer(0, &data);
  std::memcpy(data, indices, sizeof indices);
  mesh->UnlockIndexBuffer();
  DWORD* attributes = nullptr;
  mesh->LockAttributeBuffer(0, &attributes);
  attributes[0] = 0;
  attributes[1] = 0;
  // Faces 0 and 1 use material 0, face 2 uses material 1.
  attributes[2] = 1;
  mesh->UnlockAttributeBuffer();

  D3DXMATERIAL materials[2];
  materials[0].MatD3D.Diffuse = {1, 0.5f, 0.25f, 1};
  materials[0].MatD3D.Power = 4;
  // A writable array, because pTextureFilename takes a non-const char pointer.
  char texture[] = "texture\\road.bmp";
  materials[0].pTextureFilename = texture;
  materials[1].MatD3D.Diffuse = {0, 1, 0, 1};
  materials[1].MatD3D.Emissive = {0.5f, 0.5f, 0.5f, 1};

  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("zarv_gfx_saved_mesh_" + std::to_string(::getpid()) + ".x");
  ASSERT_EQ(D3DXSaveMeshToXA(file.string().c_str(), mesh.Get(), nullptr, materials, nullptr, 2,
                             D3DXF_FILEFORMAT_TEXT),
            D3D_OK);
  std::string text;
  ASSERT_TRUE(ReadFileBytes(file.string(), text));
  // rfind at position 0 checks that the text starts with the header.
  EXPECT_EQ(text.rfind("xof 0303txt 0032", 0), 0u);
  EXPECT_NE(text.find("MeshNormals"), std::string::npos);
  EXPECT_NE(text.find("MeshTextureCoords"), std::string::npos);
  EXPECT_NE(text.find("DeclData"), std::string::npos);
  EXPECT_NE(text.find("  1056964608,1048576000,"), std::string::npos);  // 0.5, 0.25 as float bits

  Loaded x = Load(file.string());
  // The file is removed before any assertion can end the test.
  std::filesystem::remove(file);
  ASSERT_EQ(x.Result, D3D_OK) << D3DXLastErrorText();
  ASSERT_EQ(x.MaterialCount, 2u);
  EXPECT_EQ(x.Material(0).MatD3D.Diffuse.g, 0.5f);
  EXPECT_EQ(x.Material(0).MatD3D.Power, 4.0f);
  EXPECT_STREQ(x.Material(0).pTextureFilename, "texture\\road.bmp");
  EXPECT_EQ(x.Material(1).MatD3D.Emissive.r, 0.5f);
  EXPECT_EQ(x.Material(1).pTextureFilename, nullptr);

  // Positions, normals, both coordinate sets (the second from the DeclData block) and
  // face materials come back.
  EXPECT_EQ(FacesOf(*x.Mesh), FacesOf(*mesh));
}

TEST_F(XFileTest, SavingWithoutMaterialsWritesOnePerAttribute) {
  ComPtr<ID3DXMesh> mesh;
  ASSERT_EQ(D3DXCreateMeshFVF(2, 4, D3DXMESH_MANAGED, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2, Device.Get(),
                              mesh.ReleaseAndGetAddressOf()),
            D3D_OK);
  float* v = nullptr;
  mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v));
  const float positions[4][3] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
  // Ten floats per vertex; only positions are written.
  for (int i = 0; i < 4; ++i) std::memcpy(v + i * 10, positions[i], 12);
  mesh->UnlockVertexBuffer();
  uint16_t* idx = nullptr;
  mesh->LockIndexBuffer(0, reinterpret_cast<void**>(&idx));
  const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
  std::memcpy(idx, quad, sizeof quad);
  mesh->UnlockIndexBuffer();
  DWORD* attributes = nullptr;
  mesh->LockAttributeBuffer(0, &attributes);
  // Face 0 keeps its attribute from creation, 0 by the expectation below.
  attributes[1] = 2;
  mesh->UnlockAttributeBuffer();
  std::string text;
  ASSERT_EQ(WriteMeshAsXText(mesh.Get(), nullptr, 0, &text), D3D_OK);
  // Three materials because the highest attribute is 2, one per value 0 to 2; then 2 faces with
  // materials 0 and 2.
  EXPECT_NE(text.find(" MeshMaterialList {\n  3;\n  2;\n  0,\n  2;\n"), std::string::npos) << text;
  ID3DXMesh* loaded = nullptr;
  DWORD count = 0;
  ASSERT_EQ(D3DXLoadMeshFromXInMemory(text.data(), static_cast<DWORD>(text.size()), D3DXMESH_MANAGED,
                                      Device.Get(), nullptr, nullptr, nullptr, &count, &loaded),
            D3D_OK)
      << D3DXLastErrorText();
  EXPECT_EQ(loaded->GetNumFaces(), 2u);
  // Material 1, used by no face, is dropped on loading.
  EXPECT_EQ(count, 2u);  // the materials that faces use
  loaded->Release();
  // The binary format is refused.
  EXPECT_EQ(D3DXSaveMeshToXA("unused.x", mesh.Get(), nullptr, nullptr, nullptr, 0, D3DXF_FILEFORMAT_BINARY),
            D3DERR_INVALIDCALL);
}

}  // namespace

}  // namespace zarv::platform
