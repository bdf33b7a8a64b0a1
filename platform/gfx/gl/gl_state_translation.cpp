/*
 * Translates Direct3D 9 fixed-function state values into the numbers OpenGL's fixed-function entry
 * points take, with no calls into an OpenGL context. Most enum conversions are small constant
 * tables searched by `Translate`, which returns a caller-chosen default for any value the table
 * lacks. The texture stage helpers build a `GlCombineValues` group from a stage operation and its
 * two arguments; the state cache compares that group bytewise. `GlTextureMatrix` rearranges a
 * Direct3D texture transform so OpenGL's coordinate layout gives the same result.
 */
#include "platform/gfx/gl/gl_state_translation.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

namespace zarv::platform {

#ifndef GL_MIRROR_CLAMP_TO_EDGE
#define GL_MIRROR_CLAMP_TO_EDGE 0x8743
#endif

namespace {

struct Translation {
  DWORD D3D;
  uint32_t Gl;
};

// The OpenGL value of a Direct3D one, or `otherwise` for values the table does not list.
template <size_t N>
uint32_t Translate(const Translation (&table)[N], DWORD value, uint32_t otherwise) {
  // A linear scan in table order; the first entry whose Direct3D value matches wins.
  for (const Translation& entry : table) {
    if (entry.D3D == value) return entry.Gl;
  }
  return otherwise;
}

}  // namespace

// D3DCOLOR packs alpha, red, green and blue in 8 bits each, from the high byte down. For example,
// 0x80FF0000 becomes (1, 0, 0, 128/255 ≈ 0.502).
void GlColorFloats(D3DCOLOR color, float out[4]) {
  out[0] = ((color >> 16) & 0xFF) / 255.0f;
  out[1] = ((color >> 8) & 0xFF) / 255.0f;
  out[2] = (color & 0xFF) / 255.0f;
  out[3] = ((color >> 24) & 0xFF) / 255.0f;
}

void GlColorValueFloats(const D3DCOLORVALUE& color, float out[4]) {
  out[0] = color.r;
  out[1] = color.g;
  out[2] = color.b;
  out[3] = color.a;
}

uint32_t GlCompareFunction(DWORD func) {
  static constexpr Translation table[] = {{D3DCMP_NEVER, GL_NEVER},        {D3DCMP_LESS, GL_LESS},
                                          {D3DCMP_EQUAL, GL_EQUAL},        {D3DCMP_LESSEQUAL, GL_LEQUAL},
                                          {D3DCMP_GREATER, GL_GREATER},    {D3DCMP_NOTEQUAL, GL_NOTEQUAL},
                                          {D3DCMP_GREATEREQUAL, GL_GEQUAL}};
  // D3DCMP_ALWAYS is absent from the table, so it gets GL_ALWAYS through the default, the same as
  // unknown values.
  return Translate(table, func, GL_ALWAYS);
}

uint32_t GlBlendFactor(DWORD blend) {
  static constexpr Translation table[] = {{D3DBLEND_ZERO, GL_ZERO},
                                          {D3DBLEND_SRCCOLOR, GL_SRC_COLOR},
                                          {D3DBLEND_INVSRCCOLOR, GL_ONE_MINUS_SRC_COLOR},
                                          {D3DBLEND_SRCALPHA, GL_SRC_ALPHA},
                                          {D3DBLEND_INVSRCALPHA, GL_ONE_MINUS_SRC_ALPHA},
                                          {D3DBLEND_DESTALPHA, GL_DST_ALPHA},
                                          {D3DBLEND_INVDESTALPHA, GL_ONE_MINUS_DST_ALPHA},
                                          {D3DBLEND_DESTCOLOR, GL_DST_COLOR},
                                          {D3DBLEND_INVDESTCOLOR, GL_ONE_MINUS_DST_COLOR},
                                          {D3DBLEND_SRCALPHASAT, GL_SRC_ALPHA_SATURATE},
                                          {D3DBLEND_BLENDFACTOR, GL_CONSTANT_COLOR},
                                          {D3DBLEND_INVBLENDFACTOR, GL_ONE_MINUS_CONSTANT_COLOR}};
  // D3DBLEND_ONE is not listed and reaches GL_ONE through the default. The BOTH* values also land
  // here when they are passed to this function directly rather than through GlBlendFactors.
  return Translate(table, blend, GL_ONE);
}

uint32_t GlBlendEquation(DWORD op) {
  static constexpr Translation table[] = {{D3DBLENDOP_SUBTRACT, GL_FUNC_SUBTRACT},
                                          {D3DBLENDOP_REVSUBTRACT, GL_FUNC_REVERSE_SUBTRACT},
                                          {D3DBLENDOP_MIN, GL_MIN},
                                          {D3DBLENDOP_MAX, GL_MAX}};
  return Translate(table, op, GL_FUNC_ADD);
}

// BOTHSRCALPHA and BOTHINVSRCALPHA set both factors from the source one.
void GlBlendFactors(DWORD source, DWORD dest, uint32_t& glSource, uint32_t& glDest) {
  // With either BOTH* source value, `dest` is ignored. BOTHINVSRCALPHA gives the source
  // GL_ONE_MINUS_SRC_ALPHA and the destination GL_SRC_ALPHA.
  if (source == D3DBLEND_BOTHSRCALPHA) {
    glSource = GL_SRC_ALPHA;
    glDest = GL_ONE_MINUS_SRC_ALPHA;
  } else if (source == D3DBLEND_BOTHINVSRCALPHA) {
    glSource = GL_ONE_MINUS_SRC_ALPHA;
    glDest = GL_SRC_ALPHA;
  } else {
    glSource = GlBlendFactor(source);
    glDest = GlBlendFactor(dest);
  }
}

uint32_t GlStencilOperation(DWORD op) {
  static constexpr Translation table[] = {
      {D3DSTENCILOP_ZERO, GL_ZERO},     {D3DSTENCILOP_REPLACE, GL_REPLACE}, {D3DSTENCILOP_INCRSAT, GL_INCR},
      {D3DSTENCILOP_DECRSAT, GL_DECR},  {D3DSTENCILOP_INVERT, GL_INVERT},   {D3DSTENCILOP_INCR, GL_INCR_WRAP},
      {D3DSTENCILOP_DECR, GL_DECR_WRAP}};
  return Translate(table, op, GL_KEEP);
}

int32_t GlAddressMode(DWORD mode) {
  static constexpr Translation table[] = {{D3DTADDRESS_MIRROR, GL_MIRRORED_REPEAT},
                                          {D3DTADDRESS_CLAMP, GL_CLAMP_TO_EDGE},
                                          {D3DTADDRESS_BORDER, GL_CLAMP_TO_BORDER},
                                          {D3DTADDRESS_MIRRORONCE, GL_MIRROR_CLAMP_TO_EDGE}};
  return static_cast<int32_t>(Translate(table, mode, GL_REPEAT));
}

int32_t GlMinFilter(DWORD minFilter, DWORD mipFilter, UINT levels) {
  // Any minifying filter numbered at or above LINEAR counts as linear, including ANISOTROPIC.
  const bool linear = minFilter >= D3DTEXF_LINEAR;
  // With no mip filter, or a texture of a single level, no mipmapped mode is chosen. For example,
  // minFilter LINEAR with mipFilter POINT on 5 levels gives GL_LINEAR_MIPMAP_NEAREST, and on 1
  // level it gives GL_LINEAR.
  if (mipFilter == D3DTEXF_NONE || levels <= 1) return linear ? GL_LINEAR : GL_NEAREST;
  if (mipFilter == D3DTEXF_POINT) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  // Any mip filter other than NONE or POINT, such as LINEAR, blends between levels.
  return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

// A texture stage argument as a GL_COMBINE source and operand.
void GlCombineArgument(DWORD argument, bool alpha, uint32_t& source, uint32_t& operand) {
  // Only the selector bits choose the source here. The COMPLEMENT and ALPHAREPLICATE modifier bits
  // are read separately below.
  switch (argument & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
    case D3DTA_SPECULAR:
      source = GL_PRIMARY_COLOR;
      break;
    case D3DTA_TEXTURE:
      source = GL_TEXTURE;
      break;
    case D3DTA_TFACTOR:
    case D3DTA_CONSTANT:
      source = GL_CONSTANT;
      break;
    default:  // CURRENT, TEMP
      source = GL_PREVIOUS;
      break;
  }
  const bool complement = (argument & D3DTA_COMPLEMENT) != 0;
  // The alpha combiner accepts only alpha operands, so alpha forces an alpha operand even without
  // ALPHAREPLICATE. For example, TEXTURE|COMPLEMENT on the colour side gives GL_TEXTURE with
  // GL_ONE_MINUS_SRC_COLOR.
  const bool useAlpha = alpha || (argument & D3DTA_ALPHAREPLICATE) != 0;
  if (useAlpha) {
    operand = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
  } else {
    operand = complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
  }
}

GlCombineValues GlCombineFor(DWORD op, DWORD arg1, DWORD arg2, bool alpha) {
  // Value-initialising the whole struct zeroes the fields a mode leaves unused, so the same stage
  // state always yields the same bytes for the cache's bytewise compare.
  GlCombineValues setup{};
  setup.Mode = GL_MODULATE;
  setup.Sources[2] = GL_PRIMARY_COLOR;
  setup.Scale = 1.0f;
  uint32_t source1, operand1, source2, operand2;
  GlCombineArgument(arg1, alpha, source1, operand1);
  GlCombineArgument(arg2, alpha, source2, operand2);
  setup.Sources[0] = source1;
  setup.Operands[0] = operand1;
  setup.Sources[1] = source2;
  setup.Operands[1] = operand2;
  // The third operand is always source alpha, so GL_INTERPOLATE weights arg1 by the alpha of
  // Sources[2] and arg2 by one minus that alpha.
  setup.Operands[2] = GL_SRC_ALPHA;
  switch (op) {
    case D3DTOP_SELECTARG1:
      setup.Mode = GL_REPLACE;
      break;
    case D3DTOP_SELECTARG2:
      setup.Mode = GL_REPLACE;
      // SELECTARG2 moves the second argument into slot 0, because GL_REPLACE reads only the first
      // source.
      setup.Sources[0] = source2;
      setup.Operands[0] = operand2;
      break;
    case D3DTOP_MODULATE2X:
      setup.Scale = 2.0f;
      break;
    case D3DTOP_MODULATE4X:
      setup.Scale = 4.0f;
      break;
    case D3DTOP_ADD:
      setup.Mode = GL_ADD;
      break;
    case D3DTOP_ADDSIGNED:
      setup.Mode = GL_ADD_SIGNED;
      break;
    case D3DTOP_ADDSIGNED2X:
      setup.Mode = GL_ADD_SIGNED;
      setup.Scale = 2.0f;
      break;
    case D3DTOP_SUBTRACT:
      setup.Mode = GL_SUBTRACT;
      break;
    case D3DTOP_BLENDDIFFUSEALPHA:
      setup.Mode = GL_INTERPOLATE;
      setup.Sources[2] = GL_PRIMARY_COLOR;
      break;
    case D3DTOP_BLENDTEXTUREALPHA:
      setup.Mode = GL_INTERPOLATE;
      setup.Sources[2] = GL_TEXTURE;
      break;
    case D3DTOP_BLENDFACTORALPHA:
      setup.Mode = GL_INTERPOLATE;
      setup.Sources[2] = GL_CONSTANT;
      break;
    case D3DTOP_BLENDCURRENTALPHA:
      setup.Mode = GL_INTERPOLATE;
      setup.Sources[2] = GL_PREVIOUS;
      break;
    case D3DTOP_DOTPRODUCT3:
      // GL_DOT3_RGBA writes its result to alpha as well, so the alpha combiner just modulates.
      setup.Mode = alpha ? GL_MODULATE : GL_DOT3_RGBA;
      break;
    default:  // MODULATE and the operations fixed function OpenGL lacks
      setup.Mode = GL_MODULATE;
      break;
  }
  return setup;
}

std::array<float, 16> GlTextureMatrix(const D3DMATRIX& m) {
  // Listed column by column for glLoadMatrixf. The output s is m11*s + m21*t + m31*q, so with q
  // fed as 1, m31 acts as the translation; for example, m31 = 0.5 shifts s by 0.5. The last column
  // keeps q at 1.
  return {m.m11, m.m12, 0, 0, m.m21, m.m22, 0, 0, 0, 0, 1, 0, m.m31, m.m32, 0, 1};
}

}  // namespace zarv::platform
