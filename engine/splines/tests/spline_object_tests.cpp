/*
 * Checks TSplineObject, which parses a spline definition into textures, profiles and their points,
 * height profiles and paths, and derives the profile X extents, HalfCantWidth and MaxSubdivisions.
 * When the second constructor argument is null, the third is a file to read. When a name is given,
 * the third argument is the text itself and the name only anchors texture lookup. Textures are
 * registered with the context's TextureManager, which SetUp creates before any definition is
 * built. Number errors throw EConvertError, while an unreadable file quietly gives an empty
 * definition.
 */
#include "engine/splines/spline_object.h"

#include <gtest/gtest.h>

#include "engine/foundation/numbers.h"
#include "engine/render/texture_manager.h"
#include "engine/splines/street_compiler.h"
#include "engine/splines/tests/spline_test_support.h"

namespace zarv::engine {

using splinetest::ReadWholeFile;
using splinetest::SplineFolderTest;
using splinetest::TestDataPath;

namespace {

// Turns a bare file name into its path under the test data's sli folder.
std::string Sli(const std::string& name) {
  return TestDataPath("sli/" + name);
}

class SplineObjectTest : public SplineFolderTest {
 protected:
  void SetUp() override {
    SplineFolderTest::SetUp();
    // Must run after the base SetUp so context_ exists; the texture counts and names checked below
    // depend on this manager.
    CreateTextureManager();
  }
};

}  // namespace

TEST_F(SplineObjectTest, ReadsEveryKeyword) {
  TSplineObject spline(&context_, nullptr, Sli("two_profiles.sli"));
  EXPECT_EQ(spline.FileName, Sli("two_profiles.sli"));
  EXPECT_FLOAT_EQ(spline.NominalLength, 20);
  ASSERT_EQ(spline.Textures.size(), 2u);
  ASSERT_EQ(spline.Profiles.size(), 2u);
  EXPECT_EQ(spline.Profiles[1].TextureIndex, 1);
  ASSERT_EQ(spline.Profiles[1].Points.size(), 3u);
  EXPECT_FLOAT_EQ(spline.Profiles[1].Points[2].X, 5.5f);
  EXPECT_FLOAT_EQ(spline.Profiles[1].Points[2].Y, 0.15f);
  EXPECT_FLOAT_EQ(spline.Profiles[1].Points[2].U, 1);
  EXPECT_FLOAT_EQ(spline.Profiles[1].Points[2].VPerMetre, 0.5f);
  ASSERT_EQ(spline.HeightProfiles.size(), 2u);
  EXPECT_FLOAT_EQ(spline.MinProfileX, -5.5f);
  EXPECT_FLOAT_EQ(spline.MaxProfileX, 3);
  EXPECT_FLOAT_EQ(spline.HalfCantWidth, 5.5f);
  // 5 points, 18 quad indices: min(2580 / 5 - 1, 3870 / 18).
  EXPECT_EQ(spline.MaxSubdivisions, 215);
  EXPECT_TRUE(spline.OnlyEditor);
  ASSERT_EQ(spline.Paths.size(), 2u);
  EXPECT_EQ(spline.Paths[0].Kind, 0);
  EXPECT_FLOAT_EQ(spline.Paths[0].X, -1.75f);
  EXPECT_FLOAT_EQ(spline.Paths[0].Width, 3.5f);
  EXPECT_EQ(spline.Paths[0].Direction, 1);
  // The integers keep their low 8 bits.
  EXPECT_EQ(spline.Paths[1].Kind, 1);
  EXPECT_EQ(spline.Paths[1].Direction, 2);
}

TEST_F(SplineObjectTest, TextureMaterialDefaults) {
  TSplineObject spline(&context_, nullptr, Sli("two_profiles.sli"));
  // Pins the material values a texture entry gets, so any change to these defaults shows up here.
  const TMaterialProp& material = spline.Textures[0];
  EXPECT_EQ(material.TextTexture, -1);
  EXPECT_TRUE(material.GlobalLightMap);
  EXPECT_TRUE(material.EnvMapRealtime);
  EXPECT_FALSE(material.EnvMapOn);
  EXPECT_EQ(material.EnvMapTexture, 0);
  EXPECT_FLOAT_EQ(material.EnvMapIntensity, 0.5f);
  EXPECT_FLOAT_EQ(material.Material.Diffuse.r, 1);
  EXPECT_FLOAT_EQ(material.Material.Diffuse.g, 1);
  EXPECT_FLOAT_EQ(material.Material.Diffuse.b, 1);
  EXPECT_FLOAT_EQ(material.Material.Diffuse.a, 0);
  EXPECT_FLOAT_EQ(material.Material.Ambient.r, 1);
  EXPECT_FLOAT_EQ(material.Material.Ambient.a, 0);
  EXPECT_FLOAT_EQ(material.Material.Specular.r, 0);
  EXPECT_FLOAT_EQ(material.Material.Emissive.g, 0);
  EXPECT_FLOAT_EQ(material.Material.Power, 5);
  EXPECT_EQ(material.AlphaMode, 0);
}

TEST_F(SplineObjectTest, HalfCantWidthRules) {
  struct Case {
    std::string text;
    float halfCantWidth;
    const char* what;
  };
  // HalfCantWidth is derived from the height profiles only when the given value is negative. It
  // takes the larger of the left and right extents, and both extents start at 0: -2 and 4 give 4,
  // while 1 and 2 give 2.
  const Case cases[] = {
      {"[heightprofile]\n-2\n4\n0\n0\n", 4, "wider side of the height profiles"},
      {"[halfcantwidth]\n-1\n[heightprofile]\n-2\n1\n0\n0\n", 2, "a negative value is replaced"},
      {"[halfcantwidth]\n0\n[heightprofile]\n-2\n1\n0\n0\n", 0, "0 stays"},
      {"[halfcantwidth]\n1.5\n", 1.5f, "a given value stays"},
      {"[heightprofile]\n1\n2\n0\n0\n", 2, "extents start at 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The name here is a label only; c.text is parsed directly.
    TSplineObject spline(&context_, "memory.sli", c.text);
    EXPECT_FLOAT_EQ(spline.HalfCantWidth, c.halfCantWidth);
  }
}

TEST_F(SplineObjectTest, UnrecognisedLinesGiveAnEmptyDefinition) {
  TSplineObject spline(&context_, nullptr, Sli("only_text.sli"));
  EXPECT_TRUE(spline.Textures.empty());
  EXPECT_TRUE(spline.Profiles.empty());
  EXPECT_FLOAT_EQ(spline.NominalLength, 0);
  EXPECT_FLOAT_EQ(spline.HalfCantWidth, 0);
  EXPECT_EQ(spline.MaxSubdivisions, 0);
  // Unrecognised lines register no texture with the manager.
  EXPECT_EQ(context_.TextureManager->Count(), 0);
}

TEST_F(SplineObjectTest, UnreadableFileGivesAnEmptyDefinitionSilently) {
  TSplineObject spline(&context_, nullptr, Sli("missing.sli"));
  EXPECT_TRUE(spline.Profiles.empty());
  EXPECT_EQ(spline.MaxSubdivisions, 0);
  // An unreadable file leaves HalfCantWidth at -1, whereas a readable file with no height profiles
  // ends at 0, as in the test above.
  EXPECT_FLOAT_EQ(spline.HalfCantWidth, -1);
  EXPECT_TRUE(LogMessages().empty());
}

TEST_F(SplineObjectTest, BrokenNumbersAbortTheLoad) {
  for (const char* name : {"bad_number.sli", "cut_short.sli", "bad_path_kind.sli"}) {
    SCOPED_TRACE(name);
    // The exception leaves the constructor; TSplineObjMan turns it into a failed entry with a
    // logged notice.
    EXPECT_THROW(TSplineObject spline(&context_, nullptr, Sli(name)), EConvertError);
  }
}

TEST_F(SplineObjectTest, TextureNameCutShortRegistersAnEmptyName) {
  TSplineObject spline(&context_, nullptr, Sli("cut_texture.sli"));
  ASSERT_EQ(spline.Textures.size(), 1u);
  // A [texture] keyword at the end of the text, with no value line, still adds a material and
  // registers an empty name instead of being skipped.
  EXPECT_EQ(context_.TextureManager->Item(spline.Textures[0].TextureIndex).Name, "");
}

TEST_F(SplineObjectTest, MaxSubdivisionsKeepsEverySweepWithinTheMeshLimits) {
  struct Case {
    std::string text;
    int32_t maxSubdivisions;
    const char* what;
  };
  const std::string point = "[profilepnt]\n0\n0\n0\n1\n";
  // One quad is 6 indices: 2580 / 2 - 1 = 1289 and 3870 / 6 = 645, so the result is 645. A single
  // point has no quad, so it gives 0.
  const Case cases[] = {
      {"[profile]\n0\n" + point + point, 645, "one quad: min(2580 / 2 - 1, 3870 / 6)"},
      {"[profile]\n0\n" + point, 0, "no quad"},
      {"", 0, "no point"},
      {point + point + "[profile]\n0\n" + point + point, 645, "points before any profile are dropped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSplineObject spline(&context_, "memory.sli", c.text);
    EXPECT_EQ(spline.MaxSubdivisions, c.maxSubdivisions);
  }
  // A point before the first [profile] creates no profile. The texture index 3 is stored as given
  // even though the text lists no textures.
  TSplineObject spline(&context_, "memory.sli", point + "[profile]\n3\n" + point + point);
  ASSERT_EQ(spline.Profiles.size(), 1u);
  EXPECT_EQ(spline.Profiles[0].Points.size(), 2u);
  EXPECT_EQ(spline.Profiles[0].TextureIndex, 3);
}

TEST_F(SplineObjectTest, KeywordsAreCaseSensitive) {
  TSplineObject spline(&context_, "memory.sli", "[Texture]\n[texture]\nroad.bmp\n");
  ASSERT_EQ(spline.Textures.size(), 1u);
  // "[texture]" after "[Texture]" is a keyword again: the capital line had no value line.
  EXPECT_EQ(context_.TextureManager->Item(spline.Textures[0].TextureIndex).Name, "road.bmp");
}

// Lookup order is the texture folder beside the definition, then the main texture folder, then the
// bare name with a logged warning. both.bmp exists in both folders, and the folder beside the
// definition wins.
TEST_F(SplineObjectTest, TextureLookupPrefersTheFolderBesideTheDefinition) {
  WriteFile("Splines\\Street\\texture\\road.bmp", "x");
  WriteFile("Splines\\Street\\texture\\both.bmp", "x");
  WriteFile("texture\\both.bmp", "x");
  WriteFile("texture\\main.bmp", "x");
  TSplineObject spline(
      &context_, "Splines\\Street\\street.sli",
      "[texture]\nroad.bmp\n[texture]\nboth.bmp\n[texture]\nmain.bmp\n[texture]\nnone.bmp\n");
  ASSERT_EQ(spline.Textures.size(), 4u);
  const auto name = [&](size_t t) {
    return context_.TextureManager->Item(spline.Textures[t].TextureIndex).Name;
  };
  EXPECT_EQ(name(0), "Splines\\Street\\texture\\road.bmp");
  EXPECT_EQ(name(1), "Splines\\Street\\texture\\both.bmp");
  EXPECT_EQ(name(2), "texture\\main.bmp");
  EXPECT_EQ(name(3), "none.bmp");
  EXPECT_EQ(LogMessages(), std::vector<std::string>{"Did not find texture file \"none.bmp\"!"});
  // Registered with variants probed, loaded lazily, in the default pool.
  EXPECT_FALSE(context_.TextureManager->Item(spline.Textures[0].TextureIndex).Managed);
  EXPECT_EQ(context_.TextureManager->Item(spline.Textures[0].TextureIndex).State, 0);
}

TEST_F(SplineObjectTest, SharedTexturesAreRegisteredOnce) {
  WriteFile("texture\\road.bmp", "x");
  TSplineObject first(&context_, "a.sli", "[texture]\nroad.bmp\n");
  TSplineObject second(&context_, "b.sli", "[texture]\nroad.bmp\n[texture]\nROAD.BMP\n");
  EXPECT_EQ(first.Textures[0].TextureIndex, second.Textures[0].TextureIndex);
  // Texture names match without case, across definitions as well, so ROAD.BMP reuses the index
  // registered for road.bmp.
  EXPECT_EQ(first.Textures[0].TextureIndex, second.Textures[1].TextureIndex);
}

TEST_F(SplineObjectTest, WithoutTextureManagerMaterialsHaveNoTexture) {
  context_.TextureManager.reset();
  TSplineObject spline(&context_, "memory.sli", "[texture]\nroad.bmp\n");
  ASSERT_EQ(spline.Textures.size(), 1u);
  // Without a manager the material is still added, but with TextureIndex -1.
  EXPECT_EQ(spline.Textures[0].TextureIndex, -1);
}

TEST_F(SplineObjectTest, CompiledStreetReadsBack) {
  TStreet street;
  ASSERT_TRUE(LoadStreet(street, TestDataPath("street/two_lanes.txt")));
  CollectTextures(street);
  LayoutStreet(street);
  // Runs the street compiler steps and parses SplineText's output, so the compiler's writer and
  // this parser must agree on the format.
  TSplineObject spline(&context_, "street.sli", SplineText(street).Value());
  EXPECT_EQ(spline.Textures.size(), 2u);
  ASSERT_EQ(spline.Profiles.size(), 4u);
  EXPECT_EQ(spline.HeightProfiles.size(), 2u);
  EXPECT_FLOAT_EQ(spline.HalfCantWidth, 5.5f);
  ASSERT_EQ(spline.Paths.size(), 3u);
  EXPECT_EQ(spline.Paths[0].Kind, 1);
  EXPECT_EQ(spline.Paths[0].Direction, 2);
  EXPECT_FLOAT_EQ(spline.Paths[1].X, -1.75f);
  EXPECT_FLOAT_EQ(spline.Paths[2].Width, 3.5f);
  // The kerb face: from the sidewalk's height down to the road, its lower end at u 0.995.
  EXPECT_FLOAT_EQ(spline.Profiles[1].Points[1].Y, 0);
  EXPECT_FLOAT_EQ(spline.Profiles[1].Points[1].U, 0.995f);
  EXPECT_FLOAT_EQ(spline.Profiles[2].Points[0].VPerMetre, 0.143f);
  // 8 points, 24 quad indices.
  EXPECT_EQ(spline.MaxSubdivisions, 161);
}

}  // namespace zarv::engine
