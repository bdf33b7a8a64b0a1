// Reading rules, level of detail, bounds, meshes and animation of the model loader.
#include <cmath>

#include "engine/meshformats/z3d_file.h"
#include "engine/objects/model/memory_files.h"
#include "engine/objects/model/tests/model_test_support.h"

namespace zarv::engine {
using namespace zarv::platform;

namespace {

TEST_F(ModelTest, EmptyFileLoadsWithOneStageAndTheDefaultBox) {
  // An empty text is a valid model: no meshes, one stage with threshold 0, and the start box of
  // ±0.1.
  ASSERT_TRUE(Load(""));
  EXPECT_TRUE(model_->Meshes.empty());
  EXPECT_EQ(model_->LodThresholds, (std::vector<float>{0}));
  EXPECT_EQ(model_->BoxMin.x, -0.1f);
  EXPECT_EQ(model_->BoxMax.z, 0.1f);
  // The radius is the length of the half extents, sqrt(3 × 0.1²) = sqrt(0.03).
  EXPECT_FLOAT_EQ(model_->Radius, std::sqrt(0.03f));
  EXPECT_EQ(model_->SelectLod(100), 0);
}

TEST_F(ModelTest, MissingFileIsAnError) {
  EXPECT_FALSE(LoadFile("nothing.cfg"));
  EXPECT_TRUE(Logged("The file \"Sceneryobjects\\Test\\nothing.cfg\" could not be loaded!"));
}

TEST_F(ModelTest, SelectLodComparesEveryThresholdButTheLast) {
  // Traced: 7 ≥ 5 gives stage 0. 1 is below 5 but reaches 1, giving stage 1. 0.5 and -1 pass
  // neither and fall to the last stage, whose threshold 0 is never compared.
  ASSERT_TRUE(Load(Lines({"[LOD]", "5", "[LOD]", "1", "[LOD]", "0"})));
  EXPECT_EQ(model_->SelectLod(7), 0);
  EXPECT_EQ(model_->SelectLod(1), 1);
  EXPECT_EQ(model_->SelectLod(0.5f), 2);
  EXPECT_EQ(model_->SelectLod(-1), 2);
}

TEST_F(ModelTest, WithoutLodEveryMeshIsInStageZero) {
  ASSERT_TRUE(Load(Lines({"[mesh]", "house.z3d", "[mesh]", "door.z3d"})));
  ASSERT_EQ(model_->Meshes.size(), 2u);
  EXPECT_EQ(model_->Meshes[1]->LodIndex, 0);
  // With a single stage, even a negative distance selects stage 0.
  EXPECT_EQ(model_->SelectLod(-5), 0);
  // The box grows from the meshes: the house reaches 2 m along x and 3 m up.
  EXPECT_FLOAT_EQ(model_->BoxMax.x, 2.0f);
  EXPECT_FLOAT_EQ(model_->BoxMax.y, 3.0f);
  EXPECT_FLOAT_EQ(model_->BoxMin.x, -2.0f);
  EXPECT_FLOAT_EQ(model_->BoxMin.y, -0.1f);  // the start box stays inside
}

TEST_F(ModelTest, KeywordsAreExactCaseSensitiveLines) {
  // The capital M, the leading space and the trailing space each keep a line from matching, so no
  // mesh is read.
  ASSERT_TRUE(Load(Lines({"[Mesh]", "house.z3d", " [mesh]", "house.z3d", "[mesh] ", "house.z3d"})));
  EXPECT_TRUE(model_->Meshes.empty());
}

TEST_F(ModelTest, DisabledRegionsAreSkippedToTheirEnd) {
  // A disabled region runs up to -<ENABLED>-. The second one has no end, so it runs to the end of
  // the file.
  ASSERT_TRUE(Load(Lines({"-<DISABLED>-", "[mesh]", "house.z3d", "-<ENABLED>-", "[mesh]", "door.z3d",
                          "-<DISABLED>-", "[mesh]", "house.z3d"})));
  ASSERT_EQ(model_->Meshes.size(), 1u);
  EXPECT_EQ(model_->Meshes[0]->MeshFile, "door.z3d");
}

TEST_F(ModelTest, BoundingBoxAfterTheMeshesStillWins) {
  // [VFDmaxmin] replaces the box grown from house.z3d even though it comes after the mesh.
  ASSERT_TRUE(Load(Lines({"[mesh]", "house.z3d", "[VFDmaxmin]", "-1", "-1", "-1", "1", "1", "1"})));
  EXPECT_EQ(model_->BoxMax.x, 1.0f);
  EXPECT_EQ(model_->BoxMax.y, 1.0f);
  EXPECT_EQ(model_->BoxMin.z, -1.0f);
}

TEST_F(ModelTest, LowestLodOnlyDropsDetailedStagesAndTheirKeywords) {
  content_.KeepModelText = true;
  // The true argument keeps only the lowest stage. The house mesh and its [viewpoint] are dropped,
  // and so are their lines in the kept text. The [LOD] lines stay, and the kept mesh moves to
  // index 0.
  ASSERT_TRUE(Load(Lines({"[LOD]", "5", "[mesh]", "house.z3d", "[viewpoint]", "1", "[LOD]", "0", "[mesh]",
                          "house_lod.z3d"}),
                   true));
  ASSERT_EQ(model_->Meshes.size(), 1u);
  EXPECT_EQ(model_->Meshes[0]->MeshFile, "house_lod.z3d");
  EXPECT_EQ(model_->Meshes[0]->LodIndex, 0);  // the dropped stage left no entry
  EXPECT_EQ(model_->LodThresholds, (std::vector<float>{0}));
  // Every kept line is preceded by "\r\n", so the text starts with one and has none at the end.
  EXPECT_EQ(model_->KeptText, "\r\n[LOD]\r\n5\r\n[LOD]\r\n0\r\n[mesh]\r\nhouse_lod.z3d");
}

// Each case must fail, and the last log line must name the bad line. Lines inside disabled regions
// and empty lines still count.
TEST_F(ModelTest, ValueErrorsNameTheLineCountingSkippedLines) {
  struct Case {
    std::vector<std::string> Lines;
    int Line;
  };
  const Case cases[] = {
      {{"[detail_factor]", "abc"}, 2},
      {{"comment", "-<DISABLED>-", "x", "-<ENABLED>-", "", "[tex_detail_factor]", "1,5"}, 7},
      {{"[VFDmaxmin]", "0", "0", "0", "1", "x", "1"}, 6},
      // An end of file inside the value lines is an error on the last line there is.
      {{"[LOD]"}, 1},
      {{"[mesh]", "house.z3d", "[light]", "Light", "0.1", "255"}, 6},
      {{"[mesh]", "house.z3d", "[smoke]", "0", "0", "0", "0", "0", "1", "NoVariable"}, 10},
      {{"[texttexture]", "NoStringVariable", "Arial", "1", "1", "0", "0", "0", "0"}, 2},
      {{"[mesh]", "house.z3d", "[matl]", "wall.bmp", "0", "[matl_allcolor]",
        "1",      "1",         "1",      "1",        "1", "1",
        "1",      "1",         "1",      "1",        "1", "1",
        "1",      "one"},
       20},
      {{"[mesh]", "house.z3d", "[illumination_interior]", "1", "2", "3"}, 6},
  };
  for (const Case& c : cases) {
    // A fresh model for each case, so nothing from an earlier case's failure carries over.
    model_ = std::make_unique<TComplObj>(content_);
    EXPECT_FALSE(Load(Lines(c.Lines))) << c.Lines[0];
    EXPECT_EQ(LogMessages().back(),
              "In \"Sceneryobjects\\Test\\m.cfg\" there was an error in line " + std::to_string(c.Line) + "!")
        << c.Lines[0];
  }
}

TEST_F(ModelTest, AFailedLoadKeepsWhatWasBuilt) {
  // A value error after a mesh fails the load, but the mesh already built stays loaded.
  EXPECT_FALSE(Load(Lines({"[mesh]", "house.z3d", "[viewpoint]", "x"})));
  ASSERT_EQ(model_->Meshes.size(), 1u);
  EXPECT_TRUE(model_->Meshes[0]->Loaded);
}

TEST_F(ModelTest, ASecondLoadStartsFromAnEmptyModel) {
  // Loads full.cfg first so that every model-wide record is filled, then checks that a second load
  // resets each of them.
  content_.KeepModelText = true;
  ASSERT_TRUE(LoadFile("full.cfg"));
  ASSERT_TRUE(Load(Lines({"[mesh]", "door.z3d"})));
  ASSERT_EQ(model_->Meshes.size(), 1u);
  EXPECT_EQ(model_->FileName, std::string(TestBase) + "m.cfg");
  EXPECT_TRUE(model_->TexChangeMasters.empty());
  EXPECT_TRUE(model_->MatlChangeMasters.empty());
  EXPECT_TRUE(model_->CtcSets.empty());
  EXPECT_TRUE(model_->SpotLights.empty());
  EXPECT_TRUE(model_->TextTextures.empty());
  EXPECT_TRUE(model_->FreeTextures.empty());
  EXPECT_EQ(model_->StringVarCount, 0);
  EXPECT_EQ(model_->LodThresholds, (std::vector<float>{0}));
  EXPECT_EQ(model_->DetailFactor, 1.0f);
  EXPECT_FALSE(model_->NoDistanceCheck);
  EXPECT_EQ(model_->KeptText, "\r\n[mesh]\r\ndoor.z3d");
  // Bounds from the door alone, not from the box of the first file.
  EXPECT_FLOAT_EQ(model_->BoxMax.y, 2.5f);
  EXPECT_FLOAT_EQ(model_->BoxMin.x, -0.1f);
  // A failed open also leaves a clean model.
  EXPECT_FALSE(LoadFile("nothing.cfg"));
  EXPECT_TRUE(model_->Meshes.empty());
  EXPECT_TRUE(model_->KeptText.empty());
}

TEST_F(ModelTest, AMeshThatFailsKeepsItsSlotAndStaysOutOfTheBounds) {
  // missing.z3d cannot be read, but it keeps slot 0. [viewpoint] still applies to it. The [matl]
  // finds no materials and adds none.
  ASSERT_TRUE(Load(Lines({"[mesh]", "missing.z3d", "[viewpoint]", "3", "[matl]", "wall.bmp", "0",
                          "[matl_alpha]", "1", "[mesh]", "door.z3d"})));
  ASSERT_EQ(model_->Meshes.size(), 2u);
  const TAnimSubMesh& missing = *model_->Meshes[0];
  EXPECT_FALSE(missing.Loaded);
  EXPECT_EQ(missing.MeshFile, "missing.z3d");
  EXPECT_EQ(missing.Viewpoint, 3);
  EXPECT_TRUE(missing.Materials.empty());
  EXPECT_TRUE(Logged("The file \"Sceneryobjects\\Test\\model\\missing.z3d\" could not be loaded!"));
  // The door alone gives the bounds (its x runs from 1 to 2).
  EXPECT_FLOAT_EQ(model_->BoxMax.x, 2.0f);
  EXPECT_FLOAT_EQ(model_->BoxMin.x, -0.1f);
}

// With no mesh yet, each keyword still consumes its value lines. The two "[mesh]" lines are read
// as the values of [shadow] and [mouseevent], which is why no mesh appears.
TEST_F(ModelTest, MeshKeywordsWithoutAMeshConsumeTheirValuesAndChangeNothing) {
  content_.KeepModelText = true;
  const std::vector<std::string> lines = {"[viewpoint]",
                                          "1",
                                          "[shadow]",
                                          "[mesh]",
                                          "[isshadow]",
                                          "1",
                                          "[mouseevent]",
                                          "[mesh]",
                                          "[setbone]",
                                          "b",
                                          "1",
                                          "[newanim]",
                                          "origin_trans",
                                          "1",
                                          "2",
                                          "3",
                                          "origin_rot_x",
                                          "90",
                                          "origin_from_mesh",
                                          "anim_rot",
                                          "Door",
                                          "1",
                                          "offset",
                                          "1",
                                          "delay",
                                          "1",
                                          "maxspeed",
                                          "1",
                                          "[visible]",
                                          "Door",
                                          "1",
                                          "[illumination]",
                                          "0",
                                          "[illumination_interior]",
                                          "1",
                                          "1",
                                          "1",
                                          "1",
                                          "[light]",
                                          "Light",
                                          "1",
                                          "1",
                                          "1",
                                          "1",
                                          "1",
                                          "1",
                                          "1",
                                          "[interiorlight]",
                                          "Light",
                                          "1",
                                          "1",
                                          "1",
                                          "1",
                                          "1",
                                          "1",
                                          "1",
                                          "[smoke]",
                                          "0",
                                          "0",
                                          "0",
                                          "0",
                                          "0",
                                          "0",
                                          "1",
                                          "1",
                                          "1",
                                          "1",
                                          "1",
                                          "1",
                                          "1",
                                          "1",
                                          "1",
                                          "1",
                                          "1",
                                          "1",
                                          "1"};
  ASSERT_TRUE(Load(Lines(lines)));
  EXPECT_TRUE(model_->Meshes.empty());
  // Every line was a keyword or a value of one: the kept text is the whole file.
  std::string whole;
  for (const std::string& line : lines) whole += "\r\n" + line;
  EXPECT_EQ(model_->KeptText, whole);
}

TEST_F(ModelTest, StepKeywordsWithoutAStepChangeNothing) {
  // The step keywords come before any [newanim], so they add no step and no origin.
  ASSERT_TRUE(Load(Lines({"[mesh]", "door.z3d", "origin_trans", "1", "2", "3", "anim_rot", "Door", "5",
                          "offset", "2", "origin_from_mesh"})));
  EXPECT_TRUE(model_->Meshes[0]->Animations.empty());
  EXPECT_TRUE(model_->Meshes[0]->OriginMatrices.empty());
}

TEST_F(ModelTest, AnUnknownMotionVariableLeavesTheStepStillWithItsOrigin) {
  // "Nothing" names no variable, so Var stays -1 and Factor 0, while offset and delay still apply.
  // origin_trans (1, 2, 3) in file z up becomes internal (1, 3, 2).
  ASSERT_TRUE(Load(Lines({"[mesh]", "door.z3d", "[newanim]", "origin_trans", "1", "2", "3", "offset", "4",
                          "anim_rot", "Nothing", "90", "delay", "3"})));
  const TAnimSubMesh& mesh = *model_->Meshes[0];
  ASSERT_EQ(mesh.Animations.size(), 1u);
  EXPECT_EQ(mesh.Animations[0].Var, -1);
  EXPECT_EQ(mesh.Animations[0].Factor, 0.0f);
  EXPECT_EQ(mesh.Animations[0].Offset, 4.0f);
  EXPECT_EQ(mesh.Animations[0].Delay, 3.0f);
  EXPECT_EQ(mesh.OriginMatrices[0].m41, 1.0f);
  EXPECT_EQ(mesh.OriginMatrices[0].m42, 3.0f);
  EXPECT_EQ(mesh.OriginMatrices[0].m43, 2.0f);
  EXPECT_EQ(mesh.OriginInverses[0].m42, -3.0f);
}

TEST_F(ModelTest, MotionKeywordsResetDelayAndMaxSpeedButNotOffset) {
  ASSERT_TRUE(Load(Lines({"[mesh]", "door.z3d", "[newanim]", "offset", "1", "delay", "2", "maxspeed", "3",
                          "anim_trans", "door", "0.5"})));
  const TAnimStep& step = model_->Meshes[0]->Animations[0];
  EXPECT_EQ(step.Var, 3);  // variable names compare ignoring case
  EXPECT_EQ(step.Kind, 1);
  EXPECT_EQ(step.Offset, 1.0f);
  EXPECT_EQ(step.Delay, 0.0f);
  EXPECT_EQ(step.MaxSpeed, 0.0f);
}

TEST_F(ModelTest, OriginRotationsUseTheSwappedInternalAxes) {
  ASSERT_TRUE(Load(Lines({"[mesh]", "door.z3d", "[newanim]", "origin_rot_x", "90", "[newanim]",
                          "origin_rot_y", "90", "[newanim]", "origin_rot_z", "90"})));
  const auto& origins = model_->Meshes[0]->OriginMatrices;
  ASSERT_EQ(origins.size(), 3u);
  Matrix4f expected;
  D3DXMatrixRotationX(&expected, 90 * Pi32 / 180);
  EXPECT_EQ(origins[0].m23, expected.m23);
  D3DXMatrixRotationZ(&expected, 90 * Pi32 / 180);
  EXPECT_EQ(origins[1].m12, expected.m12);
  D3DXMatrixRotationY(&expected, 90 * Pi32 / 180);
  EXPECT_EQ(origins[2].m13, expected.m13);
  // A nonzero m13 keeps the comparison above from passing as zero against zero.
  EXPECT_NE(origins[2].m13, 0.0f);
}

TEST_F(ModelTest, InteriorLightSlotsPassToLaterMeshes) {
  ASSERT_TRUE(Load(Lines({"[mesh]", "house.z3d", "[mesh]", "door.z3d", "[illumination_interior]", "5", "-1",
                          "255", "7", "[mesh]", "house.z3d"})));
  // The first mesh, read before any [illumination_interior], has slots 0 to 3. The keyword after
  // door.z3d sets door's slots, and the third mesh inherits them.
  const std::array<int8_t, 4> first{0, 1, 2, 3};
  const std::array<int8_t, 4> set{5, -1, -1, 7};  // 255 cut to a signed byte is -1
  EXPECT_EQ(model_->Meshes[0]->InteriorLightSlots, first);
  EXPECT_EQ(model_->Meshes[1]->InteriorLightSlots, set);
  EXPECT_EQ(model_->Meshes[2]->InteriorLightSlots, set);
}

// Meshes built here from z3d records: bones and a singular frame, which the converter
// does not produce from our .x files.
class MemoryModelTest : public ModelTest {
 protected:
  // One triangle over vertices (0,0,0), (1,0,0) and (0,0,1), with indices 0, 1, 2, and one
  // material using skin.bmp.
  static TX2Z3D_Mesh Triangle() {
    TX2Z3D_Mesh mesh;
    mesh.Vertices.resize(3);
    mesh.Vertices[1].Position = Vector3f{1, 0, 0};
    mesh.Vertices[2].Position = Vector3f{0, 0, 1};
    mesh.Triangles.resize(1);
    mesh.Triangles[0].Indices[1] = 1;
    mesh.Triangles[0].Indices[2] = 2;
    mesh.Materials.resize(1);
    mesh.Materials[0].TextureFileName = "skin.bmp";
    return mesh;
  }
  // A failed ASSERT returns only from this helper. The ternary then keeps Value() from being read
  // on a failed write, and empty bytes are stored instead.
  void AddMesh(const std::string& name, const TX2Z3D_Mesh& mesh) {
    const TResult<std::string> written = WriteZ3dBytes(mesh, false);
    ASSERT_TRUE(written.Ok()) << (written.Ok() ? "" : written.Report().Reason);
    const std::string bytes = written.Ok() ? written.Value() : std::string();
    files_.Add(std::string(TestBase) + "model\\" + name, bytes);
  }
  // Loads the lines as memory.cfg, reading mesh and side files from files_ instead of the disk.
  bool LoadText(const std::vector<std::string>& lines) {
    return model_
        ->LoadModelFromText(context_, Lines(lines), "memory.cfg", TestBase, Vars, StringVars, false, files_)
        .Ok();
  }
  TMemoryModelFiles files_;
};

TEST_F(MemoryModelTest, SetBoneSetsEveryBoneOfThatName) {
  TX2Z3D_Mesh mesh = Triangle();
  // Bone names compare with case: both "arm" bones get -3, "Arm" keeps -1, and "leg" matches none.
  for (const char* name : {"arm", "Arm", "arm"}) {
    TX2Z3D_Weights bone;
    bone.BoneName = name;
    bone.VertexIndices = {0};
    bone.Weights = {1};
    mesh.Bones.push_back(bone);
  }
  AddMesh("skin.z3d", mesh);
  ASSERT_TRUE(LoadText({"[mesh]", "skin.z3d", "[setbone]", "arm", "-3", "[setbone]", "leg", "1"}));
  EXPECT_EQ(model_->Meshes[0]->BoneMeshes, (std::vector<int32_t>{-3, -1, -3}));
}

TEST_F(MemoryModelTest, ASingularOriginGetsTheIdentityAsInverse) {
  TX2Z3D_Mesh mesh = Triangle();
  mesh.Transform = Matrix4f{};  // all zero: no inverse
  AddMesh("flat.z3d", mesh);
  ASSERT_TRUE(
      LoadText({"[mesh]", "flat.z3d", "[newanim]", "origin_trans", "1", "2", "3", "origin_from_mesh"}));
  const TAnimSubMesh& loaded = *model_->Meshes[0];
  EXPECT_EQ(loaded.OriginMatrices[0].m41, 0.0f);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(loaded.OriginInverses[0].At(r, c), r == c ? 1.0f : 0.0f);
  }
  EXPECT_TRUE(
      Logged("In \"memory.cfg\" the origin in line 8 cannot be inverted; the identity is used instead!"));
}

TEST_F(MemoryModelTest, FromMemoryLoadsMeshesAndSideFiles) {
  AddMesh("tri.z3d", Triangle());
  files_.Add(std::string(TestBase) + "changes.txt", Lines({"[newtexchangemaster]", "skin.bmp", "Colour"}));
  // File names match ignoring case: "TRI.z3d" finds tri.z3d and "Changes.TXT" finds changes.txt.
  // "Colour" resolves to variable 0.
  ASSERT_TRUE(LoadText({"[mesh]", "TRI.z3d", "[texchanges]", "Changes.TXT"}));
  EXPECT_TRUE(model_->Meshes[0]->Loaded);
  ASSERT_EQ(model_->TexChangeMasters.size(), 1u);
  EXPECT_EQ(model_->TexChangeMasters[0]->Var, 0);
}

// Whether a model keeps its keyword text is its context's choice, model by model.
TEST_F(ModelTest, EachContextDecidesWhetherItsModelsKeepTheirText) {
  WriteFile(std::string(TestBase) + "m.cfg", Lines({"[mesh]", "house.z3d"}));
  TContentContext keeping;
  keeping.KeepModelText = true;
  TContentContext plain;
  TComplObj kept(keeping);
  TComplObj dropped(plain);
  // Both models load the same file through the same loading context. Only their own
  // TContentContext differs, and only the keeping one fills KeptText.
  ASSERT_TRUE(kept.LoadModel(context_, std::string(TestBase) + "m.cfg", TestBase, Vars, StringVars, false));
  ASSERT_TRUE(
      dropped.LoadModel(context_, std::string(TestBase) + "m.cfg", TestBase, Vars, StringVars, false));
  EXPECT_EQ(kept.KeptText, "\r\n[mesh]\r\nhouse.z3d");
  EXPECT_TRUE(dropped.KeptText.empty());
}

}  // namespace
}  // namespace zarv::engine
