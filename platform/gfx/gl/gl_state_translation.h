// Direct3D 9 states as OpenGL values: pure translation, no context needed, so it is
// tested without a display (tests/gl_state_translation_tests.cpp). The backend
// (gl_render_backend_state.cpp) sends the values. Values are GLenum and GLint numbers; this
// header does not include the OpenGL headers.
#pragma once

#include <array>
#include <cstdint>

#include "platform/gfx/device/d3d9_types.h"
#include "platform/gfx/gl/gl_state_cache.h"

namespace zarv::platform {

// Colours as red, green, blue, alpha floats.
void GlColorFloats(D3DCOLOR color, float out[4]);
void GlColorValueFloats(const D3DCOLORVALUE& color, float out[4]);

// D3DCMP_* as GL_NEVER..GL_ALWAYS (unknown values: GL_ALWAYS).
uint32_t GlCompareFunction(DWORD func);
// D3DBLEND_* as a blend factor (unknown values: GL_ONE).
uint32_t GlBlendFactor(DWORD blend);
// D3DBLENDOP_* as a blend equation (unknown values: GL_FUNC_ADD).
uint32_t GlBlendEquation(DWORD op);
// Source and destination factors; BOTHSRCALPHA and BOTHINVSRCALPHA set both from the source.
void GlBlendFactors(DWORD source, DWORD dest, uint32_t& glSource, uint32_t& glDest);
// D3DSTENCILOP_* as a stencil operation (unknown values: GL_KEEP).
uint32_t GlStencilOperation(DWORD op);
// D3DTADDRESS_* as a wrap mode (unknown values: GL_REPEAT).
int32_t GlAddressMode(DWORD mode);
// The minifying filter for D3DSAMP_MINFILTER and D3DSAMP_MIPFILTER on a texture of `levels`.
int32_t GlMinFilter(DWORD minFilter, DWORD mipFilter, UINT levels);
// A texture stage argument (D3DTA_*) as a GL_COMBINE source and operand.
void GlCombineArgument(DWORD argument, bool alpha, uint32_t& source, uint32_t& operand);
// A texture stage operation (D3DTOP_*) with its two arguments as GL_COMBINE settings.
GlCombineValues GlCombineFor(DWORD op, DWORD arg1, DWORD arg2, bool alpha);
// Direct3D extends two-element texture coordinates to (u, v, 1, 0), so a translation sits
// in the third row; OpenGL feeds (s, t, 0, 1). The matrix with its rows moved accordingly,
// q kept at 1 (COUNT2 results are not divided), for glLoadMatrixf.
std::array<float, 16> GlTextureMatrix(const D3DMATRIX& m);

}  // namespace zarv::platform
