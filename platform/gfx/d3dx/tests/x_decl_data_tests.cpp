// Second texture coordinates in the DeclData blocks of .x files: what the writer saves
// comes back on the right vertices, whatever the importer does to the vertex order, and
// blocks that do not fit are left out with a warning.
#include "platform/gfx/d3dx/x_decl_data.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/fs/content_path.h"
#include "platform/gfx/d3dx/d3dx_mesh.h"
#include "platform/gfx/d3dx/d3dx_texture.h"
#include "platform/gfx/d3dx/tests/mesh_faces.h"

namespace zarv::platform {

namespace {

// Position, normal and two coordinate sets: 40 bytes per vertex, the layout of Vertex40. Meshes
// are built in this layout and should load back in it.
constexpr DWORD TwoSets = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2;
// The layout a mesh loads with when its second coordinates are dropped.
constexpr DWORD OneSet = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

std::string TestFile(const char* name) {
  return std::string(ZARV_TESTDATA_DIR) + "/" + name;
}

struct Vertex40 {
  // Field order and size match the TwoSets vertex layout, so Build can memcpy these structs
  // straight into the vertex buffer.
  float X, Y, Z, Nx, Ny, Nz, U, V, U2, V2;
};

// Indices hold three entries per face and Attributes one per face. Each attribute indexes Diffuse,
// which FacesOf below reads without a bounds check.
struct SourceMesh {
  std::vector<Vertex40> Vertices;
  std::vector<uint16_t> Indices;
  std::vector<DWORD> Attributes;
  std::vector<D3DCOLORVALUE> Diffuse;  // one material per colour
};

struct Loaded {
  // Stays E_FAIL unless a load call overwrites it.
  HRESULT Result = E_FAIL;
  ComPtr<ID3DXMesh> Mesh;
  ComPtr<ID3DXBuffer> Materials;
  DWORD MaterialCount = 0;
  std::string Warning;  // the layer's text after the load
};

// The faces the source description gives, as the shared helper gives a loaded mesh's.
std::vector<MeshFace> FacesOf(const SourceMesh& mesh, const D3DXVECTOR3& offset) {
  auto corner = [&](uint16_t index) {
    const Vertex40& v = mesh.Vertices[index];
    // Only positions take the offset, because FrameAround writes an identity rotation with a pure
    // translation, which leaves normals and coordinates as they are.
    return FaceCorner{v.X + offset.x, v.Y + offset.y, v.Z + offset.z, v.Nx, v.Ny, v.Nz, v.U, v.V, v.U2, v.V2};
  };
  std::vector<MeshFace> faces;
  for (size_t f = 0; f < mesh.Attributes.size(); ++f) {
    const uint16_t* i = &mesh.Indices[f * 3];
    faces.emplace_back(ColourKey(mesh.Diffuse[mesh.Attributes[f]]), corner(i[0]), corner(i[1]), corner(i[2]));
  }
  // Sorted the same way as the loaded mesh's faces, so that the two vectors compare element by
  // element.
  std::sort(faces.begin(), faces.end());
  return faces;
}

std::vector<MeshFace> FacesOf(const Loaded& loaded) {
  // Needs a successful load: Materials and Mesh are dereferenced unchecked, so callers first
  // assert on Result.
  return FacesOf(*loaded.Mesh, static_cast<const D3DXMATERIAL*>(loaded.Materials->GetBufferPointer()),
                 loaded.MaterialCount);
}

// A mesh whose vertices 3 and 4 differ only in their second coordinates, with three
// materials; the second coordinates are no round decimals, so that only their exact bits
// compare equal.
SourceMesh RoofMesh() {
  SourceMesh m;
  // Faces 0 and 1 use vertex 3 and faces 2 and 3 use vertex 4. These share position, normal and
  // first coordinates, so only correct matching of source vertices gives both groups their own
  // second coordinates.
  m.Vertices = {{0, 0, 0, 0, 1, 0, 0, 0, 0.1f, 0.2f},
                {0, 0, 1, 0, 1, 0, 0, 1, 1.0f / 3, -7.77f},
                {1, 0, 1, 0, 1, 0, 1, 1, 1e-8f, 123456.78f},
                {1, 0, 0, 0, 1, 0, 1, 0, -0.5f, 2.5f},
                {1, 0, 0, 0, 1, 0, 1, 0, 42.0f, -42.0f},
                {2, 0.5f, 0, 0.6f, 0.8f, 0, 2, 0, 3.14159f, 2.71828f},
                {2, 0.5f, 1, 0.6f, 0.8f, 0, 2, 1, 0.007f, 0.993f}};
  m.Indices = {0, 1, 2, 0, 2, 3, 4, 2, 6, 4, 6, 5};
  // Faces 0 and 1 are red, face 2 green, face 3 blue.
  m.Attributes = {0, 0, 1, 2};
  m.Diffuse = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  return m;
}

SourceMesh WallMesh() {
  SourceMesh m;
  m.Vertices = {{0, 0, 0, 0, 0, -1, 0, 0, 5, 6},
                {0, 1, 0, 0, 0, -1, 0, 1, 7, 8},
                {1, 1, 0, 0, 0, -1, 1, 1, 9.5f, -0.25f},
                {1, 0, 0, 0, 0, -1, 1, 0, 0.0625f, 1024}};
  m.Indices = {0, 1, 2, 0, 2, 3};
  m.Attributes = {0, 1};
  m.Diffuse = {{1, 1, 0, 1}, {0, 1, 1, 1}};
  return m;
}

// The Mesh object of a saved file: the text after the header line.
std::string MeshObjectOf(const std::string& savedText) {
  // With no newline, find gives npos and npos + 1 wraps to 0, so the whole text is returned.
  return savedText.substr(savedText.find('\n') + 1);
}

std::string FrameAround(const char* name, const D3DXVECTOR3& offset, const std::string& mesh) {
  auto number = [](float value) {
    char buffer[32];
    // Six fixed decimals match the matrix literals below, e.g. 2.5f becomes "2.500000" and -3
    // becomes "-3.000000".
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6).ptr;
    return std::string(buffer, end);
  };
  // Identity rotation, with the offset as the fourth row; the mesh object goes inside the frame
  // before its closing brace.
  return std::string("Frame ") + name + " {\n FrameTransformMatrix {\n" +
         "  1.000000,0.000000,0.000000,0.000000,\n  0.000000,1.000000,0.000000,0.000000,\n" +
         "  0.000000,0.000000,1.000000,0.000000,\n  " + number(offset.x) + "," + number(offset.y) + "," +
         number(offset.z) + ",1.000000;;\n }\n" + mesh + "}\n";
}

class XDeclDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    D3DPRESENT_PARAMETERS parameters;
    parameters.Windowed = TRUE;
    ComPtr<IDirect3D9> direct3D(Direct3DCreate9(D3D_SDK_VERSION));
    // An ASSERT in SetUp stops the test before any test body runs without a device.
    ASSERT_EQ(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                     D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                                     Device.ReleaseAndGetAddressOf()),
              D3D_OK);
  }

  void TearDown() override {
    // Runs after failing tests too, so every file that TempFile named is removed.
    for (const std::filesystem::path& file : Written) std::filesystem::remove(file);
  }

  ComPtr<ID3DXMesh> Build(const SourceMesh& source) {
    ComPtr<ID3DXMesh> mesh;
    // No 32-bit index flag is passed, so the index buffer holds 16-bit indices, matching the
    // uint16_t copy below.
    EXPECT_EQ(D3DXCreateMeshFVF(static_cast<DWORD>(source.Attributes.size()),
                                static_cast<DWORD>(source.Vertices.size()), D3DXMESH_MANAGED, TwoSets,
                                Device.Get(), mesh.ReleaseAndGetAddressOf()),
              D3D_OK);
    void* data = nullptr;
    mesh->LockVertexBuffer(0, &data);
    std::memcpy(data, source.Vertices.data(), source.Vertices.size() * sizeof(Vertex40));
    mesh->UnlockVertexBuffer();
    mesh->LockIndexBuffer(0, &data);
    std::memcpy(data, source.Indices.data(), source.Indices.size() * sizeof(uint16_t));
    mesh->UnlockIndexBuffer();
    DWORD* attributes = nullptr;
    mesh->LockAttributeBuffer(0, &attributes);
    std::copy(source.Attributes.begin(), source.Attributes.end(), attributes);
    mesh->UnlockAttributeBuffer();
    return mesh;
  }

  std::string TempFile(const char* name) {
    // The process id keeps concurrent runs from sharing a file. The path is recorded before it is
    // returned, so a test can take Written.back() right after Save.
    Written.push_back(std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "_" + name));
    return Written.back().string();
  }

  // Saved through D3DXSaveMeshToXA; the file's text.
  std::string Save(const SourceMesh& source, const char* fileName) {
    ComPtr<ID3DXMesh> mesh = Build(source);
    // The vector value-initialises each material, so only Diffuse is set, other colours are zero
    // and texture names are null.
    std::vector<D3DXMATERIAL> materials(source.Diffuse.size());
    for (size_t i = 0; i < materials.size(); ++i) materials[i].MatD3D.Diffuse = source.Diffuse[i];
    const std::string file = TempFile(fileName);
    EXPECT_EQ(D3DXSaveMeshToXA(file.c_str(), mesh.Get(), nullptr, materials.data(), nullptr,
                               static_cast<DWORD>(materials.size()), D3DXF_FILEFORMAT_TEXT),
              D3D_OK);
    std::string text;
    // The saved text is returned so tests can splice its Mesh object into larger files.
    EXPECT_TRUE(ReadFileBytes(file, text));
    return text;
  }

  Loaded Load(const std::string& file) {
    Loaded out;
    ID3DXMesh* mesh = nullptr;
    out.Result =
        D3DXLoadMeshFromXA(file.c_str(), D3DXMESH_MANAGED, Device.Get(), nullptr,
                           out.Materials.ReleaseAndGetAddressOf(), nullptr, &out.MaterialCount, &mesh);
    // Null when the load fails; the broken-fixture test checks exactly that.
    out.Mesh = ComPtr<ID3DXMesh>(mesh);
    out.Warning = D3DXLastErrorText();
    return out;
  }

  Loaded LoadText(const std::string& text) {
    Loaded out;
    ID3DXMesh* mesh = nullptr;
    // Loads from memory, so CornerMesh texts need no temporary file.
    out.Result = D3DXLoadMeshFromXInMemory(text.data(), static_cast<DWORD>(text.size()), D3DXMESH_MANAGED,
                                           Device.Get(), nullptr, out.Materials.ReleaseAndGetAddressOf(),
                                           nullptr, &out.MaterialCount, &mesh);
    out.Mesh = ComPtr<ID3DXMesh>(mesh);
    out.Warning = D3DXLastErrorText();
    return out;
  }

  ComPtr<IDirect3DDevice9> Device;
  std::vector<std::filesystem::path> Written;
};

TEST_F(XDeclDataTest, SavedMeshLoadsBackWithBothCoordinateSets) {
  const SourceMesh roof = RoofMesh();
  // Save's TempFile call is the last push into Written, so Written.back() is the saved file.
  Save(roof, "zarv_decl_roof.x");
  const Loaded x = Load(Written.back().string());
  ASSERT_EQ(x.Result, D3D_OK) << x.Warning;
  EXPECT_EQ(x.Warning, "");
  EXPECT_EQ(x.Mesh->GetFVF(), TwoSets);
  // Both sides are sorted face lists, so this holds whatever order the importer gives faces and
  // vertices.
  EXPECT_EQ(FacesOf(x), FacesOf(roof, {0, 0, 0}));
}

TEST_F(XDeclDataTest, SavedMeshesInFramesKeepTheirOwnSecondCoordinates) {
  const SourceMesh roof = RoofMesh();
  const SourceMesh wall = WallMesh();
  const D3DXVECTOR3 roofAt{10, 0, 0};
  const D3DXVECTOR3 wallAt{0, -3, 2.5f};
  // Each saved file's header line is dropped by MeshObjectOf, so one header opens the combined
  // text.
  const std::string text = "xof 0303txt 0032\n\n" +
                           FrameAround("Roof", roofAt, MeshObjectOf(Save(roof, "zarv_decl_roof.x"))) +
                           FrameAround("Wall", wallAt, MeshObjectOf(Save(wall, "zarv_decl_wall.x")));
  const std::string file = TempFile("zarv_decl_frames.x");
  ASSERT_TRUE(WriteFileBytes(file, text));

  const Loaded x = Load(file);
  ASSERT_EQ(x.Result, D3D_OK) << x.Warning;
  EXPECT_EQ(x.Warning, "");
  EXPECT_EQ(x.Mesh->GetFVF(), TwoSets);
  // The importer joins both meshes into one: 3 roof materials plus 2 wall materials.
  EXPECT_EQ(x.MaterialCount, 5u);
  std::vector<MeshFace> expected = FacesOf(roof, roofAt);
  const std::vector<MeshFace> wallFaces = FacesOf(wall, wallAt);
  expected.insert(expected.end(), wallFaces.begin(), wallFaces.end());
  // The loaded faces come back as one sorted list, so the concatenated expectation is re-sorted to
  // match.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FacesOf(x), expected);
}

// decl_data_frames.x: a quad and a triangle of two materials in a frame, the normal
// before the coordinates in its DeclData; a triangle with vertex colours of its own in a
// second frame; a mesh without DeclData in a third.
TEST_F(XDeclDataTest, HandWrittenFileGivesEachCornerItsVertexCoordinates) {
  const Loaded x = Load(TestFile("decl_data_frames.x"));
  ASSERT_EQ(x.Result, D3D_OK) << x.Warning;
  EXPECT_EQ(x.Warning, "");
  EXPECT_EQ(x.Mesh->GetFVF(), TwoSets);
  EXPECT_EQ(x.Mesh->GetNumFaces(), 5u);

  // (material blue, position) -> second coordinates. Grey has blue 0.5, Blue 1.
  using Key = std::tuple<float, float, float, float>;
  // Positions already include each frame's offset (z 5 and z 9 for the second and third frames).
  // Corner (-9, 1, 0) appears under both blues, shared by the two materials of the first mesh,
  // with the same coordinates. The third mesh has no DeclData and expects zeros.
  std::map<Key, std::array<float, 2>> expected = {
      {{0.5f, -10, 0, 0}, {0.1f, 0.2f}}, {{0.5f, -9, 0, 0}, {1.5f, -2.25f}},
      {{0.5f, -9, 1, 0}, {3, 4}},        {{0.5f, -10, 1, 0}, {0.3f, 0.7f}},
      {{1, -9, 1, 0}, {3, 4}},           {{1, -9.5f, 2, 0}, {100, 0.001f}},
      {{1, -10, 1, 0}, {-8.5f, 9.125f}}, {{0.5f, 0, 0, 5}, {7, -1}},
      {{0.5f, 0, 2, 5}, {0.25f, 0.5f}},  {{0.5f, 2, 0, 5}, {1e-7f, 65536.5f}},
      {{0.5f, 0, 0, 9}, {0, 0}},         {{0.5f, 1, 0, 9}, {0, 0}},
      {{0.5f, 0, 1, 9}, {0, 0}}};
  std::map<Key, int> seen;
  for (const MeshFace& face : FacesOf(x)) {
    for (const FaceCorner& c : {std::get<1>(face), std::get<2>(face), std::get<3>(face)}) {
      // Index 2 of the face key is the blue channel of the material's diffuse colour.
      const Key key{std::get<0>(face)[2], c[0], c[1], c[2]};
      // ASSERT leaves the test at the first unknown corner, so expected[key] below never inserts a
      // default entry.
      ASSERT_TRUE(expected.count(key)) << c[0] << " " << c[1] << " " << c[2];
      EXPECT_EQ(c[8], expected[key][0]) << c[0] << " " << c[1] << " " << c[2];
      EXPECT_EQ(c[9], expected[key][1]) << c[0] << " " << c[1] << " " << c[2];
      ++seen[key];
    }
  }
  // Every expected corner must be seen at least once; an unseen entry would mean a vertex lost in
  // loading.
  EXPECT_EQ(seen.size(), expected.size());
}

// A one-triangle mesh with normals and first coordinates; `declData` goes where the
// mesh's children are, `after` after the mesh.
std::string CornerMesh(const std::string& declData, const std::string& after = "") {
  // The triangle's corners are (0,0,0), (0,1,0) and (1,0,0). declData lands inside Mesh after
  // MeshTextureCoords; `after` lands at top level.
  return "xof 0303txt 0032\n"
         "Mesh Corner {\n 3;\n 0.000000;0.000000;0.000000;,\n 0.000000;1.000000;0.000000;,\n"
         " 1.000000;0.000000;0.000000;;\n 1;\n 3;0,1,2;;\n"
         " MeshNormals {\n  1;\n  0.000000;0.000000;-1.000000;;\n  1;\n  3;0,0,0;;\n }\n"
         " MeshTextureCoords {\n  3;\n  0.000000;1.000000;,\n  0.000000;0.000000;,\n  1.000000;1.000000;;\n "
         "}\n" +
         declData + "}\n" + after;
}

// 1.0, 2.0, 3.0, 4.0, 5.0, 6.0 as float bits.
const std::string SixFloats = "1065353216,1073741824,1077936128,1082130432,1084227584,1086324736;";

TEST_F(XDeclDataTest, BlocksThatDoNotFitAreLeftOutWithAWarning) {
  struct Case {
    const char* Name;
    std::string Text;
    const char* Warning;
  };
  // One FLOAT2 element for coordinate set 1 (type 1, method 0, usage 5, index 1): 2 DWORDs per
  // vertex, so the 3 vertices need 6.
  const std::string good = " DeclData {\n  1;\n  1;0;5;1;;\n  6;\n  " + SixFloats + "\n }\n";
  // Every case must still load the triangle with only its first coordinates. The warning only has
  // to contain the given text: "missing element" declares 2 elements but gives one, so only the
  // common prefix is checked. 4294967296 is one past the largest DWORD, and 100000 is above the
  // element limit.
  const Case cases[] = {
      {"count too small", CornerMesh(" DeclData { 1; 1;0;5;1;; 5; 1,2,3,4,5; }\n"),
       "DeclData block of mesh 1 ignored: it holds 5 DWORDs where 3 vertices of 2 DWORDs need 6"},
      {"data ends early", CornerMesh(" DeclData { 1; 1;0;5;1;; 6; 1,2,3,4; }\n"),
       "DeclData block of mesh 1 ignored: its data ends after 4 of 6 DWORDs"},
      {"no data", CornerMesh(" DeclData { 1; 1;0;5;1;; 6; }\n"),
       "DeclData block of mesh 1 ignored: its data ends after 0 of 6 DWORDs"},
      {"more data", CornerMesh(" DeclData { 1; 1;0;5;1;; 6; 1,2,3,4,5,6,7,8; }\n"),
       "DeclData block of mesh 1 ignored: it holds more data than its 6 DWORDs"},
      {"unknown type", CornerMesh(" DeclData { 1; 42;0;5;1;; 6; 1,2,3,4,5,6; }\n"),
       "DeclData block of mesh 1 ignored: vertex element 1 has the unknown type 42"},
      {"missing element", CornerMesh(" DeclData { 2; 1;0;5;1;; 6; 1,2,3,4,5,6; }\n"),
       "DeclData block of mesh 1 ignored:"},
      {"cut element", CornerMesh(" DeclData { 1; 1;0; }\n"),
       "DeclData block of mesh 1 ignored: vertex element 1 is incomplete"},
      {"too many elements", CornerMesh(" DeclData { 100000; 1;0;5;1;; 6; 1,2,3,4,5,6; }\n"),
       "DeclData block of mesh 1 ignored: it declares 100000 vertex elements"},
      {"float in data", CornerMesh(" DeclData { 1; 1;0;5;1;; 6; 1,2,0.5,4,5,6; }\n"),
       "DeclData block of mesh 1 ignored: DWORD 3 of its data is not a DWORD"},
      {"negative", CornerMesh(" DeclData { 1; 1;0;5;1;; 6; 1,2,3,-4,5,6; }\n"),
       "DeclData block of mesh 1 ignored: DWORD 4 of its data is not a DWORD"},
      {"beyond a DWORD", CornerMesh(" DeclData { 1; 1;0;5;1;; 6; 1,2,3,4,5,4294967296; }\n"),
       "DeclData block of mesh 1 ignored: DWORD 6 of its data is not a DWORD"},
      {"no count", CornerMesh(" DeclData { x; }\n"),
       "DeclData block of mesh 1 ignored: its element count is not a number"},
      {"three floats", CornerMesh(" DeclData { 1; 2;0;5;1;; 9; 1,2,3,4,5,6,7,8,9; }\n"),
       "DeclData block of mesh 1 ignored: its second texture coordinates are of type 2, not FLOAT2"},
      {"outside a mesh", CornerMesh("", good), "DeclData block outside a mesh ignored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Loaded x = LoadText(c.Text);
    ASSERT_EQ(x.Result, D3D_OK) << x.Warning;
    // A rejected block must drop only the second set; the mesh keeps its normals and first
    // coordinates.
    EXPECT_EQ(x.Mesh->GetFVF(), OneSet);
    EXPECT_EQ(x.Mesh->GetNumFaces(), 1u);
    EXPECT_NE(x.Warning.find(c.Warning), std::string::npos) << x.Warning;
  }
}

TEST_F(XDeclDataTest, ASecondBlockForTheSameCoordinatesIsIgnored) {
  // The first block holds 1.0 to 6.0 and the second all zeros; the first block's values must
  // survive.
  const std::string twice = " DeclData {\n  1;\n  1;0;5;1;;\n  6;\n  " + SixFloats +
                            "\n }\n DeclData { 1; 1;0;5;1;; 6; 0,0,0,0,0,0; }\n";
  const Loaded x = LoadText(CornerMesh(twice));
  ASSERT_EQ(x.Result, D3D_OK) << x.Warning;
  EXPECT_EQ(x.Mesh->GetFVF(), TwoSets);
  EXPECT_EQ(x.Warning, "DeclData block of mesh 1 ignored: the mesh has second texture coordinates already");
  std::map<float, std::array<float, 2>> byY;  // the triangle's corners differ in y and x
  for (const MeshFace& face : FacesOf(x)) {
    for (const FaceCorner& c : {std::get<1>(face), std::get<2>(face), std::get<3>(face)})
      byY[c[0] * 10 + c[1]] = {c[8], c[9]};
  }
  EXPECT_EQ(byY[0], (std::array<float, 2>{1, 2}));
  EXPECT_EQ(byY[1], (std::array<float, 2>{3, 4}));
  EXPECT_EQ(byY[10], (std::array<float, 2>{5, 6}));
}

TEST_F(XDeclDataTest, BlockWithoutSecondCoordinatesChangesNothing) {
  // A tangent (FLOAT3, usage 6) per vertex: data this loader does not read.
  const Loaded withTangents = LoadText(CornerMesh(" DeclData { 1; 2;0;6;0;; 9; 1,2,3,4,5,6,7,8,9; }\n"));
  const Loaded plain = LoadText(CornerMesh(""));
  ASSERT_EQ(withTangents.Result, D3D_OK) << withTangents.Warning;
  ASSERT_EQ(plain.Result, D3D_OK);
  EXPECT_EQ(withTangents.Warning, "");
  EXPECT_EQ(withTangents.Mesh->GetFVF(), OneSet);
  // The block must not change the vertex count or the faces compared with a mesh without it.
  EXPECT_EQ(withTangents.Mesh->GetNumVertices(), plain.Mesh->GetNumVertices());
  EXPECT_EQ(FacesOf(withTangents), FacesOf(plain));
}

TEST_F(XDeclDataTest, BrokenFixturesLoadWithoutTheSecondSetOrFailCleanly) {
  struct Case {
    const char* File;
    bool Loads;
    const char* Text;
  };
  const Case cases[] = {
      {"decl_data_wrong_count.x", true, "it holds 5 DWORDs where 3 vertices of 2 DWORDs need 6"},
      {"decl_data_short.x", true, "its data ends after 4 of 6 DWORDs"},
      {"decl_data_cut_off.x", false, "X file could not be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    const std::string file = TestFile(c.File);
    const Loaded x = Load(file);
    EXPECT_EQ(SUCCEEDED(x.Result), c.Loads) << x.Warning;
    // rfind at position 0 is a starts-with test: warnings from file loads begin with the path and
    // ": ".
    EXPECT_EQ(x.Warning.rfind(file + ": ", 0), 0u) << x.Warning;  // named after the file
    EXPECT_NE(x.Warning.find(c.Text), std::string::npos) << x.Warning;
    if (!c.Loads) {
      // A failed load must leave no mesh behind.
      EXPECT_FALSE(x.Mesh);
      continue;
    }
    ASSERT_TRUE(x.Mesh);
    EXPECT_EQ(x.Mesh->GetFVF(), OneSet);
  }
}

// Calls the scanner directly on text, with no device, so it is a plain TEST rather than a fixture
// test.
TEST(XDeclDataScan, ReadsOnlyWhatItCanMatch) {
  // Meshes are numbered across the file; a mesh without DeclData keeps its numbers.
  std::string text;
  ASSERT_TRUE(ReadFileBytes(TestFile("decl_data_frames.x"), text));
  const XDeclDataScan scan = ScanXDeclData(text);
  ASSERT_EQ(scan.Meshes.size(), 3u);
  EXPECT_TRUE(scan.Warnings.empty());
  // The first mesh has 6 vertices and the second 3, so the third starts at 9.
  EXPECT_EQ(scan.Meshes[1].FirstVertex, 6u);
  // Counts the mesh's own MeshVertexColors set; the tag set is not counted.
  EXPECT_EQ(scan.Meshes[1].ColourSets, 1u);
  EXPECT_EQ(scan.Meshes[2].FirstVertex, 9u);
  ASSERT_NE(FindSecondTexCoord(scan, 8), nullptr);
  // Source vertex 8 is the third vertex of mesh 2, the corner (2, 0, 5) in the table above.
  EXPECT_EQ(FindSecondTexCoord(scan, 8)->y, 65536.5f);
  // Vertex 9 opens the mesh without DeclData, and 12 lies past the last mesh's three vertices;
  // both give null.
  EXPECT_EQ(FindSecondTexCoord(scan, 9), nullptr);
  EXPECT_EQ(FindSecondTexCoord(scan, 12), nullptr);

  // Only the tag colours name source vertices.
  uint32_t vertex = 0;
  // Only a red that is a whole, non-negative number, with green -1, blue -2 and alpha -3 exactly,
  // names a source vertex.
  EXPECT_TRUE(SourceVertexOfTag(7, -1, -2, -3, &vertex));
  EXPECT_EQ(vertex, 7u);
  EXPECT_FALSE(SourceVertexOfTag(7, 0, 0, 1, &vertex));
  EXPECT_FALSE(SourceVertexOfTag(2.5f, -1, -2, -3, &vertex));
  EXPECT_FALSE(SourceVertexOfTag(-1, -1, -2, -3, &vertex));

  // Files without DeclData are not looked at; binary ones and unreadable structures warn.
  EXPECT_TRUE(ScanXDeclData("xof 0303txt 0032\nMesh {").Meshes.empty());
  // The length is given because the literal holds a "\0" that would otherwise end it: 16 header
  // bytes, 2 control bytes and 8 letters.
  const XDeclDataScan binary = ScanXDeclData(std::string("xof 0303bin 0032\x01\0DeclData", 26));
  ASSERT_EQ(binary.Warnings.size(), 1u);
  EXPECT_EQ(binary.Warnings[0], "DeclData blocks ignored: they are read from text files only");
  std::string deep = "xof 0303txt 0032\n";
  // 100000 open frames are far past the scanner's nesting limit, so the scan gives up.
  for (int i = 0; i < 100000; ++i) deep += "Frame {";
  deep += "DeclData";
  const XDeclDataScan nested = ScanXDeclData(deep);
  // Giving up drops all coordinates and leaves exactly one warning.
  EXPECT_FALSE(nested.HasSecondTexCoords());
  ASSERT_EQ(nested.Warnings.size(), 1u);
  EXPECT_EQ(nested.Warnings[0], "DeclData blocks ignored: the structure of the file could not be followed");
}

}  // namespace

}  // namespace zarv::platform
