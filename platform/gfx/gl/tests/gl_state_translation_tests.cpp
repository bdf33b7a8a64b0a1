// The translation of Direct3D states to OpenGL values, checked as tables; no display or
// context is needed.
#include <gtest/gtest.h>

// As in the pixel tests, this makes glext.h declare prototypes. The header also supplies the newer
// enum constants compared below.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <initializer_list>

#include "platform/gfx/gl/gl_state_translation.h"

namespace zarv::platform {
namespace {

// One Direct3D value and the OpenGL value its translation must return.
struct EnumCase {
  DWORD D3D;
  uint32_t Gl;
};

// A translation of two Direct3D values into two OpenGL values.
struct PairCase {
  // The two Direct3D inputs and the two OpenGL outputs expected from a translator that fills two
  // values at once.
  DWORD First, Second;
  uint32_t GlFirst, GlSecond;
};

// Calls translate with both Direct3D values and compares both outputs. The outputs start at 0, so
// one the translator leaves unset fails instead of passing by chance. Failure messages name both
// inputs.
template <class Translate>
void ExpectPairs(std::initializer_list<PairCase> cases, Translate translate) {
  for (const PairCase& c : cases) {
    uint32_t first = 0, second = 0;
    translate(c.First, c.Second, first, second);
    EXPECT_EQ(first, c.GlFirst) << c.First << " " << c.Second;
    EXPECT_EQ(second, c.GlSecond) << c.First << " " << c.Second;
  }
}

TEST(GlStateTranslation, CompareFunctions) {
  // 0 and 99 are not D3DCMP values, and both must fall back to GL_ALWAYS.
  const EnumCase cases[] = {{D3DCMP_NEVER, GL_NEVER},
                            {D3DCMP_LESS, GL_LESS},
                            {D3DCMP_EQUAL, GL_EQUAL},
                            {D3DCMP_LESSEQUAL, GL_LEQUAL},
                            {D3DCMP_GREATER, GL_GREATER},
                            {D3DCMP_NOTEQUAL, GL_NOTEQUAL},
                            {D3DCMP_GREATEREQUAL, GL_GEQUAL},
                            {D3DCMP_ALWAYS, GL_ALWAYS},
                            {0, GL_ALWAYS},
                            {99, GL_ALWAYS}};
  for (const EnumCase& c : cases) EXPECT_EQ(GlCompareFunction(c.D3D), c.Gl) << c.D3D;
}

TEST(GlStateTranslation, BlendFactorsAndEquations) {
  // An unknown blend factor (99) must become GL_ONE, and an unknown blend operation must become
  // GL_FUNC_ADD.
  const EnumCase factors[] = {{D3DBLEND_ZERO, GL_ZERO},
                              {D3DBLEND_ONE, GL_ONE},
                              {D3DBLEND_SRCALPHA, GL_SRC_ALPHA},
                              {D3DBLEND_INVSRCALPHA, GL_ONE_MINUS_SRC_ALPHA},
                              {D3DBLEND_DESTCOLOR, GL_DST_COLOR},
                              {D3DBLEND_INVDESTCOLOR, GL_ONE_MINUS_DST_COLOR},
                              {D3DBLEND_SRCALPHASAT, GL_SRC_ALPHA_SATURATE},
                              {D3DBLEND_BLENDFACTOR, GL_CONSTANT_COLOR},
                              {99, GL_ONE}};
  for (const EnumCase& c : factors) EXPECT_EQ(GlBlendFactor(c.D3D), c.Gl) << c.D3D;
  const EnumCase equations[] = {{D3DBLENDOP_ADD, GL_FUNC_ADD},
                                {D3DBLENDOP_SUBTRACT, GL_FUNC_SUBTRACT},
                                {D3DBLENDOP_REVSUBTRACT, GL_FUNC_REVERSE_SUBTRACT},
                                {D3DBLENDOP_MIN, GL_MIN},
                                {D3DBLENDOP_MAX, GL_MAX},
                                {99, GL_FUNC_ADD}};
  for (const EnumCase& c : equations) EXPECT_EQ(GlBlendEquation(c.D3D), c.Gl) << c.D3D;
}

TEST(GlStateTranslation, BothSourceAlphaFactorsSetTheDestinationToo) {
  // A BOTH factor fixes the destination as well, overriding the ZERO passed as the second value.
  // BOTHSRCALPHA gives source alpha and one minus source alpha, and BOTHINVSRCALPHA gives the
  // reverse. Ordinary pairs translate each value independently.
  ExpectPairs(
      {
          {D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
          {D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_ZERO, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA},
          {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
          {D3DBLEND_ONE, D3DBLEND_ONE, GL_ONE, GL_ONE},
      },
      GlBlendFactors);
}

TEST(GlStateTranslation, StencilOperationsAndAddressModes) {
  // Direct3D's INCRSAT and DECRSAT clamp, so they map to GL_INCR and GL_DECR. Its plain INCR and
  // DECR wrap, so they map to the _WRAP operations.
  const EnumCase stencil[] = {{D3DSTENCILOP_KEEP, GL_KEEP},       {D3DSTENCILOP_ZERO, GL_ZERO},
                              {D3DSTENCILOP_REPLACE, GL_REPLACE}, {D3DSTENCILOP_INCRSAT, GL_INCR},
                              {D3DSTENCILOP_DECRSAT, GL_DECR},    {D3DSTENCILOP_INVERT, GL_INVERT},
                              {D3DSTENCILOP_INCR, GL_INCR_WRAP},  {D3DSTENCILOP_DECR, GL_DECR_WRAP}};
  for (const EnumCase& c : stencil) EXPECT_EQ(GlStencilOperation(c.D3D), c.Gl) << c.D3D;
  const EnumCase address[] = {{D3DTADDRESS_WRAP, GL_REPEAT},
                              {D3DTADDRESS_MIRROR, GL_MIRRORED_REPEAT},
                              {D3DTADDRESS_CLAMP, GL_CLAMP_TO_EDGE},
                              {D3DTADDRESS_BORDER, GL_CLAMP_TO_BORDER},
                              {D3DTADDRESS_MIRRORONCE, 0x8743 /* GL_MIRROR_CLAMP_TO_EDGE */}};
  // The cast makes both sides of the comparison the same unsigned type.
  for (const EnumCase& c : address) EXPECT_EQ(static_cast<uint32_t>(GlAddressMode(c.D3D)), c.Gl) << c.D3D;
}

TEST(GlStateTranslation, MinifyingFilterFollowsTheMipFilterOnlyWithMipLevels) {
  struct Case {
    DWORD Min, Mip;
    UINT Levels;
    GLint Gl;
  };
  // The mip filter is ignored when it is NONE or the texture has only one level. Otherwise min and
  // mip combine into one GL filter, and anisotropic minification counts as linear.
  const Case cases[] = {
      {D3DTEXF_POINT, D3DTEXF_NONE, 5, GL_NEAREST},
      {D3DTEXF_LINEAR, D3DTEXF_NONE, 5, GL_LINEAR},
      {D3DTEXF_LINEAR, D3DTEXF_LINEAR, 1, GL_LINEAR},  // one level: no mipmapping
      {D3DTEXF_POINT, D3DTEXF_POINT, 5, GL_NEAREST_MIPMAP_NEAREST},
      {D3DTEXF_LINEAR, D3DTEXF_POINT, 5, GL_LINEAR_MIPMAP_NEAREST},
      {D3DTEXF_POINT, D3DTEXF_LINEAR, 5, GL_NEAREST_MIPMAP_LINEAR},
      {D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, 5, GL_LINEAR_MIPMAP_LINEAR},
  };
  for (const Case& c : cases) EXPECT_EQ(GlMinFilter(c.Min, c.Mip, c.Levels), c.Gl) << c.Min << " " << c.Mip;
}

TEST(GlStateTranslation, CombineArgumentsPickSourceAndOperand) {
  // First the argument, then 1 for the alpha combiner.
  ExpectPairs(
      {
          {D3DTA_TEXTURE, 0, GL_TEXTURE, GL_SRC_COLOR},
          {D3DTA_DIFFUSE, 0, GL_PRIMARY_COLOR, GL_SRC_COLOR},
          {D3DTA_TFACTOR, 0, GL_CONSTANT, GL_SRC_COLOR},
          {D3DTA_CURRENT, 0, GL_PREVIOUS, GL_SRC_COLOR},
          {D3DTA_TEXTURE | D3DTA_COMPLEMENT, 0, GL_TEXTURE, GL_ONE_MINUS_SRC_COLOR},
          {D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, 0, GL_TEXTURE, GL_SRC_ALPHA},
          {D3DTA_TEXTURE, 1, GL_TEXTURE, GL_SRC_ALPHA},
          {D3DTA_DIFFUSE | D3DTA_COMPLEMENT, 1, GL_PRIMARY_COLOR, GL_ONE_MINUS_SRC_ALPHA},
      },
      [](DWORD argument, DWORD alpha, uint32_t& source, uint32_t& operand) {
        // Adapts GlCombineArgument to ExpectPairs' signature, treating any non-zero alpha value as
        // true.
        GlCombineArgument(argument, alpha != 0, source, operand);
      });
}

TEST(GlStateTranslation, StageOperationsAsCombineModes) {
  struct ModeCase {
    DWORD Op;
    uint32_t Mode;
    float Scale;
  };
  // Every case uses TEXTURE as the first argument and DIFFUSE as the second. MODULATE2X and
  // MODULATE4X reuse GL_MODULATE with a scale of 2 or 4.
  const ModeCase modes[] = {
      {D3DTOP_MODULATE, GL_MODULATE, 1},
      {D3DTOP_MODULATE2X, GL_MODULATE, 2},
      {D3DTOP_MODULATE4X, GL_MODULATE, 4},
      {D3DTOP_SELECTARG1, GL_REPLACE, 1},
      {D3DTOP_SELECTARG2, GL_REPLACE, 1},
      {D3DTOP_ADD, GL_ADD, 1},
      {D3DTOP_ADDSIGNED2X, GL_ADD_SIGNED, 2},
      {D3DTOP_SUBTRACT, GL_SUBTRACT, 1},
      {D3DTOP_BLENDTEXTUREALPHA, GL_INTERPOLATE, 1},
      {D3DTOP_BLENDCURRENTALPHA, GL_INTERPOLATE, 1},
      {D3DTOP_DOTPRODUCT3, GL_DOT3_RGBA, 1},
  };
  for (const ModeCase& c : modes) {
    const GlCombineValues values = GlCombineFor(c.Op, D3DTA_TEXTURE, D3DTA_DIFFUSE, false);
    EXPECT_EQ(values.Mode, c.Mode) << c.Op;
    EXPECT_EQ(values.Scale, c.Scale) << c.Op;
  }
  // Which argument is selected, and what an interpolation blends by.
  struct SourceCase {
    DWORD Op;
    uint32_t FirstSource, ThirdSource;
  };
  // SELECTARG2 puts the second argument (DIFFUSE, as GL_PRIMARY_COLOR) in the first source, since
  // REPLACE reads only that source. For the BLEND ops, the third source is what the interpolation
  // weighs by: diffuse, texture, factor or current, respectively.
  const SourceCase sources[] = {
      {D3DTOP_SELECTARG1, GL_TEXTURE, GL_PRIMARY_COLOR},
      {D3DTOP_SELECTARG2, GL_PRIMARY_COLOR, GL_PRIMARY_COLOR},
      {D3DTOP_BLENDDIFFUSEALPHA, GL_TEXTURE, GL_PRIMARY_COLOR},
      {D3DTOP_BLENDTEXTUREALPHA, GL_TEXTURE, GL_TEXTURE},
      {D3DTOP_BLENDFACTORALPHA, GL_TEXTURE, GL_CONSTANT},
      {D3DTOP_BLENDCURRENTALPHA, GL_TEXTURE, GL_PREVIOUS},
  };
  for (const SourceCase& c : sources) {
    const GlCombineValues values = GlCombineFor(c.Op, D3DTA_TEXTURE, D3DTA_DIFFUSE, false);
    EXPECT_EQ(values.Sources[0], c.FirstSource) << c.Op;
    EXPECT_EQ(values.Sources[2], c.ThirdSource) << c.Op;
  }
  // Fixed function OpenGL has no dot product for alpha alone.
  EXPECT_EQ(GlCombineFor(D3DTOP_DOTPRODUCT3, D3DTA_TEXTURE, D3DTA_DIFFUSE, true).Mode,
            static_cast<uint32_t>(GL_MODULATE));
}

TEST(GlStateTranslation, TextureMatrixMovesTheTranslationToTheFourthRow) {
  // Direct3D keeps a 2D texture offset in row 3 (m31, m32), while the GL array keeps it in
  // elements 12 and 13. For example, (s, t) = (0.5, 1) must map to 0.5 * 2 + 0.25 = 1.25 and 1 * 3
  // + 0.5 = 3.5.
  D3DMATRIX m{};
  m.m11 = 2;
  m.m22 = 3;
  m.m31 = 0.25f;  // u offset
  m.m32 = 0.5f;   // v offset
  const std::array<float, 16> gl = GlTextureMatrix(m);
  const float s[2] = {0.5f, 1};  // (s, t, 0, 1) times the matrix
  EXPECT_FLOAT_EQ(s[0] * gl[0] + s[1] * gl[4] + gl[12], 0.5f * 2 + 0.25f);
  EXPECT_FLOAT_EQ(s[0] * gl[1] + s[1] * gl[5] + gl[13], 1 * 3 + 0.5f);
  // Element 15 must be 1 so the coordinate's w stays 1.
  EXPECT_EQ(gl[15], 1.0f);
}

TEST(GlStateTranslation, ColoursBecomeRgbaFloats) {
  float rgba[4];
  // The channels of 0x80FF4000 come out in RGBA order, each byte divided by 255: red 0xFF is 1.0,
  // green 0x40 is 64/255, blue is 0, and alpha 0x80 is 128/255.
  GlColorFloats(0x80FF4000, rgba);
  EXPECT_FLOAT_EQ(rgba[0], 1.0f);
  EXPECT_FLOAT_EQ(rgba[1], 64 / 255.0f);
  EXPECT_FLOAT_EQ(rgba[2], 0.0f);
  EXPECT_FLOAT_EQ(rgba[3], 128 / 255.0f);
}

}  // namespace
}  // namespace zarv::platform
