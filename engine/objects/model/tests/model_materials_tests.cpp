// Material keywords, material and texture changes, complex texture changes, text textures.
#include <limits>

#include "engine/objects/model/tests/model_test_support.h"

namespace zarv::engine {
namespace {

// Uses at() on both vectors, so a wrong mesh or material index throws std::out_of_range and fails
// the test instead of reading past the end.
const TMaterialProp& MaterialOf(const TComplObj& model, size_t mesh, size_t material) {
  return model.Meshes.at(mesh)->Materials.at(material);
}

// The number after [matl] picks the n-th material whose texture name matches, compared without
// letter case. WALL.bmp 0 is material 0 and wall.bmp 1 is material 1. wall.bmp 2 has no third
// match, so it is logged and its [matl_alpha] 3 reaches no material, leaving material 2 (roof.bmp)
// at 0.
TEST_F(ModelTest, MatlOccurrencesCountMaterialsWithTheSameTexture) {
  ASSERT_TRUE(
      Load(Lines({"[mesh]", "house.z3d", "[matl]", "WALL.bmp", "0", "[matl_alpha]", "1", "[matl]", "wall.bmp",
                  "1", "[matl_alpha]", "2", "[matl]", "wall.bmp", "2", "[matl_alpha]", "3"})));
  EXPECT_EQ(MaterialOf(*model_, 0, 0).AlphaMode, 1);
  EXPECT_EQ(MaterialOf(*model_, 0, 1).AlphaMode, 2);
  EXPECT_EQ(MaterialOf(*model_, 0, 2).AlphaMode, 0);
  EXPECT_TRUE(Logged(
      "File Sceneryobjects\\Test\\m.cfg: texture filename wall.bmp not found in mesh file house.z3d!"));
}

TEST_F(ModelTest, WithoutAMaterialMapKeywordsConsumeOnlyTheirKeywordLine) {
  // KeepModelText records the lines the loader read. The expected text starts with CR LF and holds
  // neither [matl_lightmap] nor the trailing Light.
  content_.KeepModelText = true;
  ASSERT_TRUE(Load(Lines(
      {"[mesh]", "house.z3d", "[matl]", "none.bmp", "0", "[matl_lightmap]", "[noDistanceCheck]", "Light"})));
  // The texture name line was read as a keyword.
  EXPECT_TRUE(model_->NoDistanceCheck);
  // [matl_lightmap] took no texture line here, so no material got a light map.
  for (const TMaterialProp& material : model_->Meshes[0]->Materials) EXPECT_FALSE(material.LightMapOn);
  EXPECT_EQ(model_->KeptText, "\r\n[mesh]\r\nhouse.z3d\r\n[matl]\r\nnone.bmp\r\n0\r\n[noDistanceCheck]");
}

// With no material selected these keywords still read their value lines: [matl_alpha] takes 1, the
// border keyword takes four numbers and [alphascale] takes Light. None of them changes a material.
TEST_F(ModelTest, WithoutAMaterialAlwaysReadKeywordsConsumeTheirValues) {
  ASSERT_TRUE(Load(Lines({"[mesh]", "house.z3d", "[texcoordtransY]", "[noDistanceCheck]", "[matl_alpha]", "1",
                          "[matl_texadress_border]", "1", "2", "3", "4", "[alphascale]", "Light"})));
  // "[noDistanceCheck]" was the variable line of [texcoordtransY].
  EXPECT_FALSE(model_->NoDistanceCheck);
  for (const TMaterialProp& material : model_->Meshes[0]->Materials) {
    EXPECT_EQ(material.AlphaMode, 0);
    EXPECT_EQ(material.TexAddressMode, 0);
    EXPECT_FALSE(material.AlphaScaleOn);
    EXPECT_FALSE(material.TexCoordTransYOn);
  }
}

// Components are clamped to 0..255 and packed with the first in the low byte. 300, -5, 128, 255
// become 255, 0, 128, 255, which packs to 255 + 0*256 + 128*65536 + 255*16777216. The int32
// extremes clamp to 255 and 0 without overflowing.
TEST_F(ModelTest, BorderColourIsUnsignedWithClampedComponents) {
  struct Case {
    std::vector<std::string> Components;
    uint32_t Colour;
  };
  const Case cases[] = {
      {{"300", "-5", "128", "255"}, 255u + 128u * 65536u + 255u * 16777216u},
      {{"255", "255", "255", "255"}, 0xFFFFFFFFu},
      {{"2147483647", "0", "0", "-2147483648"}, 255u},
  };
  // Each pass rewrites m.cfg and loads it into the same model_, and the checks read only the
  // result of that pass's load.
  for (const Case& c : cases) {
    std::vector<std::string> lines = {"[mesh]",   "house.z3d", "[matl]",
                                      "roof.bmp", "0",         "[matl_texadress_border]"};
    lines.insert(lines.end(), c.Components.begin(), c.Components.end());
    ASSERT_TRUE(Load(Lines(lines)));
    // Material 2 is roof.bmp, and the border keyword sets address mode 3 along with the colour.
    EXPECT_EQ(MaterialOf(*model_, 0, 2).TexAddressMode, 3);
    EXPECT_EQ(MaterialOf(*model_, 0, 2).BorderColor, c.Colour) << c.Components[0];
  }
}

// Variable names resolve to their index in Vars: Colour 0, Light 2, Door 3, Smoke 5. An unknown
// name such as Nothing gives -1.
TEST_F(ModelTest, EveryMaterialKeywordSetsItsProperty) {
  const std::string base(TestBase);
  ASSERT_TRUE(Load(Lines({"[mesh]",
                          "house.z3d",
                          "[matl]",
                          "roof.bmp",
                          "0",
                          "[texcoordtransY]",
                          "Colour",
                          "[alphascale]",
                          "Door",
                          "[matl_noZwrite]",
                          "[matl_noZcheck]",
                          "[matl_Zbias]",
                          "-1",
                          "[useTextTexture]",
                          "1",
                          "[matl_texadress_clamp]",
                          "[matl_nightmap]",
                          "night.bmp",
                          "[matl_envmap_mask]",
                          "mask.bmp",
                          "[matl_transmap]",
                          "trans.bmp",
                          "[matl_raindropmap]",
                          "rain.bmp",
                          "Smoke",
                          "[matl_envmap]",
                          "env.bmp",
                          "0.5",
                          "[matl_envmaprealtime]",
                          "0.25",
                          "[matl]",
                          "wall.bmp",
                          "0",
                          "[matl_texadress_mirror]",
                          "[matl]",
                          "wall.bmp",
                          "1",
                          "[matl_texadress_mirroronce]",
                          "[matl_lightmap]",
                          "l1.bmp",
                          "Light",
                          "[matl_lightmap]",
                          "l2.bmp",
                          "Nothing"})));
  const TMaterialProp& roof = MaterialOf(*model_, 0, 2);
  EXPECT_TRUE(roof.TexCoordTransYOn);
  EXPECT_EQ(roof.TexCoordTransYVar, 0);
  EXPECT_TRUE(roof.AlphaScaleOn);
  EXPECT_EQ(roof.AlphaScaleVar, 3);
  EXPECT_TRUE(roof.NoZWrite);
  EXPECT_TRUE(roof.NoZCheck);
  // [matl_Zbias] -1 is stored in an unsigned field, so it wraps to 0xFFFFFFFF.
  EXPECT_EQ(roof.ZBias, 0xFFFFFFFFu);
  EXPECT_EQ(roof.TextTexture, 1);
  EXPECT_EQ(roof.TexAddressMode, 2);
  EXPECT_TRUE(roof.NightMapOn);
  EXPECT_EQ(roof.NightMapTexture, Texture(base + "texture\\night.bmp"));
  EXPECT_TRUE(roof.EnvMapMaskOn);
  EXPECT_EQ(roof.EnvMapMaskTexture, Texture(base + "texture\\mask.bmp"));
  EXPECT_TRUE(roof.TransMapOn);
  EXPECT_TRUE(roof.RaindropMapOn);
  // Smoke is index 5 in Vars.
  EXPECT_EQ(roof.RaindropVar, 5);
  // One slot for the transparency and the raindrop map: the later keyword wins.
  EXPECT_EQ(roof.TransMapTexture, Texture(base + "texture\\rain.bmp"));
  EXPECT_EQ(roof.EnvMapTexture, Texture(base + "texture\\env.bmp"));
  // env.bmp is loaded as the environment map, yet after [matl_envmaprealtime] EnvMapOn is false.
  // The intensity 0.25 from that later keyword replaces the 0.5.
  EXPECT_FALSE(roof.EnvMapOn);
  EXPECT_TRUE(roof.EnvMapRealtime);
  EXPECT_EQ(roof.EnvMapIntensity, 0.25f);
  // Address modes by keyword: mirror 1, clamp 2, border 3, mirroronce 4.
  EXPECT_EQ(MaterialOf(*model_, 0, 0).TexAddressMode, 1);
  const TMaterialProp& wall2 = MaterialOf(*model_, 0, 1);
  EXPECT_EQ(wall2.TexAddressMode, 4);
  EXPECT_EQ(wall2.LightMapTextures,
            (std::vector<int32_t>{Texture(base + "texture\\l1.bmp"), Texture(base + "texture\\l2.bmp")}));
  // Each [matl_lightmap] appends a texture and a variable to two parallel vectors. Light is 2, and
  // Nothing is unknown and gives -1.
  EXPECT_EQ(wall2.LightMapVars, (std::vector<int32_t>{2, -1}));
}

// The leading [matl_item] comes before any change and is ignored. The change names none.bmp, which
// the mesh lacks, so MaterialIndex is -1 while MeshIndex 0 and Var 1 (RoofVar) are still set. The
// later items and [matl_alpha] 2 land nowhere.
TEST_F(ModelTest, AMaterialChangeOnAMissingMaterialIsInactiveAndTakesNoItems) {
  ASSERT_TRUE(Load(Lines({"[matl_item]", "[mesh]", "house.z3d", "[matl_change]", "none.bmp", "0", "RoofVar",
                          "[matl_item]", "[matl_alpha]", "2", "[matl_item]"})));
  ASSERT_EQ(model_->MatlChangeMasters.size(), 1u);
  const TMatlChangeMaster& master = *model_->MatlChangeMasters[0];
  EXPECT_EQ(master.MaterialIndex, -1);
  EXPECT_EQ(master.MeshIndex, 0);
  EXPECT_EQ(master.Var, 1);
  EXPECT_TRUE(master.Items.empty());
  for (const TMaterialProp& material : model_->Meshes[0]->Materials) EXPECT_EQ(material.AlphaMode, 0);
  EXPECT_TRUE(Logged(
      "File Sceneryobjects\\Test\\m.cfg: texture filename none.bmp not found in mesh file house.z3d!"));
}

// With no mesh loaded yet, both indices stay -1 and [matl_item] adds nothing.
TEST_F(ModelTest, AMaterialChangeBeforeAnyMeshIsInactive) {
  ASSERT_TRUE(Load(Lines({"[matl_change]", "roof.bmp", "0", "RoofVar", "[matl_item]"})));
  ASSERT_EQ(model_->MatlChangeMasters.size(), 1u);
  EXPECT_EQ(model_->MatlChangeMasters[0]->MeshIndex, -1);
  EXPECT_EQ(model_->MatlChangeMasters[0]->MaterialIndex, -1);
  EXPECT_TRUE(model_->MatlChangeMasters[0]->Items.empty());
}

// [matl_alpha] 2 edits the mesh material, and each [matl_item] then copies that material as it
// stands. Later keywords edit only the newest item: ZBias 5 goes to item 0 and NoZWrite to item 1,
// while the mesh material keeps ZBias 0.
TEST_F(ModelTest, AnItemCopiesTheMeshMaterialAsItIsThen) {
  ASSERT_TRUE(Load(Lines({"[mesh]", "house.z3d", "[matl_change]", "roof.bmp", "0", "RoofVar", "[matl_alpha]",
                          "2", "[matl_item]", "[matl_Zbias]", "5", "[matl_item]", "[matl_noZwrite]"})));
  const TMatlChangeMaster& master = *model_->MatlChangeMasters[0];
  ASSERT_EQ(master.Items.size(), 2u);
  EXPECT_EQ(master.Items[0].AlphaMode, 2);
  EXPECT_EQ(master.Items[0].ZBias, 5u);
  EXPECT_FALSE(master.Items[0].NoZWrite);
  EXPECT_EQ(master.Items[1].AlphaMode, 2);
  EXPECT_EQ(master.Items[1].ZBias, 0u);
  EXPECT_TRUE(master.Items[1].NoZWrite);
  EXPECT_EQ(MaterialOf(*model_, 0, 2).AlphaMode, 2);
  EXPECT_EQ(MaterialOf(*model_, 0, 2).ZBias, 0u);
}

// String variable names match without letter case, so name finds Name. An equal texture and
// variable pair reuses entry 0, so FreeTextures stays at one entry. The unknown variable and the
// missing absent.bmp add nothing to roof's list.
TEST_F(ModelTest, FreeTexturesArePairsOfALoadedTextureAndAStringVariable) {
  ASSERT_TRUE(
      Load(Lines({"[mesh]",     "house.z3d", "[matl_freetex]", "wall.bmp", "Name",    "[matl]",
                  "roof.bmp",   "0",         "[matl_freetex]", "wall.bmp", "name",    "[matl_freetex]",
                  "wall.bmp",   "Name",      "[matl_freetex]", "wall.bmp", "Unknown", "[matl_freetex]",
                  "absent.bmp", "Name"})));
  ASSERT_EQ(model_->FreeTextures.size(), 1u);
  EXPECT_EQ(model_->FreeTextures[0].Texture, MaterialOf(*model_, 0, 0).TextureIndex);
  EXPECT_EQ(MaterialOf(*model_, 0, 2).FreeTexIndices, (std::vector<int32_t>{0, 0}));
  EXPECT_TRUE(Logged("Did not find texture file \"absent.bmp\"!"));
}

TEST_F(ModelTest, TexChangeFileCases) {
  const std::string base(TestBase);
  struct Case {
    std::vector<std::string> Lines;
    bool Loads;
    size_t Masters;
    size_t Textures;  // of the last master
    std::string Message;
  };
  const Case cases[] = {
      {{"[newtexchangemaster]", "roof.bmp", "RoofVar", "[entries]", "0"}, true, 1, 0, ""},
      {{"[newtexchangemaster]", "roof.bmp", "RoofVar", "[entries]", "-3", "[newtexchangemaster]", "a", "b"},
       true,
       2,
       0,
       ""},
      // [entries] with no master: its names are read and dropped, not taken as keywords.
      {{"[entries]", "1", "[newtexchangemaster]", "x", "y"}, true, 0, 0, ""},
      // A count larger than the file: an error on the keyword count, no huge list.
      {{"[newtexchangemaster]", "roof.bmp", "RoofVar", "[entries]", "2000000000", "a.bmp"},
       false,
       1,
       0,
       "In \"" + base + "changes.txt\" there was an error in line 2!"},
      {{"x", "[newtexchangemaster]", "roof.bmp", "RoofVar", "[entries]", "two"},
       false,
       1,
       0,
       "In \"" + base + "changes.txt\" there was an error in line 2!"},
      {{"[newtexchangemaster]", "roof.bmp"},
       false,
       0,
       0,
       "In \"" + base + "changes.txt\" there was an error in line 1!"},
  };
  for (const Case& c : cases) {
    WriteFile(base + "changes.txt", Lines(c.Lines));
    EXPECT_EQ(Load(Lines({"[texchanges]", "changes.txt", "[noDistanceCheck]"})), c.Loads) << c.Lines[0];
    // m.cfg lists [texchanges] before [noDistanceCheck], so a failing change file ends the load
    // before that keyword is read.
    EXPECT_EQ(model_->NoDistanceCheck, c.Loads);
    ASSERT_EQ(model_->TexChangeMasters.size(), c.Masters) << c.Lines[0];
    if (c.Masters > 0) {
      EXPECT_EQ(model_->TexChangeMasters.back()->Textures.size(), c.Textures);
    }
    if (!c.Message.empty()) {
      EXPECT_EQ(LogMessages().back(), c.Message);
    }
  }
  // A missing change file also fails the load, with its own message.
  EXPECT_FALSE(Load(Lines({"[texchanges]", "none.txt"})));
  EXPECT_EQ(LogMessages().back(), "The file \"" + base + "none.txt\" could not be loaded!");
}

// Nothing is not in Vars, so that change is logged and dropped, and its ROOF texture joins the
// previous Colour change as a second master. The empty folder holds only readme.txt and no item
// files. The Door change comes after [mesh] and adds a set with no names and no master.
TEST_F(ModelTest, ComplexTextureChangeWarningsAndLateBlocks) {
  const std::string base(TestBase);
  WriteFile(base + "empty\\readme.txt", "");
  ASSERT_TRUE(Load(Lines({"[CTC]",  "Colour",    "CTC",    "",        "[CTCTexture]", "WALL", "wall.bmp",
                          "[CTC]",  "Nothing",   "x",      "",        "[CTCTexture]", "ROOF", "roof.bmp",
                          "[CTC]",  "Light",     "empty",  "",        "[CTCTexture]", "a",    "a.bmp",
                          "[mesh]", "house.z3d", "[CTC]",  "Door",    "ctc",          "",     "[CTCTexture]",
                          "WALL",   "wall.bmp",  "[mesh]", "door.z3d"})));
  EXPECT_TRUE(Logged("Complex Tex Change could not be loaded: variable Nothing is not existant!"));
  EXPECT_TRUE(Logged("Don't find any files in " + base + "empty"));
  // The folder is found whatever its letter case; ROOF joined the first change.
  ASSERT_EQ(model_->TexChangeMasters.size(), 3u);
  EXPECT_EQ(model_->TexChangeMasters[0]->TextureName, "wall.bmp");
  EXPECT_EQ(model_->TexChangeMasters[0]->Textures.size(), 2u);
  EXPECT_EQ(model_->TexChangeMasters[1]->TextureName, "roof.bmp");
  EXPECT_EQ(model_->TexChangeMasters[1]->Textures.size(), 2u);
  // No item files: a master with no sets.
  EXPECT_EQ(model_->TexChangeMasters[2]->Var, 2);
  EXPECT_TRUE(model_->TexChangeMasters[2]->Textures.empty());
  // The change after the first mesh is recorded but builds nothing.
  ASSERT_EQ(model_->CtcSets.size(), 3u);
  EXPECT_TRUE(model_->CtcSets[2].SetNames.empty());
}

// [setvar] Door one has a non-numeric value, so the item file fails and the load stops before
// [mesh], leaving no meshes. The second file ends an item right after its texture name and fails
// the same way. The message names only the item file, not its folder.
TEST_F(ModelTest, AnErrorInAnItemFileEndsTheLoad) {
  const std::string base(TestBase);
  WriteFile(base + "bad\\x.cti", Lines({"[item]", "red", "WALL", "r.bmp", "[setvar]", "Door", "one"}));
  EXPECT_FALSE(
      Load(Lines({"[CTC]", "Colour", "bad", "", "[CTCTexture]", "WALL", "wall.bmp", "[mesh]", "house.z3d"})));
  EXPECT_EQ(LogMessages().back(), "In \"x.cti\" there was an error!");
  EXPECT_TRUE(model_->Meshes.empty());
  WriteFile(base + "bad\\x.cti", Lines({"[item]", "red", "WALL"}));
  EXPECT_FALSE(
      Load(Lines({"[CTC]", "Colour", "bad", "", "[CTCTexture]", "WALL", "wall.bmp", "[mesh]", "house.z3d"})));
  EXPECT_EQ(LogMessages().back(), "In \"x.cti\" there was an error!");
}

// StringVarCount is the largest index plus one, so 3 gives 4, and the negative -4 does not count.
// FontColours switches on only for the text 1, so true leaves it off.
TEST_F(ModelTest, TextTextureIndicesAndTheirCount) {
  ASSERT_TRUE(Load(Lines({"[texttexture]", "3", "F", "1", "1", "1", "0", "0", "0", "[texttexture]", "-4", "F",
                          "1", "1", "true", "0", "0", "0"})));
  EXPECT_EQ(model_->TextTextures[0].StringVar, 3);
  EXPECT_EQ(model_->TextTextures[1].StringVar, -4);
  EXPECT_FALSE(model_->TextTextures[1].FontColours);  // only "1" switches it on
  EXPECT_EQ(model_->StringVarCount, 4);
  // The largest index does not wrap the count.
  ASSERT_TRUE(Load(Lines({"[texttexture]", "2147483647", "F", "1", "1", "1", "0", "0", "0"})));
  EXPECT_EQ(model_->StringVarCount, std::numeric_limits<int32_t>::max());
}

}  // namespace
}  // namespace zarv::engine
