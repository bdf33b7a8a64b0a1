// The demo bus shelter's model, loaded the way the editor's demo object will load it: the
// meshes converted from the demo's .x files as "make demo" does.
#include <filesystem>

#include "engine/meshformats/x_file.h"
#include "engine/meshformats/x_to_z3d.h"
#include "engine/objects/model/tests/model_test_support.h"

namespace zarv::engine {
using namespace zarv::platform;

namespace {

// Reads a demo .x file and writes its z3d meshes beside it, as the converter does.
bool ConvertDemoFile(const std::string& path, const ConvertOptions& options) {
  std::unique_ptr<TXFileData> root;
  return LoadXFile(path, root) && ConvertXToZ3d(root.get(), path, options, nullptr);
}

class DemoModelTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    const std::filesystem::path demo =
        std::filesystem::path(ZARV_SOURCE_DIR) / "demo/Sceneryobjects/Zarv_Demo";
    std::filesystem::create_directories(root_ / "Sceneryobjects");
    std::filesystem::copy(demo, root_ / "Sceneryobjects/Zarv_Demo", std::filesystem::copy_options::recursive);
    const std::string folder = "Sceneryobjects\\Zarv_Demo\\model\\";
    ConvertOptions options;
    for (const char* name : {"shelter.x", "signpost.x", "timetable.x"}) {
      ASSERT_TRUE(ConvertDemoFile(folder + name, options)) << name;
    }
    options.SeparateFiles = true;
    ASSERT_TRUE(ConvertDemoFile(folder + "shelter.x", options));
    ASSERT_TRUE(ReadTextLines("Sceneryobjects\\Zarv_Demo\\script\\shelter_varlist.txt", varNames_));
  }
  TArrayOfString varNames_;
};

TEST_F(DemoModelTest, ShelterModelLoadsWithItsStagesAnimationMaterialsAndLight) {
  content_.KeepModelText = true;
  ASSERT_TRUE(model_->LoadModel(context_, "Sceneryobjects\\Zarv_Demo\\model\\shelter.cfg",
                                "Sceneryobjects\\Zarv_Demo\\", varNames_, StringVars, false));
  for (const std::string& line : LogMessages())
    EXPECT_EQ(line.find("could not be loaded"), std::string::npos) << line;

  ASSERT_EQ(model_->Meshes.size(), 6u);
  EXPECT_EQ(model_->LodThresholds, (std::vector<float>{20, 0}));
  for (const auto& mesh : model_->Meshes) EXPECT_TRUE(mesh->Loaded) << mesh->MeshFile;
  EXPECT_EQ(model_->Meshes[4]->MeshFile, "timetable.z3d");
  EXPECT_EQ(model_->Meshes[4]->LodIndex, 0);
  EXPECT_EQ(model_->Meshes[5]->MeshFile, "shelter.z3d");
  EXPECT_EQ(model_->Meshes[5]->LodIndex, 1);

  const TAnimSubMesh& roof = *model_->Meshes[0];
  EXPECT_TRUE(roof.CastsShadow);
  ASSERT_EQ(roof.Lights.size(), 1u);
  EXPECT_EQ(roof.Lights[0]->Var, 0);
  ASSERT_EQ(roof.InteriorLights.size(), 1u);
  ASSERT_EQ(model_->MatlChangeMasters.size(), 1u);
  EXPECT_EQ(model_->MatlChangeMasters[0]->Var, 1);
  EXPECT_EQ(model_->MatlChangeMasters[0]->MaterialIndex, 0);
  EXPECT_EQ(model_->MatlChangeMasters[0]->Items.size(), 1u);

  EXPECT_EQ(model_->Meshes[1]->Materials.at(0).AlphaMode, 2);
  EXPECT_TRUE(model_->Meshes[1]->Materials.at(0).NoZWrite);
  EXPECT_EQ(model_->Meshes[3]->Materials.at(0).TexAddressMode, 1);

  const TAnimSubMesh& board = *model_->Meshes[4];
  ASSERT_EQ(board.Animations.size(), 1u);
  EXPECT_EQ(board.Animations[0].Var, 2);
  EXPECT_EQ(board.Animations[0].Delay, 2.0f);
  // The hinge: the board's frame, 1.95 m along x, 0.75 m back and 1 m up (file z up).
  EXPECT_FLOAT_EQ(board.OriginMatrices[0].m41, 1.95f);
  EXPECT_FLOAT_EQ(board.OriginMatrices[0].m42, 1.0f);
  EXPECT_FLOAT_EQ(board.OriginMatrices[0].m43, -0.75f);
  EXPECT_EQ(board.Materials.at(0).AlphaMode, 1);

  // The box covers the shelter and the board sticking out to the right.
  EXPECT_GT(model_->BoxMax.x, 2.5f);
  EXPECT_GT(model_->BoxMax.y, 2.4f);
  EXPECT_FALSE(model_->KeptText.empty());
}

}  // namespace
}  // namespace zarv::engine
