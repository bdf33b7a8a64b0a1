// Light sprites, their cone fans and smoke sources.
#include <cmath>

#include "engine/objects/model/smoke_emitter.h"
#include "engine/objects/model/tests/model_test_support.h"
#include "engine/render/texture_manager.h"

namespace zarv::engine {
namespace {

// Builds a [light_enh_2] block with 24 value lines. The arguments go to indices 10 (omni), 16 and
// 17 (inner and outer angle) and 22 (cone switch). The "300" at index 12 is the colour, of which
// only the low byte 44 stays (300 - 256).
std::vector<std::string> ConeLight(const std::string& omni, const std::string& inner,
                                   const std::string& outer, const std::string& coneOn) {
  return {"[light_enh_2]", "0", "0", "0",   "1",   "0",   "0", "0", "0",   "1", omni,   "2",
          "300",           "0", "0", "0.5", inner, outer, "x", "1", "0.1", "1", coneOn, "0",
          "flare.bmp"};
}

TEST_F(ModelTest, LightEnhancedDistanceZeroIsNegativeInfinity) {
  // Distance "0" gives -1/0, which is minus infinity. "Unknown" names no variable, so Var is -1.
  // The empty last line gives no sprite texture.
  ASSERT_TRUE(Load(Lines({"[mesh]", "house.z3d", "[light_enh]", "0", "0", "0", "1", "2", "3", "0.1",
                          "Unknown", "1", "0", "1", "0", ""})));
  const TLampensetting& light = *model_->Meshes[0]->Lights.at(0);
  EXPECT_TRUE(std::isinf(light.NegInvDistance));
  EXPECT_LT(light.NegInvDistance, 0);
  EXPECT_EQ(light.Var, -1);
  // Colour 1, 2, 3 is packed with the lowest byte first.
  EXPECT_EQ(light.Colour, 1 + 2 * 256 + 3 * 65536);
  EXPECT_TRUE(light.SpriteTexture.empty());
}

TEST_F(ModelTest, ConeFans) {
  struct Case {
    std::vector<std::string> Light;
    bool HasCone;
  };
  // A fan is built only with omni "0", the cone switch "1" and sensible angles. An inner angle
  // above the outer one, or a negative inner angle, gives none.
  const Case cases[] = {
      {ConeLight("0", "20", "40", "1"), true},
      {ConeLight("false", "20", "40", "1"), false},  // only "0" clears Omni
      {ConeLight("0", "20", "40", "0"), false},
      {ConeLight("0", "50", "40", "1"), false},
      {ConeLight("0", "-5", "40", "1"), false},
      // A full turn and more: the fan stops at a full circle.
      {ConeLight("0", "0", "7200", "1"), true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = {"[mesh]", "house.z3d"};
    lines.insert(lines.end(), c.Light.begin(), c.Light.end());
    ASSERT_TRUE(Load(Lines(lines)));
    const TLampensetting& light = *model_->Meshes[0]->Lights.at(0);
    EXPECT_EQ(light.Colour, 44);
    EXPECT_EQ(light.SpriteTexture, std::string(TestBase) + "texture\\flare.bmp");
    // The streamed text shows the omni, inner and outer values of the case that failed.
    EXPECT_EQ(!light.ConeVertices.empty(), c.HasCone)
        << c.Light[10] << " " << c.Light[16] << " " << c.Light[17];
    // At most 48 vertices, 16 triangles, even for 7200 degrees.
    EXPECT_LE(light.ConeVertices.size(), 48u);
    // A cone texture is looked up only when a fan is built.
    EXPECT_EQ(light.ConeTexture >= 0, c.HasCone);
  }
}

TEST_F(ModelTest, ConeFanFadesFromTheInnerToTheOuterAngle) {
  std::vector<std::string> lines = {"[mesh]", "house.z3d"};
  const auto light = ConeLight("0", "0", "90", "1");
  lines.insert(lines.end(), light.begin(), light.end());
  ASSERT_TRUE(Load(Lines(lines)));
  const auto& vertices = model_->Meshes[0]->Lights.at(0)->ConeVertices;
  ASSERT_FALSE(vertices.empty());
  // The first rim vertex lies at the outer angle (transparent), the apex is opaque.
  EXPECT_EQ(vertices[0].Colour >> 24, 255u);
  EXPECT_EQ(vertices[1].Colour >> 24, 0u);
  // The rim keeps the light colour with alpha 0; 0x2C is 44 in the red byte.
  EXPECT_EQ(vertices[1].Colour & 0xFFFFFFu, 0x2C0000u);  // red 44 as ARGB
  // At -90 degrees the rim lies along minus the second direction (file z: internal y).
  EXPECT_NEAR(vertices[1].Position.y, -1.0f, 1e-5);
}

TEST_F(ModelTest, ConeAnglesThatAreNotFiniteGiveNoCone) {
  std::vector<std::string> lines = {"[mesh]", "house.z3d"};
  const auto light = ConeLight("0", "0", "3.4e38", "1");
  lines.insert(lines.end(), light.begin(), light.end());
  ASSERT_TRUE(Load(Lines(lines)));
  EXPECT_TRUE(model_->Meshes[0]->Lights.at(0)->ConeVertices.empty());
  EXPECT_TRUE(
      Logged("In \"Sceneryobjects\\Test\\m.cfg\" the light cone ending in line 27 has an angle that is not "
             "a number; the light gets no cone!"));
}

TEST_F(ModelTest, SmokeParametersAreVariablesOrNumbers) {
  // The first three lines are the position and the next three the direction, z up in the file.
  // "smoke" names a variable and fills parameter 2.
  ASSERT_TRUE(Load(Lines({"[mesh]", "house.z3d", "[smoke]", "1", "2", "3", "0", "0",  "1",  "smoke", "2",
                          "3",      "4",         "5",       "6", "7", "8", "9", "10", "11", "12",    "13"})));
  const TRauch& smoke = *model_->Meshes[0]->Smokes.at(0);
  EXPECT_EQ(smoke.Position.y, 3.0f);
  EXPECT_EQ(smoke.Direction.y, 1.0f);
  EXPECT_EQ(smoke.ValueVars[2], 5);
  // A parameter driven by a variable keeps 0 as its number.
  EXPECT_EQ(smoke.Values[2], 0.0f);
  // The lines after the variable give k = 3, 0, 1, 4, 5, ..., 12.
  const float expected[13] = {3, 4, 0, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  for (size_t k = 0; k < 13; ++k) {
    if (k == 2) continue;
    EXPECT_EQ(smoke.Values[k], expected[k]) << k;
    EXPECT_EQ(smoke.ValueVars[k], -1) << k;
  }
  EXPECT_EQ(smoke.WorldMatrix.m11, 1.0f);
  // Its sprite texture is looked up with the model, so a check of the object lists it.
  ASSERT_TRUE(context_.TextureManager);
  EXPECT_GE(context_.TextureManager->FindTexture(TPartikelemitter::SpriteTexture), 0);
}

}  // namespace
}  // namespace zarv::engine
