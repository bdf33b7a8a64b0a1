/*
 * These tests cover the mesh objects. They load z3d and X mesh files into device meshes with
 * 40-byte vertices, along with their materials, textures, bounding boxes and bone weights. They
 * also cover the reflection-target rule for texture names, texture lookup by name, and drawing
 * through a recording device that captures the state of each draw. The fixture gives each test a
 * content folder, a recording device and fresh texture and material managers. Helpers build a
 * small in-memory z3d mesh and write it with WriteZ3dBytes, so that Load reads it back through the
 * real reader. Parameterised tables cover texture lookup, reflection names and broken meshes.
 */
#include "engine/render/mesh_objects.h"

#include <gtest/gtest.h>

#include "engine/foundation/namespaces.h"
#include "engine/meshformats/z3d_file.h"
#include "engine/render/d3d_init.h"
#include "engine/render/testing/render_test_support.h"
#include "engine/render/texture_manager.h"
#include "platform/fs/content_path.h"

namespace zarv::engine {

using namespace zarv::platform;

using rendertest::SolidBmp;

namespace {

// Every vertex gets the upward normal (0, 1, 0), which is why the loaded vertices are expected to
// have Normal.y equal to 1.
TX2Z3D_Vertex Vertex(float x, float y, float z, float u, float v) {
  TX2Z3D_Vertex vertex;
  vertex.Position = {x, y, z};
  vertex.Normal = {0, 1, 0};
  vertex.TexCoord = {u, v};
  return vertex;
}

TX2Z3D_Triangle Triangle(int32_t a, int32_t b, int32_t c, int32_t material) {
  TX2Z3D_Triangle triangle;
  triangle.Indices[0] = a;
  triangle.Indices[1] = b;
  triangle.Indices[2] = c;
  triangle.MaterialIndex = material;
  return triangle;
}

// The colours are distinct so each one can be traced into the loaded D3DMATERIAL9. Ambient is not
// set here, yet the tests expect a white ambient for textured materials, so that colour comes from
// the loader.
TX2Z3D_Material Material(const std::string& texture) {
  TX2Z3D_Material material;
  material.Diffuse = {0.5f, 0.6f, 0.7f, 0.8f};
  material.Specular = {0.1f, 0.2f, 0.3f, 0};
  material.Emissive = {0.01f, 0.02f, 0.03f, 0};
  material.Power = 12;
  material.TextureFileName = texture;
  return material;
}

// A 2 x 2 m floor square around the origin in two triangles with one material each.
TX2Z3D_Mesh FloorSquare(const std::string& texture0 = "floor.bmp", const std::string& texture1 = "") {
  TX2Z3D_Mesh mesh;
  // Vertex 3 sits at x = 1, z = -1. Its second texture coordinate is the ground position, so the
  // load test expects TexCoord2 = (1, -1).
  mesh.Vertices = {Vertex(-1, 0, -1, 0, 1), Vertex(-1, 0, 1, 0, 0), Vertex(1, 0, 1, 1, 0),
                   Vertex(1, 0, -1, 1, 1)};
  // Triangle 0 uses material 0 and triangle 1 uses material 1, giving two subsets. The draw tests
  // expect indices {0, 1, 2} and {0, 2, 3} for them.
  mesh.Triangles = {Triangle(0, 1, 2, 0), Triangle(0, 2, 3, 1)};
  mesh.Materials = {Material(texture0), Material(texture1)};
  // The translation (1, 2, 3) reappears as LocalMatrix.m42 = 2. The bounding box stays in local
  // coordinates, so its centre remains at x = 0.
  D3DXMatrixTranslation(&mesh.Transform, 1, 2, 3);
  return mesh;
}

// On a write failure, this records a non-fatal expectation with the reader's reason and returns an
// empty string. The calling test then fails later at Load instead of stopping here.
std::string Z3dBytes(const TX2Z3D_Mesh& mesh) {
  const TResult<std::string> written = WriteZ3dBytes(mesh, false);
  EXPECT_TRUE(written.Ok()) << (written.Ok() ? "" : written.Report().Reason);
  const std::string bytes = written.Ok() ? written.Value() : std::string();
  return bytes;
}

class MeshTest : public rendertest::ContentFolderTest {
 protected:
  void SetUp() override {
    ContentFolderTest::SetUp();
    // The recording device keeps every draw, with its indices, stride and device state, in
    // recording_->Draws for the draw tests.
    recording_ = CreateRecordingDevice();
    // The material manager is created after the texture manager.
    context_.TextureManager = std::make_unique<TTextureMan>(context_);
    context_.MaterialManager = std::make_unique<TMaterialMan>(context_);
    context_.TextureLoadAllowance = 10;
  }
  void TearDown() override {
    // Some tests point MaterialOverride at a local object, so it is cleared before the managers
    // and the content folder are torn down.
    context_.MaterialOverride = nullptr;
    // Textures are unbound from stages 0 to 7 before the material manager is dropped, so the
    // device is left holding no texture the tests set.
    for (DWORD stage = 0; stage < 8; ++stage) context_.D3DDevice->SetTexture(stage, nullptr);
    context_.MaterialManager.reset();
    ContentFolderTest::TearDown();
  }
  rendertest::RecordingBackend* recording_ = nullptr;
};

}  // namespace

TEST_F(MeshTest, Z3dFileBuildsVerticesIndicesSubsetsAndMaterials) {
  WriteFile("models\\tex\\floor.bmp", SolidBmp(2, 2, 0x00FF00));
  WriteFile("models\\floor.z3d", Z3dBytes(FloorSquare()));
  TD3DMeshFileObject object;
  ASSERT_TRUE(object.Load(context_, "models\\floor.z3d", "models\\tex\\"));
  EXPECT_TRUE(object.Loaded);
  EXPECT_EQ(object.FileName, "models\\floor.z3d");
  ASSERT_TRUE(object.Mesh);
  EXPECT_EQ(object.Mesh->GetNumVertices(), 4u);
  EXPECT_EQ(object.Mesh->GetNumFaces(), 2u);
  EXPECT_EQ(object.Mesh->GetFVF(), MeshVertexFvf);
  // 40 bytes is the position (12), the normal (12) and two texture coordinate pairs (8 + 8).
  EXPECT_EQ(object.Mesh->GetNumBytesPerVertex(), 40u);

  const auto* vertices = reinterpret_cast<const TMeshVertex*>(object.Mesh->VertexData());
  EXPECT_EQ(vertices[2].Position.x, 1.0f);
  EXPECT_EQ(vertices[2].Normal.y, 1.0f);
  EXPECT_EQ(vertices[2].TexCoord.x, 1.0f);
  // The second texture coordinate is the ground position (x, z).
  EXPECT_EQ(vertices[3].TexCoord2.x, 1.0f);
  EXPECT_EQ(vertices[3].TexCoord2.y, -1.0f);
  const uint16_t* indices = object.Mesh->IndexData();
  // The index buffer holds 16-bit indices in the same order as the triangles in the file.
  EXPECT_EQ((std::vector<uint16_t>(indices, indices + 6)), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
  // Each face's attribute is its triangle's material index, so the two faces form subsets 0 and 1.
  EXPECT_EQ(object.Mesh->AttributeData()[0], 0u);
  EXPECT_EQ(object.Mesh->AttributeData()[1], 1u);

  ASSERT_EQ(object.Materials.size(), 2u);
  // An untextured material keeps an empty name, so TextureNames stays aligned with Materials by
  // index.
  EXPECT_EQ(object.TextureNames, (std::vector<std::string>{"floor.bmp", ""}));
  const D3DMATERIAL9& m = object.Materials[0].Material;
  EXPECT_EQ(m.Diffuse.b, 0.7f);
  EXPECT_EQ(m.Diffuse.a, 0.8f);
  EXPECT_EQ(m.Ambient.r, 1.0f);
  EXPECT_EQ(m.Ambient.a, 1.0f);
  EXPECT_EQ(m.Specular.g, 0.2f);
  EXPECT_EQ(m.Emissive.b, 0.03f);
  EXPECT_EQ(m.Power, 12.0f);
  const int32_t floor = object.Materials[0].TextureIndex;
  ASSERT_GE(floor, 0);
  // The texture is registered under the texture folder plus the file name.
  EXPECT_EQ(context_.TextureManager->Item(floor).Name, "models\\tex\\floor.bmp");
  EXPECT_EQ(object.LocalMatrix.m42, 2.0f);

  // The box spans x and z from -1 to 1 and is flat at y = 0. This gives a half extent of 1, a
  // centre of 0 and axes aligned with the world.
  EXPECT_EQ(object.BoxMin.x, -1.0f);
  EXPECT_EQ(object.BoxMax.z, 1.0f);
  EXPECT_EQ(object.BoxMax.y, 0.0f);
  EXPECT_EQ(object.Box.HalfExtents[0], 1.0f);
  EXPECT_EQ(object.Box.Center.x, 0.0f);
  EXPECT_EQ(object.Box.Axes[2].z, 1.0f);
  EXPECT_TRUE(object.BoneNames.empty());
  EXPECT_TRUE(object.VertexBones.empty());
}

TEST_F(MeshTest, ExtensionDecidesTheReader) {
  WriteFile("model.x3", Z3dBytes(FloorSquare("", "")));
  TD3DMeshFileObject z3d;
  // ".x3" is not the X extension, so the z3d reader takes the file and succeeds.
  EXPECT_TRUE(z3d.Load(context_, "model.x3", ""));
  // Upper-case .X goes to the X loader, which cannot read z3d bytes.
  WriteFile("model.X", Z3dBytes(FloorSquare("", "")));
  TD3DMeshFileObject x;
  EXPECT_FALSE(x.Load(context_, "model.X", ""));
  EXPECT_FALSE(x.Loaded);
  EXPECT_TRUE(reports_.empty());  // the z3d reader was not asked
}

namespace {

// InFolder and InTextureFolder decide where wall.bmp is written. Registered is the name the
// texture manager is expected to hold, and Warning says whether the not-found message is logged.
struct AssignCase {
  const char* Name;
  bool InFolder, InTextureFolder;
  const char* Registered;
  bool Warning;
};
void PrintTo(const AssignCase& c, std::ostream* out) {
  *out << c.Name;
}

}  // namespace

class MeshAssignTexture : public MeshTest, public ::testing::WithParamInterface<AssignCase> {};

TEST_P(MeshAssignTexture, LooksInTheFolderThenTheMainTextureFolder) {
  const AssignCase& c = GetParam();
  if (c.InFolder) WriteFile("obj\\tex\\wall.bmp", SolidBmp(2, 2, 0));
  if (c.InTextureFolder) WriteFile("texture\\wall.bmp", SolidBmp(2, 2, 0));
  TD3DMeshObject object;
  object.Context = &context_;
  object.Materials.assign(1, context_.DefaultMaterial);
  object.AssignTexture("obj\\tex\\", "wall.bmp", 0);
  // A texture is registered even when the file exists nowhere. The "Nowhere" case then holds the
  // bare name and also logs the warning.
  ASSERT_GE(object.Materials[0].TextureIndex, 0);
  EXPECT_EQ(context_.TextureManager->Item(object.Materials[0].TextureIndex).Name, c.Registered);
  const std::vector<std::string> expected =
      c.Warning ? std::vector<std::string>{"Did not find texture file \"wall.bmp\"!"}
                : std::vector<std::string>{};
  EXPECT_EQ(LogMessages(), expected);
}

// In the "Both" case, the object's own folder wins over the main "texture\\" folder.
INSTANTIATE_TEST_SUITE_P(Table, MeshAssignTexture,
                         ::testing::Values(AssignCase{"Both", true, true, "obj\\tex\\wall.bmp", false},
                                           AssignCase{"MainOnly", false, true, "texture\\wall.bmp", false},
                                           AssignCase{"Nowhere", false, false, "wall.bmp", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

namespace {

// Target is the expected MeshEnvMap flag and Index the expected ReflexionIndex for the texture
// name in Name.
struct ReflexionCase {
  const char* Name;
  bool Target;
  int Index;
};
void PrintTo(const ReflexionCase& c, std::ostream* out) {
  *out << c.Name;
}

}  // namespace

class ReflectionTargetRule : public ::testing::TestWithParam<ReflexionCase> {};

TEST_P(ReflectionTargetRule, MarksReflexionTextures) {
  TMaterialProp material;
  ApplyReflectionTargetRule(GetParam().Name, material);
  EXPECT_EQ(material.MeshEnvMap, GetParam().Target);
  EXPECT_EQ(material.ReflexionIndex, GetParam().Index);
}

// Only the lower-case prefix directly followed by a digit, with a single lower-case ".bmp" ending,
// is accepted. "reflexion258.bmp" yields index 2, so only the first digit counts. Upper case
// anywhere, a prefix inside the name, no digit, a doubled or missing extension and the empty name
// all give false and 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ReflectionTargetRule,
    ::testing::Values(ReflexionCase{"reflexion2.bmp", true, 2}, ReflexionCase{"reflexion258.bmp", true, 2},
                      ReflexionCase{"reflexionA.bmp", false, 0}, ReflexionCase{"myreflexion2.bmp", false, 0},
                      ReflexionCase{"Reflexion2.bmp", false, 0}, ReflexionCase{"reflexion2.BMP", false, 0},
                      ReflexionCase{"reflexion.bmp", false, 0}, ReflexionCase{"reflexion2.bmp.bmp", false, 0},
                      ReflexionCase{"reflexion", false, 0}, ReflexionCase{"", false, 0}));

TEST_F(MeshTest, Z3dMaterialsFollowTheReflectionTargetRule) {
  TD3DMeshFileObject object;
  // LoadFromZ3d takes the mesh in memory, skipping the file reader but still building materials.
  ASSERT_TRUE(object.LoadFromZ3d(context_, FloorSquare("reflexion2.bmp", "reflexionA.bmp"), "floor.z3d", ""));
  EXPECT_TRUE(object.Materials[0].MeshEnvMap);
  EXPECT_EQ(object.Materials[0].ReflexionIndex, 2);
  EXPECT_FALSE(object.Materials[1].MeshEnvMap);
}

TEST(MeshFindMaterial, CountsMatchesIgnoringLetterCase) {
  TD3DMeshObject object;
  // An empty name list gives -1.
  EXPECT_EQ(object.FindMaterial("glass.bmp", 0), -1);
  object.TextureNames = {"glass.bmp", "wall.bmp", "GLASS.BMP", "glass.bmp"};
  // The second argument is how many case-insensitive matches to skip. With matches at 0, 2 and 3,
  // skipping 0, 1 and 2 returns those indices, and skipping 3 returns -1.
  EXPECT_EQ(object.FindMaterial("Glass.bmp", 0), 0);
  EXPECT_EQ(object.FindMaterial("Glass.bmp", 1), 2);
  EXPECT_EQ(object.FindMaterial("Glass.bmp", 2), 3);
  EXPECT_EQ(object.FindMaterial("Glass.bmp", 3), -1);
  EXPECT_EQ(object.FindMaterial("door.bmp", 0), -1);
}

TEST_F(MeshTest, BoneWeightsAreNormalisedWithTheDominantBone) {
  TX2Z3D_Mesh mesh = FloorSquare("", "");
  TX2Z3D_Weights first, second;
  first.BoneName = "arm";
  // Vertex 0: weights 1 and 3. Vertex 1: weight 0 only. Vertex 2: named twice by the first
  // bone (the first entry counts) and tied with the second. Vertex 3: named by no bone.
  // Index 9 names no vertex and is passed over.
  first.VertexIndices = {0, 1, 2, 2, 9};
  first.Weights = {1, 0, 2, 5, 1};
  second.BoneName = "hand";
  second.VertexIndices = {0, 2};
  second.Weights = {3, 2};
  mesh.Bones = {first, second};
  TD3DMeshFileObject object;
  ASSERT_TRUE(object.LoadFromZ3d(context_, mesh, "arm.z3d", ""));
  EXPECT_EQ(object.BoneNames, (std::vector<std::string>{"arm", "hand"}));
  ASSERT_EQ(object.BoneWeights.size(), 4u);
  // Vertex 0 has weights 1 and 3, totalling 4, so they become 0.25 and 0.75.
  EXPECT_EQ(object.BoneWeights[0], (std::vector<float>{0.25f, 0.75f}));
  // A vertex whose only weight is 0 ends with no weights, as does a vertex that no bone names.
  EXPECT_EQ(object.BoneWeights[1], std::vector<float>{});
  // Vertex 2 takes the first arm entry, 2, not 5, and the hand weight 2, giving 0.5 each.
  EXPECT_EQ(object.BoneWeights[2], (std::vector<float>{0.5f, 0.5f}));
  EXPECT_EQ(object.BoneWeights[3], std::vector<float>{});
  // Each vertex's dominant bone is the one with the largest weight: hand (1) for vertex 0. The tie
  // at vertex 2 goes to the earlier bone, arm (0), and vertices without weights get -1.
  EXPECT_EQ(object.VertexBones, (std::vector<int32_t>{1, -1, 0, -1}));
}

namespace {

// Corner replaces the third index of triangle 1, MaterialIndex replaces its material, and Message
// is the expected reason text.
struct BrokenCase {
  const char* Name;
  int32_t Corner;
  int32_t MaterialIndex;
  const char* Message;
};
void PrintTo(const BrokenCase& c, std::ostream* out) {
  *out << c.Name;
}

}  // namespace

class BrokenZ3dMeshes : public MeshTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenZ3dMeshes, AreRejectedBeforeTheDeviceSeesThem) {
  TX2Z3D_Mesh mesh = FloorSquare("", "");
  mesh.Triangles[1].Indices[2] = GetParam().Corner;
  mesh.Triangles[1].MaterialIndex = GetParam().MaterialIndex;
  WriteFile("broken.z3d", Z3dBytes(mesh));
  TD3DMeshFileObject object;
  EXPECT_FALSE(object.Load(context_, "broken.z3d", ""));
  EXPECT_FALSE(object.Loaded);
  // A rejected mesh leaves no device mesh behind.
  EXPECT_FALSE(object.Mesh);
  EXPECT_EQ(LogMessages(), std::vector<std::string>{std::string("The z3d file \"broken.z3d\" is broken: ") +
                                                    GetParam().Message + "!"});
}

// An index equal to the vertex count (4 of 4) is already out of range. 65535 still fits a 16-bit
// index but is rejected the same way, and material 2 of 2 is past the materials.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenZ3dMeshes,
    ::testing::Values(BrokenCase{"PastVertices", 4, 1, "triangle 1 names vertex 4 of 4"},
                      BrokenCase{"FarPastVertices", 65535, 0, "triangle 1 names vertex 65535 of 4"},
                      BrokenCase{"PastMaterials", 3, 2, "triangle 1 names material 2 of 2"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MeshTest, UnreadableFilesFailWithTheReadersMessage) {
  TD3DMeshFileObject missing;
  // A missing file also fails and adds the first report, which is why two reports are expected.
  EXPECT_FALSE(missing.Load(context_, "nothing.z3d", ""));
  std::string cut = Z3dBytes(FloorSquare());
  // Keeping only the first 20 bytes makes the reader run out of data partway through.
  cut.resize(20);
  WriteFile("cut.z3d", cut);
  TD3DMeshFileObject truncated;
  EXPECT_FALSE(truncated.Load(context_, "cut.z3d", ""));
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_EQ(reports_[1].Topic, ReportTopic::Z3dRead);
  // The reader's own message is appended to the fixed "Could not read the z3d file!" text.
  EXPECT_EQ(reports_[1].Reason, "Could not read the z3d file! Versuch hinter dem Dateiende zu lesen");
  EXPECT_FALSE(truncated.Mesh);
}

TEST_F(MeshTest, EmptyZ3dFileGivesNoMesh) {
  WriteFile("empty.z3d", std::string("\x84\x19\x01", 3));
  TD3DMeshFileObject object;
  // This three-byte file must fail to load and build no mesh.
  EXPECT_FALSE(object.Load(context_, "empty.z3d", ""));
  EXPECT_FALSE(object.Loaded);
  EXPECT_FALSE(object.Mesh);
}

TEST_F(MeshTest, DrawFirstSubsetSetsTheWorldAndKeepsTheCallersStates) {
  TD3DMeshFileObject object;
  ASSERT_TRUE(object.LoadFromZ3d(context_, FloorSquare("", ""), "floor.z3d", ""));
  D3DXMatrixTranslation(&object.World, 5, 6, 7);
  // Alpha blending is set by the caller before the draw. The recorded draw still shows it on, so
  // DrawFirstSubset(false) left that state alone.
  context_.D3DDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  context_.D3DDevice->BeginScene();
  EXPECT_EQ(object.DrawFirstSubset(false), D3D_OK);
  context_.D3DDevice->EndScene();
  ASSERT_EQ(recording_->Draws.size(), 1u);
  const auto& draw = recording_->Draws[0];
  EXPECT_EQ(draw.State.World.m41, 5.0f);
  EXPECT_EQ(draw.State.Render(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
  // Only subset 0 is drawn, with the first triangle's indices and the 40-byte stride.
  EXPECT_EQ(draw.Indices, (std::vector<uint16_t>{0, 1, 2}));
  EXPECT_EQ(draw.VertexStride, 40u);
}

TEST_F(MeshTest, RenderAppliesEachMaterialBeforeItsSubset) {
  TD3DMeshFileObject object;
  ASSERT_TRUE(object.LoadFromZ3d(context_, FloorSquare("", ""), "floor.z3d", ""));
  // AlphaMode 2 turns alpha blending on for subset 0 and AlphaMode 0 turns it off for subset 1, so
  // each draw shows the state of its own material.
  object.Materials[0].AlphaMode = 2;
  object.Materials[1].AlphaMode = 0;
  context_.D3DDevice->BeginScene();
  object.Render(true);
  context_.D3DDevice->EndScene();
  ASSERT_EQ(recording_->Draws.size(), 2u);
  EXPECT_EQ(recording_->Draws[0].State.Render(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
  EXPECT_EQ(recording_->Draws[1].State.Render(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(FALSE));
  EXPECT_EQ(recording_->Draws[1].Indices, (std::vector<uint16_t>{0, 2, 3}));
}

TEST_F(MeshTest, RenderWithoutMeshTellsTheUserOncePerObjectThenLogs) {
  TD3DMeshObject object;
  object.Context = &context_;
  object.Materials.assign(2, context_.DefaultMaterial);
  // With materials but no mesh, the first call reports "Nilles Mesh!" to the user.
  object.Render(false);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].Reason, "Nilles Mesh!");
  // Every later frame only logs.
  for (int frame = 0; frame < 3; ++frame) object.Render(false);
  EXPECT_EQ(reports_.size(), 1u);
  // Another object without a mesh is told about once too.
  TD3DMeshObject other;
  other.Context = &context_;
  other.Materials.assign(1, context_.DefaultMaterial);
  other.Render(false);
  other.Render(false);
  EXPECT_EQ(reports_.size(), 2u);
}

TEST_F(MeshTest, DrawSubsetUsesTheOverrideTheChangesAndTheAlternativeMesh) {
  WriteFile("texture\\floor.bmp", SolidBmp(2, 2, 0));
  WriteFile("texture\\other.bmp", SolidBmp(2, 2, 0));
  TD3DMeshFileObject object;
  ASSERT_TRUE(object.LoadFromZ3d(context_, FloorSquare("floor.bmp", ""), "floor.z3d", ""));
  TD3DMeshFileObject alternative;
  ASSERT_TRUE(alternative.LoadFromZ3d(context_, FloorSquare("", ""), "alt.z3d", ""));
  // other.bmp is registered directly so its texture index can be set as the current texture of the
  // change below.
  const int32_t other = context_.TextureManager->GetTexture("texture\\other.bmp", true, false, false, false);
  TTexChangeMaster master(0);
  master.TextureName = "floor.bmp";
  // The change is tied to the master whose TextureName is "floor.bmp". Subset 0, which uses
  // floor.bmp, is therefore drawn with other.bmp on stage 0.
  std::vector<TChangeTex> changes{TChangeTex(&master, nullptr)};
  changes[0].CurrentTexture = other;

  context_.D3DDevice->BeginScene();
  // Geometry comes from the alternative mesh. It has the same floor square, so the recorded draw
  // is still a single draw for subset 0.
  EXPECT_EQ(object.DrawSubset(&changes, nullptr, true, 0, false, alternative.Mesh.Get()), D3D_OK);
  TMaterialProp override = context_.DefaultMaterial;
  override.AlphaMode = 1;
  // With an override of AlphaMode 1, subset 1 draws with alpha testing enabled instead of its own
  // material's state.
  context_.MaterialOverride = &override;
  EXPECT_EQ(object.DrawSubset(nullptr, nullptr, true, 1, false, nullptr), D3D_OK);
  context_.MaterialOverride = nullptr;
  // A subset past the materials draws with the states as they are.
  EXPECT_EQ(object.DrawSubset(nullptr, nullptr, true, 5, false, nullptr), D3D_OK);
  context_.D3DDevice->EndScene();

  // Subset 5 has no faces, so its call returns D3D_OK without a recorded draw.
  ASSERT_EQ(recording_->Draws.size(), 2u);  // subset 5 has no faces
  EXPECT_EQ(recording_->Draws[0].State.Textures[0], context_.TextureManager->Item(other).Texture.Get());
  EXPECT_EQ(recording_->Draws[1].State.Render(D3DRS_ALPHATESTENABLE), static_cast<DWORD>(TRUE));

  TD3DMeshFileObject empty;
  // An object that never loaded has no mesh, and drawing it gives D3DERR_INVALIDCALL.
  EXPECT_EQ(empty.DrawFirstSubset(true), D3DERR_INVALIDCALL);
}

TEST_F(MeshTest, SetAttributeRangesGivesEachMaterialItsFaces) {
  TX2Z3D_Mesh mesh = FloorSquare("", "");
  mesh.Triangles.push_back(Triangle(1, 2, 3, 0));
  TD3DMeshFileObject object;
  ASSERT_TRUE(object.LoadFromZ3d(context_, mesh, "floor.z3d", ""));
  // The values are positions in the index buffer, three per face. Material i covers [v[i],
  // v[i+1]): [0, 6) gives faces 0 and 1 material 0, and [6, 9) gives face 2 material 1.
  object.SetAttributeRanges({0, 6, 9});
  const DWORD* attributes = object.Mesh->AttributeData();
  EXPECT_EQ((std::vector<DWORD>(attributes, attributes + 3)), (std::vector<DWORD>{0, 0, 1}));
  // Ranges past the faces are cut, missing ones leave the faces alone.
  object.SetAttributeRanges({3, 300});
  EXPECT_EQ((std::vector<DWORD>(attributes, attributes + 3)), (std::vector<DWORD>{0, 0, 0}));
}

TEST_F(MeshTest, OutsideFrustumUsesTheWorldPlacedBox) {
  Matrix4f view, projection;
  const Vector3f eye{0, 0, -10}, at{0, 0, 0}, up{0, 1, 0};
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, DegToRad(60), 1, 0.1f, 100);
  // The eye is at z = -10 looking towards the origin, with a 60 degree field of view and an aspect
  // ratio of 1.
  context_.ViewFrustum = BuildViewFrustum(view, projection);
  TD3DTransformObject object;
  object.Context = &context_;
  object.BoxMin = {-1, -1, -1};
  object.BoxMax = {1, 1, 1};
  // The unit box at the origin is 10 units ahead of the eye, well inside the frustum.
  EXPECT_FALSE(object.OutsideFrustum());
  D3DXMatrixTranslation(&object.World, 0, 0, -20);  // behind the eye
  EXPECT_TRUE(object.OutsideFrustum());
  D3DXMatrixTranslation(&object.World, 50, 0, 0);
  // At a depth of 10, the half width of the view is about 10 × tan 30°, roughly 5.8. A box at x =
  // 50 is far outside.
  EXPECT_TRUE(object.OutsideFrustum());
}

TEST_F(MeshTest, SetMatrixSetsTheWorldTransform) {
  TD3DTransformObject object;
  object.Context = &context_;
  Matrix4f world;
  D3DXMatrixScaling(&world, 2, 3, 4);
  object.SetWorld(world);
  // SetWorld only stores the matrix, and SetMatrix sends it to the device as the world transform.
  // The scaling's y factor, 3, is read back as m22.
  object.SetMatrix();
  D3DMATRIX set;
  context_.D3DDevice->GetTransform(D3DTS_WORLD, &set);
  EXPECT_EQ(set.m22, 3.0f);
}

TEST_F(MeshTest, XFileThroughD3DX) {
  std::string x;
  // panel.x is a stored X file from the test data, so this goes through D3DX rather than the z3d
  // reader.
  ASSERT_TRUE(ReadFileBytes(std::string(ZARV_TESTDATA_DIR) + "/meshes/panel.x", x));
  WriteFile("models\\Panel.X", x);
  WriteFile("models\\tex\\panel.bmp", SolidBmp(2, 2, 0x0000FF));
  TD3DMeshFileObject object;
  ASSERT_TRUE(object.Load(context_, "models\\Panel.X", "models\\tex\\"));
  EXPECT_TRUE(object.Loaded);
  ASSERT_TRUE(object.Mesh);
  // Every mesh object has the same 40-byte vertices, also when the file has one texture set.
  EXPECT_EQ(object.Mesh->GetFVF(), MeshVertexFvf);
  EXPECT_EQ(object.Mesh->GetNumFaces(), 3u);
  // X loads also keep the adjacency, material and effect-instance buffers that D3DX returns.
  EXPECT_TRUE(object.Adjacency);
  EXPECT_TRUE(object.MaterialBuffer);
  EXPECT_TRUE(object.EffectInstances);

  ASSERT_EQ(object.Materials.size(), 3u);
  EXPECT_EQ(object.TextureNames, (std::vector<std::string>{"panel.bmp", "reflexion3.bmp", ""}));
  // Textured materials get a white ambient colour; the untextured one keeps the file's.
  EXPECT_EQ(object.Materials[0].Material.Ambient.r, 1.0f);
  EXPECT_EQ(object.Materials[0].Material.Ambient.b, 1.0f);
  EXPECT_EQ(object.Materials[2].Material.Ambient.r, 0.0f);
  EXPECT_FLOAT_EQ(object.Materials[0].Material.Diffuse.g, 0.6f);
  EXPECT_FLOAT_EQ(object.Materials[0].Material.Power, 20.0f);
  EXPECT_EQ(context_.TextureManager->Item(object.Materials[0].TextureIndex).Name, "models\\tex\\panel.bmp");
  // reflexion3.bmp is missing, so only the warning is logged, but the name still marks the
  // material as a reflection target with index 3.
  EXPECT_TRUE(object.Materials[1].MeshEnvMap);
  EXPECT_EQ(object.Materials[1].ReflexionIndex, 3);
  // The untextured material gets no texture index (-1) and keeps its ambient colour from the file.
  EXPECT_EQ(object.Materials[2].TextureIndex, -1);
  EXPECT_EQ(LogMessages(), std::vector<std::string>{"Did not find texture file \"reflexion3.bmp\"!"});

  EXPECT_FLOAT_EQ(object.BoxMax.x, 2.0f);
  EXPECT_FLOAT_EQ(object.BoxMax.y, 1.0f);
  EXPECT_FLOAT_EQ(object.BoxMin.x, 0.0f);
}

TEST_F(MeshTest, BrokenXFilesFail) {
  std::string x;
  ASSERT_TRUE(ReadFileBytes(std::string(ZARV_TESTDATA_DIR) + "/meshes/panel.x", x));
  // Half of a valid X file must be rejected without leaving a mesh or a material buffer.
  x.resize(x.size() / 2);
  WriteFile("cut.x", x);
  TD3DMeshFileObject cut;
  EXPECT_FALSE(cut.Load(context_, "cut.x", ""));
  EXPECT_FALSE(cut.Mesh);
  EXPECT_FALSE(cut.MaterialBuffer);
  TD3DMeshFileObject missing;
  EXPECT_FALSE(missing.Load(context_, "missing.x", ""));
  EXPECT_FALSE(missing.Loaded);
}

TEST_F(MeshTest, BrokenFixturesFailCleanly) {
  for (const char* name :
       {"past_vertices.z3d", "past_materials.z3d", "cut_in_triangles.z3d", "too_new.z3d"}) {
    // The trace names the fixture in any failure, since all four run in one test.
    SCOPED_TRACE(name);
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(std::string(ZARV_TESTDATA_DIR) + "/broken/" + name, bytes));
    WriteFile(name, bytes);
    TD3DMeshFileObject object;
    EXPECT_FALSE(object.Load(context_, name, ""));
    EXPECT_FALSE(object.Mesh);
  }
}

}  // namespace zarv::engine
