/*
 * Checks how TSplineObject::BuildTemplate turns the profiles parsed from in-memory definition text
 * into one template mesh. Each usable profile gives steps + 1 rows of its points along the length,
 * grouped by texture. TextureVertexStart and TextureIndexStart mark each texture's range and end
 * with the totals. The tests cover regrouping, the MaxSubdivisions limit, scaling, offsets,
 * mirroring, quad winding, and definitions that give no template.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/splines/spline_object.h"

namespace zarv::engine {

namespace {

// Two textures; profiles listed with texture 1 first, so the template must regroup them.
const char* const TwoTextures =
    "[texture]\na.bmp\n[texture]\nb.bmp\n"
    "[profile]\n1\n[profilepnt]\n0\n0.2\n0\n0.5\n[profilepnt]\n1\n0.2\n1\n0.5\n"
    "[profile]\n0\n[profilepnt]\n-3\n0\n0\n0.1\n[profilepnt]\n0\n0\n0.5\n0.1\n[profilepnt]\n3\n0\n1\n0.1\n"
    "[profile]\n0\n[profilepnt]\n9\n9\n9\n9\n"
    "[profile]\n2\n[profilepnt]\n9\n9\n9\n9\n[profilepnt]\n8\n8\n8\n8\n";

// Fixes the length at 20 and passes zero offsets and unit scales, so positions and texture
// coordinates come straight from the profile points.
void Build(TSplineObject& spline, int32_t steps, bool swapYZ = false, bool mirror = false,
           float texOffset = 0) {
  spline.BuildTemplate(steps, swapYZ, mirror, 20, texOffset, 0, 0, 1, 1, 1, 1);
}

// Copies the two triangles of the first quad; the template must hold at least six indices.
std::array<uint16_t, 6> FirstQuad(const TSplineObject& spline) {
  std::array<uint16_t, 6> quad{};
  std::copy(spline.TemplateIndices.begin(), spline.TemplateIndices.begin() + 6, quad.begin());
  return quad;
}

}  // namespace

TEST(SplineTemplate, GroupsUsableProfilesByTexture) {
  TSplineObject spline(nullptr, "memory.sli", TwoTextures);
  Build(spline, 2);
  // Texture 0: the three-point profile (3 rows of 3); the one-point profile is left out.
  // Texture 1: the two-point profile (3 rows of 2). The profile of texture 2 names no texture.
  EXPECT_EQ(spline.TemplateVertices.size(), 9u + 6u);
  // Each step adds six indices per pair of neighbouring points: 2 × 2 × 6 = 24 for texture 0 and 2
  // × 1 × 6 = 12 for texture 1.
  EXPECT_EQ(spline.TemplateIndices.size(), 2u * 2 * 6 + 2u * 1 * 6);
  // One start per texture plus a closing total, so texture i owns the range from entry i up to
  // entry i + 1.
  EXPECT_EQ(spline.TextureVertexStart, (std::vector<uint16_t>{0, 9, 15}));
  EXPECT_EQ(spline.TextureIndexStart, (std::vector<uint16_t>{0, 24, 36}));
  // The texture-0 group starts with the three-point profile even though that profile is listed
  // after the texture-1 profile.
  EXPECT_FLOAT_EQ(spline.TemplateVertices[0].Position.x, -3);
  EXPECT_FLOAT_EQ(spline.TemplateVertices[9].Position.y, 0.2f);
  for (uint16_t index : spline.TemplateIndices) EXPECT_LT(index, spline.TemplateVertices.size());
}

TEST(SplineTemplate, RowsRunAlongTheLength) {
  TSplineObject spline(nullptr, "memory.sli", TwoTextures);
  Build(spline, 4, false, false, 30);
  // With 4 steps the three-point profile has 5 rows of 3, so vertex 4 × 3 + 2 = 14 is the last
  // point of the last row.
  const TMeshVertex& last = spline.TemplateVertices[4 * 3 + 2];
  EXPECT_FLOAT_EQ(last.Position.x, 3);
  EXPECT_FLOAT_EQ(last.Position.z, 20);
  EXPECT_FLOAT_EQ(last.TexCoord.x, 1);
  // v grows by 0.1 per unit of length, counted from the offset: 0.1 × (20 + 30) = 5.
  EXPECT_FLOAT_EQ(last.TexCoord.y, 0.1f * (20 + 30));
  EXPECT_FLOAT_EQ(last.Normal.y, 1);
  EXPECT_FLOAT_EQ(last.TexCoord2.x, 0);
  // The first row continues the texture of the segments before.
  EXPECT_FLOAT_EQ(spline.TemplateVertices[0].TexCoord.y, 0.1f * 30);
  // Row 1 lies one step along: 20 / 4 = 5.
  EXPECT_FLOAT_EQ(spline.TemplateVertices[3].Position.z, 5);
}

TEST(SplineTemplate, StepsAreLimitedByMaxSubdivisions) {
  TSplineObject spline(nullptr, "memory.sli", TwoTextures);
  ASSERT_GT(spline.MaxSubdivisions, 0);
  // The rows stop at MaxSubdivisions + 1, each with the 3 + 2 points of both usable profiles.
  Build(spline, 100000);
  const size_t steps = static_cast<size_t>(spline.MaxSubdivisions);
  EXPECT_EQ(spline.TemplateVertices.size(), (steps + 1) * 5);
  EXPECT_LE(spline.TemplateVertices.size(), static_cast<size_t>(SplineMaxVertices));
  EXPECT_LE(spline.TemplateIndices.size(), static_cast<size_t>(SplineMaxIndices));
}

TEST(SplineTemplate, ScalesOffsetsAndMirror) {
  TSplineObject spline(nullptr, "memory.sli",
                       "[texture]\na.bmp\n[profile]\n0\n[profilepnt]\n-0.5\n0.1\n0.25\n2\n"
                       "[profilepnt]\n0.5\n0.1\n0.75\n2\n");
  // Vertex 0 lands at x = 1 + 4 × -0.5 = -1 and y = 2 + 5 × 0.1 = 2.5, its u of 0.25 is negated,
  // and row 1's v is 3 × 2 × 10 = 60.
  spline.BuildTemplate(1, false, false, 10, 0, 1, 2, -1, 3, 4, 5);
  EXPECT_FLOAT_EQ(spline.TemplateVertices[0].Position.x, 1 + 4 * -0.5f);
  EXPECT_FLOAT_EQ(spline.TemplateVertices[0].Position.y, 2 + 5 * 0.1f);
  EXPECT_FLOAT_EQ(spline.TemplateVertices[0].TexCoord.x, -0.25f);
  EXPECT_FLOAT_EQ(spline.TemplateVertices[3].TexCoord.y, 3 * 2 * 10);
  spline.BuildTemplate(1, false, true, 10, 0, 0, 0, 1, 1, 1, 1);
  EXPECT_FLOAT_EQ(spline.TemplateVertices[0].Position.x, 0.5f);
  EXPECT_FLOAT_EQ(spline.TemplateVertices[3].TexCoord.y, -20);
}

// Either swapYZ or mirror on its own reverses the winding, and both together restore it.
TEST(SplineTemplate, QuadWindingFollowsSwapAndMirror) {
  TSplineObject spline(nullptr, "memory.sli",
                       "[texture]\na.bmp\n[profile]\n0\n[profilepnt]\n0\n0\n0\n1\n"
                       "[profilepnt]\n1\n0\n1\n1\n");
  // m = 2 points: B = 0, B + m = 2, B + m + 1 = 3, B + 1 = 1.
  struct Case {
    bool swapYZ, mirror;
    std::array<uint16_t, 6> quad;
  };
  const Case cases[] = {
      {false, false, {0, 2, 3, 1, 0, 3}},
      {true, true, {0, 2, 3, 1, 0, 3}},
      {true, false, {0, 3, 2, 1, 3, 0}},
      {false, true, {0, 3, 2, 1, 3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "swapYZ " << c.swapYZ << " mirror " << c.mirror);
    Build(spline, 1, c.swapYZ, c.mirror);
    EXPECT_EQ(FirstQuad(spline), c.quad);
  }
}

TEST(SplineTemplate, DefinitionsWithoutUsableProfilesGiveNothing) {
  for (const char* text :
       {"", "[texture]\na.bmp\n[profile]\n0\n[profilepnt]\n0\n0\n0\n1\n",
        "[texture]\na.bmp\n[profile]\n-1\n[profilepnt]\n0\n0\n0\n1\n[profilepnt]\n1\n0\n0\n1\n"}) {
    SCOPED_TRACE(text);
    TSplineObject spline(nullptr, "memory.sli", text);
    Build(spline, 2);
    EXPECT_TRUE(spline.TemplateVertices.empty());
    EXPECT_TRUE(spline.TemplateIndices.empty());
    // Even with no template, the start table keeps one entry per texture plus the total.
    EXPECT_EQ(spline.TextureIndexStart.size(), spline.Textures.size() + 1);
  }
}

TEST(SplineTemplate, TooManyPointsForOneStepGiveNothing) {
  std::string text = "[texture]\na.bmp\n[profile]\n0\n";
  for (int i = 0; i < 1300; ++i) text += "[profilepnt]\n0\n0\n0\n1\n";
  TSplineObject spline(nullptr, "memory.sli", text);
  EXPECT_LT(spline.MaxSubdivisions, 1);
  Build(spline, 2);
  EXPECT_TRUE(spline.TemplateVertices.empty());
}

}  // namespace zarv::engine
