// The test model that uses every group of keywords, checked through the loaded records.
#include <cmath>

#include "engine/objects/model/tests/model_test_support.h"

namespace zarv::engine {
using namespace zarv::platform;

namespace {

// Fixture for the tests in this file: each one loads full.cfg with KeepModelText switched on and
// reads the records of that model. The switch is set before LoadFile because the last test shows
// that loading with it off leaves KeptText empty.
class FullModelTest : public ModelTest {
 protected:
  // The base SetUp runs first, before content_ is changed and the file is loaded. A failed
  // ASSERT_TRUE inside SetUp skips the test body, so no test reads a model that did not load.
  void SetUp() override {
    ModelTest::SetUp();
    content_.KeepModelText = true;
    ASSERT_TRUE(LoadFile("full.cfg"));
  }
  // at() throws on an index past the mesh count instead of reading past the vector; the stored
  // mesh pointer is then dereferenced.
  const TAnimSubMesh& Mesh(size_t i) const { return *model_->Meshes.at(i); }
};

TEST_F(FullModelTest, KeepsTheRecognisedLinesByteForByte) {
  std::string expected;
  // full.kept is read as raw bytes, so the kept text must match it exactly, line endings and line
  // order included.
  ASSERT_TRUE(ReadFileBytes(std::string(TestBase) + "full.kept", expected));
  EXPECT_EQ(model_->KeptText, expected);
}

TEST_F(FullModelTest, ModelWideValues) {
  EXPECT_EQ(model_->FileName, std::string(TestBase) + "full.cfg");
  EXPECT_EQ(model_->BasePath, TestBase);
  EXPECT_EQ(model_->TexDetailFactor, 2.0f);
  EXPECT_EQ(model_->DetailFactor, 0.5f);
  EXPECT_TRUE(model_->NoDistanceCheck);
  EXPECT_FALSE(model_->ExternalLighting);
  // Two stages with thresholds 5 and 0; SelectLod in MeshesInFileOrderWithTheirStages picks
  // between them.
  EXPECT_EQ(model_->LodThresholds, (std::vector<float>{5, 0}));
  // The box comes from [VFDmaxmin] (file z up), though it stands after the meshes.
  EXPECT_EQ(model_->BoxMin.x, -3.0f);
  EXPECT_EQ(model_->BoxMin.y, 0.0f);
  EXPECT_EQ(model_->BoxMin.z, -2.0f);
  EXPECT_EQ(model_->BoxMax.y, 4.0f);
  // The half extents are half the box size: x runs from -3 to 3, giving 3, and y from 0 to 4,
  // giving 2 with the centre at y 2.
  EXPECT_EQ(model_->HalfExtents.x, 3.0f);
  EXPECT_EQ(model_->HalfExtents.y, 2.0f);
  EXPECT_EQ(model_->Centre.y, 2.0f);
  // The radius equals the length of the half extents, sqrt(3² + 2² + 2²) = sqrt(17), with z
  // running from -2 to 2.
  EXPECT_FLOAT_EQ(model_->Radius, std::sqrt(17.0f));
  EXPECT_EQ(model_->BoxAxes[1].y, 1.0f);
}

TEST_F(FullModelTest, MeshesInFileOrderWithTheirStages) {
  // The [mesh] in the disabled region and the "[Mesh]" line are not meshes.
  ASSERT_EQ(model_->Meshes.size(), 3u);
  EXPECT_EQ(Mesh(0).MeshFile, "house.z3d");
  EXPECT_EQ(Mesh(1).MeshFile, "door.z3d");
  EXPECT_EQ(Mesh(2).MeshFile, "house_lod.z3d");
  // The LodIndex values put house and door in stage 0 and house_lod in stage 1.
  EXPECT_EQ(Mesh(0).LodIndex, 0);
  EXPECT_EQ(Mesh(1).LodIndex, 0);
  EXPECT_EQ(Mesh(2).LodIndex, 1);
  // Every mesh file was found and read; the streamed name tells which mesh failed.
  for (const auto& mesh : model_->Meshes) EXPECT_TRUE(mesh->Loaded) << mesh->MeshFile;
  EXPECT_EQ(Mesh(0).Materials.size(), 3u);
  // Distance 6 is at least the threshold 5, giving stage 0. Distance 1 is below 5, and the last
  // threshold is never compared, so it falls to stage 1.
  EXPECT_EQ(model_->SelectLod(6), 0);
  EXPECT_EQ(model_->SelectLod(1), 1);
}

TEST_F(FullModelTest, MeshKeywords) {
  const TAnimSubMesh& door = Mesh(1);
  EXPECT_EQ(door.VisibleVar, 4);
  EXPECT_EQ(door.VisibleValue, 1);
  EXPECT_EQ(door.Viewpoint, 2);
  EXPECT_EQ(door.MouseEvent, "door_click");
  EXPECT_TRUE(door.CastsShadow);
  EXPECT_FALSE(door.IsShadow);
  EXPECT_EQ(door.Illumination, 19);
  EXPECT_EQ(Mesh(0).Illumination, 4);
  // The house has no [visible] entry, so its VisibleVar holds -1 while the door's holds 4.
  EXPECT_EQ(Mesh(0).VisibleVar, -1);
  // Interior light slots pass from mesh to mesh.
  const std::array<int8_t, 4> slots{0, -1, -1, -1};
  EXPECT_EQ(Mesh(0).InteriorLightSlots, slots);
  EXPECT_EQ(Mesh(1).InteriorLightSlots, slots);
  EXPECT_EQ(Mesh(2).InteriorLightSlots, slots);
}

TEST_F(FullModelTest, AnimationSteps) {
  const TAnimSubMesh& door = Mesh(1);
  ASSERT_EQ(door.Animations.size(), 2u);
  // Each animation step owns one origin matrix and one inverse, so the three vectors grow
  // together.
  ASSERT_EQ(door.OriginMatrices.size(), 2u);
  ASSERT_EQ(door.OriginInverses.size(), 2u);

  const TAnimStep& swing = door.Animations[0];
  EXPECT_EQ(swing.Var, 3);
  EXPECT_EQ(swing.Factor, 90.0f);
  EXPECT_EQ(swing.Kind, 0);
  EXPECT_EQ(swing.Delay, 2.0f);
  EXPECT_EQ(swing.MaxSpeed, 45.0f);
  EXPECT_EQ(swing.Offset, 10.0f);
  // origin_from_mesh: the frame the converter kept from the .x file (1, 0, 0.5), z up.
  EXPECT_FLOAT_EQ(door.OriginMatrices[0].m41, door.LocalMatrix.m41);
  EXPECT_FLOAT_EQ(door.LocalMatrix.m41, 1.0f);
  EXPECT_FLOAT_EQ(door.LocalMatrix.m42, 0.5f);
  EXPECT_FLOAT_EQ(door.OriginInverses[0].m41, -1.0f);

  const TAnimStep& slide = door.Animations[1];
  EXPECT_EQ(slide.Var, 3);
  EXPECT_EQ(slide.Factor, 0.5f);
  EXPECT_EQ(slide.Kind, 1);
  // origin_trans (0, 0, 1) then origin_rot_z 90: M = R(y) x T, T the 1 m lift.
  const Matrix4f& origin = door.OriginMatrices[1];
  // With row vectors, R × T rotates first and then translates. The translation row is therefore
  // T's own: (0, 1, 0), the lift along file z moved into internal y.
  EXPECT_NEAR(origin.m41, 0.0f, 1e-6);
  EXPECT_NEAR(origin.m42, 1.0f, 1e-6);
  EXPECT_NEAR(origin.m13, -1.0f, 1e-6);  // rotation about internal y by 90 degrees
  // The origin multiplied by its stored inverse must give the identity within 1e-5, which checks
  // the inverse against the matrix it belongs to.
  Matrix4f product;
  D3DXMatrixMultiply(&product, &origin, &door.OriginInverses[1]);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(product.At(r, c), r == c ? 1.0f : 0.0f, 1e-5);
  }
}

TEST_F(FullModelTest, MaterialEditsOnTheCurrentMaterial) {
  // wall2 is the house's second material; all the material keywords in the file edited this one.
  const TMaterialProp& wall2 = Mesh(0).Materials[1];
  EXPECT_EQ(wall2.AlphaMode, 2);
  EXPECT_EQ(wall2.TexAddressMode, 3);
  // The border colour is packed one byte at a time from the lowest: 255 in byte 0, 0 in byte 1,
  // 128 in byte 2, 255 in byte 3.
  EXPECT_EQ(wall2.BorderColor, 255u + 128u * 65536u + 255u * 16777216u);
  EXPECT_TRUE(wall2.LightMapOn);
  EXPECT_EQ(wall2.LightMapTextures,
            (std::vector<int32_t>{Texture(std::string(TestBase) + "texture\\light.bmp")}));
  EXPECT_EQ(wall2.LightMapVars, (std::vector<int32_t>{2}));
  EXPECT_TRUE(wall2.BumpMapOn);
  EXPECT_EQ(wall2.BumpMapFactor, 0.75f);
  // The bump texture is looked up in its own manager. The EXPECT_GE that follows rules out both
  // sides being the same failed-lookup value.
  EXPECT_EQ(wall2.BumpMapTexture,
            context_.BumpTextureManager->FindTexture(std::string(TestBase) + "texture\\bump.bmp"));
  EXPECT_GE(wall2.BumpMapTexture, 0);
  // The free texture: the mesh's own wall texture, switched by string variable 0.
  ASSERT_EQ(model_->FreeTextures.size(), 1u);
  // The free texture points at wall2's TextureIndex, and wall2.FreeTexIndices {0} links the
  // material back to FreeTextures[0].
  EXPECT_EQ(model_->FreeTextures[0].Texture, Mesh(0).Materials[1].TextureIndex);
  EXPECT_EQ(model_->FreeTextures[0].StringVar, 0);
  EXPECT_EQ(wall2.FreeTexIndices, (std::vector<int32_t>{0}));
  // The first wall material was not edited; [matl_Zbias] after the failed [matl] changed
  // nothing and the [matl_nightmap] without a material was passed over.
  EXPECT_EQ(Mesh(0).Materials[0].AlphaMode, 0);
  // ZBias 0 and NightMapOn false on every material of every mesh show that the stray keywords
  // reached no material at all.
  for (const auto& mesh : model_->Meshes) {
    for (const TMaterialProp& material : mesh->Materials) {
      EXPECT_EQ(material.ZBias, 0u);
      EXPECT_FALSE(material.NightMapOn);
    }
  }
  // The message names the model file by its relative path and names the mesh file that was
  // searched.
  EXPECT_TRUE(Logged(
      "File Sceneryobjects\\Test\\full.cfg: texture filename wall.bmp not found in mesh file house.z3d!"));
}

TEST_F(FullModelTest, MaterialChangeWithTwoItems) {
  ASSERT_EQ(model_->MatlChangeMasters.size(), 1u);
  const TMatlChangeMaster& master = *model_->MatlChangeMasters[0];
  EXPECT_EQ(master.Var, 1);
  EXPECT_EQ(master.TextureName, "roof.bmp");
  // Mesh 0 and material 2 place roof.bmp as the house's third material.
  EXPECT_EQ(master.MeshIndex, 0);
  EXPECT_EQ(master.MaterialIndex, 2);
  ASSERT_EQ(master.Items.size(), 2u);
  const D3DMATERIAL9& first = master.Items[0].Material;
  // The first item takes its colours from the change block. Each of the four colour sets is
  // checked on one component, plus the power.
  EXPECT_EQ(first.Diffuse.r, 0.1f);
  EXPECT_EQ(first.Diffuse.a, 0.4f);
  EXPECT_EQ(first.Ambient.b, 0.7f);
  EXPECT_EQ(first.Ambient.a, 1.0f);  // the alphas of ambient, specular, emissive stay
  EXPECT_EQ(first.Specular.g, 0.9f);
  EXPECT_EQ(first.Emissive.r, 0.11f);
  EXPECT_EQ(first.Power, 20.0f);
  // The second item is a fresh copy of the mesh material, with its own edits only.
  const TMaterialProp& second = master.Items[1];
  // The second item's diffuse still equals the mesh material's, so the first item's colour edits
  // did not leak into it.
  EXPECT_EQ(second.Material.Diffuse.r, Mesh(0).Materials[2].Material.Diffuse.r);
  EXPECT_TRUE(second.EnvMapOn);
  EXPECT_FALSE(second.MeshEnvMap);
  EXPECT_EQ(second.EnvMapIntensity, 0.5f);
  EXPECT_EQ(second.EnvMapTexture, Texture(std::string(TestBase) + "texture\\env.bmp"));
  // Switching the environment map on in the item leaves the mesh material itself untouched.
  EXPECT_FALSE(Mesh(0).Materials[2].EnvMapOn);
}

TEST_F(FullModelTest, TextureChangesFromTheComplexChangeAndTheMasterFile) {
  // Masters 0 and 1 come from the complex texture change, with textures under ctc\. Master 2 comes
  // from the master file, with textures under tex\.
  ASSERT_EQ(model_->TexChangeMasters.size(), 3u);
  const std::string ctc = std::string(TestBase) + "ctc\\";
  const TTexChangeMaster& wall = *model_->TexChangeMasters[0];
  EXPECT_EQ(wall.Var, 0);
  EXPECT_EQ(wall.TextureName, "wall.bmp");
  EXPECT_EQ(wall.Textures, (std::vector<int32_t>{Texture(ctc + "red_wall.bmp"),
                                                 Texture(std::string(TestBase) + "texture\\wall.bmp")}));
  const TTexChangeMaster& roof = *model_->TexChangeMasters[1];
  EXPECT_EQ(roof.TextureName, "roof.bmp");
  EXPECT_EQ(roof.Textures,
            (std::vector<int32_t>{Texture(ctc + "red_roof.bmp"), Texture(ctc + "blue_roof.bmp")}));
  // Each roof texture must be a real index, not just two equal failed lookups.
  for (int32_t texture : roof.Textures) EXPECT_GE(texture, 0);

  const TTexChangeMaster& file = *model_->TexChangeMasters[2];
  EXPECT_EQ(file.Var, 1);
  EXPECT_EQ(file.TextureName, "roof.bmp");
  EXPECT_EQ(file.Textures, (std::vector<int32_t>{Texture(std::string(TestBase) + "tex\\roof_a.bmp"),
                                                 Texture(std::string(TestBase) + "tex\\roof_b.bmp")}));

  ASSERT_EQ(model_->CtcSets.size(), 1u);
  const TCTCSet& set = model_->CtcSets[0];
  EXPECT_EQ(set.Var, 0);
  // SetVars holds one inner list per set name, in the order red, blue.
  EXPECT_EQ(set.SetNames, (TArrayOfString{"red", "blue"}));
  ASSERT_EQ(set.SetVars.size(), 2u);
  ASSERT_EQ(set.SetVars[0].size(), 1u);
  EXPECT_EQ(set.SetVars[0][0].Var, 3);
  EXPECT_EQ(set.SetVars[0][0].Value, 1.0f);
  // The second item file's [setvar] before its first [item] joins the last set read.
  ASSERT_EQ(set.SetVars[1].size(), 1u);
  EXPECT_EQ(set.SetVars[1][0].Var, 2);
  EXPECT_EQ(set.SetVars[1][0].Value, 0.25f);
}

TEST_F(FullModelTest, TextTextures) {
  ASSERT_EQ(model_->TextTextures.size(), 2u);
  const TOFTTex& enhanced = model_->TextTextures[0];
  EXPECT_EQ(enhanced.StringVar, 0);
  EXPECT_EQ(enhanced.FontName, "Arial");
  EXPECT_EQ(enhanced.Width, 128);
  EXPECT_EQ(enhanced.Height, 32);
  // FontColours is on for the enhanced text texture, which carries red, green and blue along with
  // alignment and grid.
  EXPECT_TRUE(enhanced.FontColours);
  EXPECT_EQ(enhanced.Red, 255);
  EXPECT_EQ(enhanced.Green, 128);
  EXPECT_EQ(enhanced.Blue, 0);
  EXPECT_EQ(enhanced.Align, 3);
  EXPECT_EQ(enhanced.Grid, 4);
  const TOFTTex& plain = model_->TextTextures[1];
  EXPECT_EQ(plain.StringVar, 7);  // "7" is no variable name: an index
  EXPECT_FALSE(plain.FontColours);
  EXPECT_EQ(plain.Red, 44);  // 300 cut to 8 bits
  EXPECT_EQ(plain.Align, 0);
  EXPECT_EQ(plain.Grid, 1);
  // The count is 8: one more than the highest index used, 7, from the plain text texture.
  EXPECT_EQ(model_->StringVarCount, 8);
}

TEST_F(FullModelTest, LightsAndSmoke) {
  const TAnimSubMesh& house = Mesh(0);
  ASSERT_EQ(house.InteriorLights.size(), 1u);
  const TInteriorLight& inside = house.InteriorLights[0];
  EXPECT_EQ(inside.Var, 2);
  EXPECT_EQ(inside.Distance, 4.0f);
  // The colour is packed with red in the lowest byte: R 255, G 200, B 100.
  EXPECT_EQ(inside.Colour, 255 + 200 * 256 + 100 * 65536);
  EXPECT_EQ(inside.Position.x, 0.5f);
  EXPECT_EQ(inside.Position.y, 2.5f);
  EXPECT_EQ(inside.Position.z, 1.0f);
  // The house's interior light is found by index 0 as a pointer to the same record; index 1 is
  // past the single light and gives nullptr.
  EXPECT_EQ(model_->InteriorLightCount(), 1);
  EXPECT_EQ(model_->FindInteriorLight(0), &inside);
  EXPECT_EQ(model_->FindInteriorLight(1), nullptr);

  const TAnimSubMesh& door = Mesh(1);
  // Three lights on the door, in file order: plain, enhanced, and enhanced with a cone.
  ASSERT_EQ(door.Lights.size(), 3u);
  const TLampensetting& plain = *door.Lights[0];
  EXPECT_EQ(plain.Var, 2);
  EXPECT_EQ(plain.SpriteSize, 0.2f);
  EXPECT_EQ(plain.Colour, 255 + 255 * 256 + 200 * 65536);
  EXPECT_EQ(plain.Position.y, 2.0f);
  EXPECT_EQ(plain.Position.z, 1.0f);
  EXPECT_EQ(plain.Brightness, 1.0f);
  EXPECT_EQ(plain.DepthBias, 0.1f);
  EXPECT_EQ(plain.SpriteFlags, 1);
  EXPECT_TRUE(plain.SpriteTexture.empty());

  const TLampensetting& enhanced = *door.Lights[1];
  EXPECT_EQ(enhanced.Position.x, 1.0f);
  EXPECT_EQ(enhanced.Position.y, 2.0f);
  EXPECT_EQ(enhanced.Colour, 44);
  EXPECT_EQ(enhanced.SpriteSize, 0.3f);
  EXPECT_EQ(enhanced.Brightness, 0.8f);
  EXPECT_EQ(enhanced.DepthBias, 0.2f);
  EXPECT_EQ(enhanced.SpriteFlags, 0);
  // NegInvDistance holds -1/distance, so -0.2 means a distance of 5.
  // LightEnhancedDistanceZeroIsNegativeInfinity shows that 0 gives minus infinity.
  EXPECT_FLOAT_EQ(enhanced.NegInvDistance, -0.2f);
  EXPECT_EQ(enhanced.SpriteTexture, std::string(TestBase) + "texture\\sprite.bmp");

  const TLampensetting& cone = *door.Lights[2];
  EXPECT_FALSE(cone.Omni);
  EXPECT_EQ(cone.DirMode, 1);
  EXPECT_EQ(cone.Direction2.z, 1.0f);
  // The cone angles are stored in radians.
  EXPECT_FLOAT_EQ(cone.ConeInnerAngle, 30 * Pi32 / 180);
  EXPECT_FLOAT_EQ(cone.ConeOuterAngle, 60 * Pi32 / 180);
  EXPECT_FLOAT_EQ(cone.NegInvDistance, -0.1f);
  EXPECT_TRUE(cone.SpriteTexture.empty());
  EXPECT_FALSE(cone.ConeVertices.empty());
  // The cone fan is stored as whole triangles, three vertices each.
  EXPECT_EQ(cone.ConeVertices.size() % 3, 0u);
  // Unlike the sprite texture, the cone texture is looked up by a path without TestBase. The
  // EXPECT_GE below makes sure it was found.
  EXPECT_EQ(cone.ConeTexture, Texture("texture\\light_cone.bmp"));
  EXPECT_GE(cone.ConeTexture, 0);

  ASSERT_EQ(door.Smokes.size(), 1u);
  const TRauch& smoke = *door.Smokes[0];
  EXPECT_EQ(smoke.Position.y, 3.0f);
  EXPECT_EQ(smoke.Direction.y, 1.0f);
  EXPECT_EQ(smoke.Values[2], 1.5f);
  // Values and ValueVars run in parallel, one slot per smoke parameter. ValueVars holds -1 where
  // the parameter is a plain number and a variable index where it is driven.
  EXPECT_EQ(smoke.ValueVars[2], -1);
  EXPECT_EQ(smoke.Values[3], 0.1f);
  EXPECT_EQ(smoke.ValueVars[0], 5);
  EXPECT_EQ(smoke.Values[1], 4.0f);
  EXPECT_EQ(smoke.Values[4], 0.9f);
  EXPECT_EQ(smoke.Values[5], -0.1f);
  EXPECT_EQ(smoke.Values[8], 0.8f);
  EXPECT_EQ(smoke.Values[11], 0.5f);
  EXPECT_EQ(smoke.ValueVars[12], 5);

  // The spot light belongs to the model, not to a mesh; its Theta and Phi are stored in radians.
  ASSERT_EQ(model_->SpotLights.size(), 1u);
  const TSpotLight& spot = model_->SpotLights[0];
  EXPECT_EQ(spot.Position.y, 3.0f);
  EXPECT_EQ(spot.Direction.y, -1.0f);
  EXPECT_EQ(spot.Red, 1.0f);
  EXPECT_EQ(spot.Green, 0.5f);
  EXPECT_EQ(spot.Range, 20.0f);
  EXPECT_FLOAT_EQ(spot.Theta, 30 * Pi32 / 180);
  EXPECT_FLOAT_EQ(spot.Phi, 45 * Pi32 / 180);
}

TEST_F(FullModelTest, KeptTextIsClearedWithoutTheSwitch) {
  // Loading again with the switch off leaves KeptText empty, while the meshes still load.
  content_.KeepModelText = false;
  ASSERT_TRUE(LoadFile("full.cfg"));
  EXPECT_TRUE(model_->KeptText.empty());
  EXPECT_EQ(model_->Meshes.size(), 3u);
}

}  // namespace
}  // namespace zarv::engine
