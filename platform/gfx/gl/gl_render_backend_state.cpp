// GlRenderBackend: sending the device state to OpenGL (transforms, lights, material, depth,
// blending, stencil, fog, texture stages), each group only when it changed.
#include "platform/gfx/gl/gl_render_backend.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/device/d3d9_resources.h"
#include "platform/gfx/device/d3d9_vertex_format.h"
#include "platform/gfx/gl/gl_state_translation.h"

namespace zarv::platform {

namespace {

// Acts on the active texture unit, so the caller selects it first. GL_DOT3_RGBA is accepted only
// for GL_COMBINE_RGB, which is why GL_MODULATE is used in its place for alpha.
void ApplyCombine(const GlCombineValues& color, const GlCombineValues& alpha) {
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, static_cast<GLint>(color.Mode));
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA,
            static_cast<GLint>(alpha.Mode == GL_DOT3_RGBA ? GL_MODULATE : alpha.Mode));
  const GLenum rgbSources[3] = {GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB};
  const GLenum rgbOperands[3] = {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB};
  const GLenum alphaSources[3] = {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA};
  const GLenum alphaOperands[3] = {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA};
  for (int i = 0; i < 3; ++i) {
    glTexEnvi(GL_TEXTURE_ENV, rgbSources[i], static_cast<GLint>(color.Sources[i]));
    glTexEnvi(GL_TEXTURE_ENV, rgbOperands[i], static_cast<GLint>(color.Operands[i]));
    glTexEnvi(GL_TEXTURE_ENV, alphaSources[i], static_cast<GLint>(alpha.Sources[i]));
    glTexEnvi(GL_TEXTURE_ENV, alphaOperands[i], static_cast<GLint>(alpha.Operands[i]));
  }
  // OpenGL accepts only 1, 2 or 4 as combine scales.
  glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, color.Scale);
  glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, alpha.Scale);
}

void LoadTextureMatrix(const D3DMATRIX& m) {
  // Loads into the current matrix mode, so callers switch to GL_TEXTURE first.
  glLoadMatrixf(GlTextureMatrix(m).data());
}

const float* MatrixFloats(const D3DMATRIX& m) {
  // The 16 floats run row by row from m11. OpenGL reads them column by column, which is the
  // transpose, so a row-vector matrix keeps its meaning.
  return &m.m11;
}

}  // namespace

void GlRenderBackend::SelectTextureUnit(UINT unit) {
  // glTexParameter, glTexEnv and glBindTexture act on the active unit, so every per-stage call
  // passes through here first.
  if (Cache.ActiveUnit.Update({unit})) glActiveTexture(GL_TEXTURE0 + unit);
}

void GlRenderBackend::SelectClientTextureUnit(UINT unit) {
  if (Cache.ClientActiveUnit.Update({unit})) glClientActiveTexture(GL_TEXTURE0 + unit);
}

void GlRenderBackend::ApplyViewport(const DeviceState& state) {
  const D3DVIEWPORT9& vp = state.Viewport;
  GlViewportValues values{};
  values.X = static_cast<int32_t>(vp.X);
  // Direct3D counts y from the top and OpenGL from the bottom. For example, Height 600 with vp.Y
  // 100 and vp.Height 200 gives 600 - 300 = 300.
  values.Y = static_cast<int32_t>(Height) - static_cast<int32_t>(vp.Y + vp.Height);
  values.Width = static_cast<int32_t>(vp.Width);
  values.Height = static_cast<int32_t>(vp.Height);
  values.MinZ = vp.MinZ;
  values.MaxZ = vp.MaxZ;
  if (!Cache.Viewport.Update(values)) return;
  glViewport(values.X, values.Y, values.Width, values.Height);
  glDepthRange(values.MinZ, values.MaxZ);
}

void GlRenderBackend::ApplyProjection(const DeviceState& state, bool screenSpace) {
  GlProjectionValues values{};
  values.ScreenSpace = screenSpace;
  if (screenSpace) {
    // Screen-space vertices: x right and y down in pixels of the viewport, z in 0..1.
    const D3DVIEWPORT9& vp = state.Viewport;
    const float w = static_cast<float>(vp.Width);
    const float h = static_cast<float>(vp.Height);
    // As columns, this gives x' = 2(x - X)/w - 1, y' = 1 - 2(y - Y)/h and z' = 2z - 1, with w' =
    // 1. With X 0 and w 640, x 0 maps to -1 and x 640 maps to 1; z 0 maps to -1.
    const float toClip[16] = {
        2 / w, 0, 0, 0, 0, -2 / h, 0, 0, 0, 0, 2, 0, -1 - 2.0f * vp.X / w, 1 + 2.0f * vp.Y / h, -1, 1};
    std::memcpy(&values.Matrix, toClip, sizeof toClip);
  } else {
    values.Matrix = state.Projection;
  }
  if (!Cache.Projection.Update(values)) return;
  glMatrixMode(GL_PROJECTION);
  if (screenSpace) {
    glLoadMatrixf(MatrixFloats(values.Matrix));
  } else {
    // Direct3D's clip space keeps 0 <= z <= w; OpenGL's wants -w <= z <= w.
    const float depthRemap[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, -1, 1};
    glLoadMatrixf(depthRemap);
    glMultMatrixf(MatrixFloats(values.Matrix));
  }
  // Each method that switches the matrix mode returns to GL_MODELVIEW, and the light and
  // model-view code relies on that.
  glMatrixMode(GL_MODELVIEW);
}

GlLightValues GlRenderBackend::LightValuesFor(const DeviceState& state, UINT index) {
  GlLightValues values{};
  values.Enabled = state.LightEnabled[index];
  // A disabled light keeps a zeroed Light, so edits to its parameters do not count as a change.
  if (values.Enabled) values.Light = state.Lights[index];
  return values;
}

void GlRenderBackend::SendLight(UINT index, const GlLightValues& values) {
  const GLenum id = GL_LIGHT0 + index;
  if (!values.Enabled) {
    glDisable(id);
    return;
  }
  const D3DLIGHT9& light = values.Light;
  glEnable(id);
  float color[4];
  GlColorValueFloats(light.Diffuse, color);
  glLightfv(id, GL_DIFFUSE, color);
  GlColorValueFloats(light.Ambient, color);
  glLightfv(id, GL_AMBIENT, color);
  GlColorValueFloats(light.Specular, color);
  glLightfv(id, GL_SPECULAR, color);
  if (light.Type == D3DLIGHT_DIRECTIONAL) {
    // Direct3D gives the direction the light travels, while an OpenGL position with w 0 points
    // toward the light, hence the negation. The cutoff and attenuation values below overwrite what
    // an earlier point or spot light left on this GL light.
    const float direction[4] = {-light.Direction.x, -light.Direction.y, -light.Direction.z, 0};
    glLightfv(id, GL_POSITION, direction);
    glLightf(id, GL_SPOT_CUTOFF, 180);
    glLightf(id, GL_CONSTANT_ATTENUATION, 1);
    glLightf(id, GL_LINEAR_ATTENUATION, 0);
    glLightf(id, GL_QUADRATIC_ATTENUATION, 0);
    return;
  }
  const float position[4] = {light.Position.x, light.Position.y, light.Position.z, 1};
  glLightfv(id, GL_POSITION, position);
  glLightf(id, GL_CONSTANT_ATTENUATION, light.Attenuation0);
  glLightf(id, GL_LINEAR_ATTENUATION, light.Attenuation1);
  glLightf(id, GL_QUADRATIC_ATTENUATION, light.Attenuation2);
  if (light.Type == D3DLIGHT_SPOT) {
    const float direction[3] = {light.Direction.x, light.Direction.y, light.Direction.z};
    glLightfv(id, GL_SPOT_DIRECTION, direction);
    // Phi is the full outer cone in radians, while GL_SPOT_CUTOFF is a half angle in degrees. For
    // example, Phi pi/2 gives 45. Clamping keeps both values inside OpenGL's accepted ranges.
    glLightf(id, GL_SPOT_CUTOFF, std::clamp(light.Phi * 0.5f * 57.2957795f, 0.0f, 90.0f));
    glLightf(id, GL_SPOT_EXPONENT, std::clamp(light.Falloff, 0.0f, 128.0f));
  } else {
    glLightf(id, GL_SPOT_CUTOFF, 180);
  }
}

// Lights are given in world space: OpenGL takes them through the model-view matrix of
// the moment, so they are sent while it is the view alone, before the world goes on.
void GlRenderBackend::ApplyLightsAndModelView(const DeviceState& state, bool screenSpace, bool lighting) {
  if (lighting) {
    // OpenGL stores each light in eye space at the moment it is sent, so a new view makes every
    // sent light stale.
    if (Cache.LightView.Update(state.View)) {
      for (auto& light : Cache.Lights) light.Invalidate();
    }
    std::array<GlLightValues, D3DMaxLights> lights;
    bool anyChanged = false;
    for (UINT i = 0; i < D3DMaxLights; ++i) {
      lights[i] = LightValuesFor(state, i);
      anyChanged = anyChanged || Cache.Lights[i].Differs(lights[i]);
    }
    if (anyChanged) {
      glMatrixMode(GL_MODELVIEW);
      glLoadMatrixf(MatrixFloats(state.View));
      for (UINT i = 0; i < D3DMaxLights; ++i) {
        if (Cache.Lights[i].Update(lights[i])) SendLight(i, lights[i]);
      }
      // The model-view now holds the view alone, so the block below must resend view times world.
      Cache.ModelView.Invalidate();
    }
  }
  GlModelViewValues values{};
  values.ScreenSpace = screenSpace;
  // In screen space, View and World stay zero, so changes to them do not trigger a resend.
  if (!screenSpace) {
    values.View = state.View;
    values.World = state.World;
  }
  if (!Cache.ModelView.Update(values)) return;
  glMatrixMode(GL_MODELVIEW);
  if (screenSpace) {
    glLoadIdentity();
    return;
  }
  glLoadMatrixf(MatrixFloats(values.View));
  // This gives V^T·W^T = (W·V)^T, which applies world then view, just as Direct3D's v·World·View
  // does.
  glMultMatrixf(MatrixFloats(values.World));
}

void GlRenderBackend::ApplyLightModel(const DeviceState& state, bool lighting) {
  GlLightModelValues values{};
  values.Lighting = lighting;
  // The fields are filled only while lighting is on, so edits made while it is off cause no
  // resend.
  if (lighting) {
    values.Ambient = state.Render(D3DRS_AMBIENT);
    values.LocalViewer = state.Render(D3DRS_LOCALVIEWER) != FALSE;
    values.SeparateSpecular = state.Render(D3DRS_SPECULARENABLE) != FALSE;
    values.Normalize = state.Render(D3DRS_NORMALIZENORMALS) != FALSE;
  }
  if (!Cache.LightModel.Update(values)) return;
  if (!lighting) {
    glDisable(GL_LIGHTING);
    return;
  }
  glEnable(GL_LIGHTING);
  float ambient[4];
  GlColorFloats(values.Ambient, ambient);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, values.LocalViewer ? GL_TRUE : GL_FALSE);
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL,
                values.SeparateSpecular ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  if (values.Normalize) {
    glEnable(GL_NORMALIZE);
  } else {
    glDisable(GL_NORMALIZE);
  }
}

void GlRenderBackend::ApplyMaterial(const DeviceState& state, const FvfLayout& layout) {
  GlMaterialValues values{};
  values.Material = state.Material;
  // With specular disabled, a zero material specular leaves no specular term.
  if (!state.Render(D3DRS_SPECULARENABLE)) values.Material.Specular = {0, 0, 0, 0};
  // OpenGL accepts shininess only within 0..128.
  values.Material.Power = std::clamp(values.Material.Power, 0.0f, 128.0f);
  // Only the diffuse material follows the vertex colour, and only when vertices carry one,
  // COLORVERTEX is set and the source is COLOR1.
  values.ColorMaterial = layout.Diffuse >= 0 && state.Render(D3DRS_COLORVERTEX) &&
                         state.Render(D3DRS_DIFFUSEMATERIALSOURCE) == D3DMCS_COLOR1;
  if (!Cache.Material.Update(values)) return;
  // Colour tracking off first, so that the diffuse value below is not overridden.
  glDisable(GL_COLOR_MATERIAL);
  const D3DMATERIAL9& material = values.Material;
  float value[4];
  GlColorValueFloats(material.Diffuse, value);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, value);
  GlColorValueFloats(material.Ambient, value);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, value);
  GlColorValueFloats(material.Emissive, value);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, value);
  GlColorValueFloats(material.Specular, value);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, value);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, material.Power);
  if (values.ColorMaterial) {
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
  }
}

void GlRenderBackend::ApplyFaceState(const DeviceState& state) {
  GlFaceValues values{};
  // Front faces are clockwise, so D3DCULL_CW culls GL_FRONT, while CCW and any other value cull
  // GL_BACK. With NONE, CullFace stays GL_BACK so the group compares stably.
  switch (state.Render(D3DRS_CULLMODE)) {
    case D3DCULL_NONE:
      values.Cull = false;
      values.CullFace = GL_BACK;
      break;
    case D3DCULL_CW:
      values.Cull = true;
      values.CullFace = GL_FRONT;
      break;
    default:
      values.Cull = true;
      values.CullFace = GL_BACK;
      break;
  }
  const DWORD fill = state.Render(D3DRS_FILLMODE);
  values.PolygonMode = fill == D3DFILL_WIREFRAME ? GL_LINE : fill == D3DFILL_POINT ? GL_POINT : GL_FILL;
  values.ShadeModel = state.Render(D3DRS_SHADEMODE) == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH;
  if (!Cache.Faces.Update(values)) return;
  // This is resent whenever the group changes, so it is restored after the cache is invalidated.
  glFrontFace(GL_CW);
  if (values.Cull) {
    glEnable(GL_CULL_FACE);
    glCullFace(values.CullFace);
  } else {
    glDisable(GL_CULL_FACE);
  }
  glPolygonMode(GL_FRONT_AND_BACK, values.PolygonMode);
  glShadeModel(values.ShadeModel);
}

void GlRenderBackend::ApplyDepthState(const DeviceState& state) {
  GlDepthValues values{};
  // There is no depth test without a depth-stencil buffer. Any ZENABLE value other than FALSE
  // enables it. With the test off, Function is 0 and Write is false, so ZFUNC edits cause no
  // resend.
  values.Test = HasDepthStencil && state.Render(D3DRS_ZENABLE) != D3DZB_FALSE;
  values.Function = values.Test ? GlCompareFunction(state.Render(D3DRS_ZFUNC)) : 0;
  values.Write = values.Test && state.Render(D3DRS_ZWRITEENABLE);
  if (Cache.Depth.Update(values)) {
    if (values.Test) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(values.Function);
    } else {
      glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(values.Write ? GL_TRUE : GL_FALSE);
  }
  GlPolygonOffsetValues offset{};
  const float bias = state.RenderFloat(D3DRS_DEPTHBIAS);
  const float slope = state.RenderFloat(D3DRS_SLOPESCALEDEPTHBIAS);
  offset.Enabled = bias != 0 || slope != 0;
  if (offset.Enabled) {
    offset.Slope = slope;
    // The Direct3D bias is a fraction of the depth range, while OpenGL units step by 1/2^24 on a
    // 24-bit depth buffer. For example, 0.0001 becomes about 1677.7 units.
    offset.Bias = bias * 16777216.0f;
  }
  if (!Cache.PolygonOffset.Update(offset)) return;
  if (offset.Enabled) {
    // All three modes are enabled because FILLMODE may draw lines or points.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_POLYGON_OFFSET_LINE);
    glEnable(GL_POLYGON_OFFSET_POINT);
    glPolygonOffset(offset.Slope, offset.Bias);
  } else {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_POLYGON_OFFSET_LINE);
    glDisable(GL_POLYGON_OFFSET_POINT);
  }
}

void GlRenderBackend::ApplyAlphaTest(const DeviceState& state) {
  GlAlphaTestValues values{};
  values.Enabled = state.Render(D3DRS_ALPHATESTENABLE) != FALSE;
  if (values.Enabled) {
    values.Function = GlCompareFunction(state.Render(D3DRS_ALPHAFUNC));
    // Only the low byte counts. For example, 128 becomes 128/255, about 0.502.
    values.Reference = (state.Render(D3DRS_ALPHAREF) & 0xFF) / 255.0f;
  }
  if (!Cache.AlphaTest.Update(values)) return;
  if (values.Enabled) {
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(values.Function, values.Reference);
  } else {
    glDisable(GL_ALPHA_TEST);
  }
}

void GlRenderBackend::ApplyBlend(const DeviceState& state) {
  GlBlendValues values{};
  values.Enabled = state.Render(D3DRS_ALPHABLENDENABLE) != FALSE;
  if (values.Enabled) {
    GLenum source, dest;
    GlBlendFactors(state.Render(D3DRS_SRCBLEND), state.Render(D3DRS_DESTBLEND), source, dest);
    values.Source = source;
    values.Dest = dest;
    values.Equation = GlBlendEquation(state.Render(D3DRS_BLENDOP));
    values.Separate = state.Render(D3DRS_SEPARATEALPHABLENDENABLE) != FALSE;
    if (values.Separate) {
      GlBlendFactors(state.Render(D3DRS_SRCBLENDALPHA), state.Render(D3DRS_DESTBLENDALPHA), source, dest);
      values.AlphaSource = source;
      values.AlphaDest = dest;
      values.AlphaEquation = GlBlendEquation(state.Render(D3DRS_BLENDOPALPHA));
    }
    // Sent as glBlendColor, which is read by the constant-colour blend factors.
    values.Factor = state.Render(D3DRS_BLENDFACTOR);
  }
  if (!Cache.Blend.Update(values)) return;
  if (!values.Enabled) {
    glDisable(GL_BLEND);
    return;
  }
  glEnable(GL_BLEND);
  if (values.Separate) {
    glBlendFuncSeparate(values.Source, values.Dest, values.AlphaSource, values.AlphaDest);
    glBlendEquationSeparate(values.Equation, values.AlphaEquation);
  } else {
    glBlendFunc(values.Source, values.Dest);
    glBlendEquation(values.Equation);
  }
  float factor[4];
  GlColorFloats(values.Factor, factor);
  glBlendColor(factor[0], factor[1], factor[2], factor[3]);
}

void GlRenderBackend::ApplyColorMask(const DeviceState& state) {
  // Bits 1, 2, 4 and 8 map to red, green, blue and alpha, in the order glColorMask takes them.
  const GlColorMaskValues values{state.Render(D3DRS_COLORWRITEENABLE) & 0xF};
  if (!Cache.ColorMask.Update(values)) return;
  glColorMask((values.Mask & 1) ? GL_TRUE : GL_FALSE, (values.Mask & 2) ? GL_TRUE : GL_FALSE,
              (values.Mask & 4) ? GL_TRUE : GL_FALSE, (values.Mask & 8) ? GL_TRUE : GL_FALSE);
}

void GlRenderBackend::ApplyStencil(const DeviceState& state) {
  GlStencilValues values{};
  // There is no stencil test without a depth-stencil buffer; the other fields stay zero when it is
  // off.
  values.Enabled = HasDepthStencil && state.Render(D3DRS_STENCILENABLE);
  if (values.Enabled) {
    values.Function = GlCompareFunction(state.Render(D3DRS_STENCILFUNC));
    values.Reference = state.Render(D3DRS_STENCILREF);
    values.ReadMask = state.Render(D3DRS_STENCILMASK);
    values.Fail = GlStencilOperation(state.Render(D3DRS_STENCILFAIL));
    values.DepthFail = GlStencilOperation(state.Render(D3DRS_STENCILZFAIL));
    values.Pass = GlStencilOperation(state.Render(D3DRS_STENCILPASS));
    values.WriteMask = state.Render(D3DRS_STENCILWRITEMASK);
  }
  if (!Cache.Stencil.Update(values)) return;
  if (!values.Enabled) {
    glDisable(GL_STENCIL_TEST);
    return;
  }
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(values.Function, static_cast<GLint>(values.Reference), values.ReadMask);
  glStencilOp(values.Fail, values.DepthFail, values.Pass);
  glStencilMask(values.WriteMask);
}

void GlRenderBackend::ApplyFog(const DeviceState& state) {
  GlFogValues values{};
  // The table mode takes precedence, and the vertex mode is used only when the table mode is NONE.
  // For example, table NONE with vertex LINEAR gives GL_LINEAR.
  const DWORD fogMode = state.Render(D3DRS_FOGTABLEMODE) != D3DFOG_NONE ? state.Render(D3DRS_FOGTABLEMODE)
                                                                        : state.Render(D3DRS_FOGVERTEXMODE);
  values.Enabled = state.Render(D3DRS_FOGENABLE) && fogMode != D3DFOG_NONE;
  if (values.Enabled) {
    // Any mode other than EXP or EXP2 becomes GL_LINEAR.
    values.Mode = fogMode == D3DFOG_EXP ? GL_EXP : fogMode == D3DFOG_EXP2 ? GL_EXP2 : GL_LINEAR;
    values.Start = state.RenderFloat(D3DRS_FOGSTART);
    values.End = state.RenderFloat(D3DRS_FOGEND);
    values.Density = state.RenderFloat(D3DRS_FOGDENSITY);
    values.Color = state.Render(D3DRS_FOGCOLOR);
  }
  if (!Cache.Fog.Update(values)) return;
  if (!values.Enabled) {
    glDisable(GL_FOG);
    return;
  }
  glEnable(GL_FOG);
  glFogi(GL_FOG_MODE, static_cast<GLint>(values.Mode));
  glFogf(GL_FOG_START, values.Start);
  glFogf(GL_FOG_END, values.End);
  glFogf(GL_FOG_DENSITY, values.Density);
  float color[4];
  GlColorFloats(values.Color, color);
  glFogfv(GL_FOG_COLOR, color);
}

void GlRenderBackend::ApplyRasterState(const DeviceState& state) {
  ApplyFaceState(state);
  ApplyDepthState(state);
  ApplyAlphaTest(state);
  ApplyBlend(state);
  ApplyColorMask(state);
  ApplyStencil(state);
  ApplyFog(state);
}

void GlRenderBackend::ApplySampler(const DeviceState& state, UINT stage, GlTexture& texture) {
  // OpenGL keeps sampler settings on each texture object, whereas Direct3D keeps them per stage.
  // The key is therefore stored on the texture, and the settings are resent when the stage drawing
  // with it asks for different ones.
  const DWORD key[6] = {state.Sampler(stage, D3DSAMP_ADDRESSU),    state.Sampler(stage, D3DSAMP_ADDRESSV),
                        state.Sampler(stage, D3DSAMP_BORDERCOLOR), state.Sampler(stage, D3DSAMP_MAGFILTER),
                        state.Sampler(stage, D3DSAMP_MINFILTER),   state.Sampler(stage, D3DSAMP_MIPFILTER)};
  // Even with the key unchanged, disabling the state cache resends everything.
  if (StateCacheEnabled && texture.SamplerValid && std::equal(key, key + 6, texture.SamplerKey)) return;
  SelectTextureUnit(stage);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GlAddressMode(key[0]));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GlAddressMode(key[1]));
  float border[4];
  GlColorFloats(key[2], border);
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  // Any magnification filter from LINEAR upward is drawn as GL_LINEAR.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, key[3] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GlMinFilter(key[4], key[5], texture.Levels));
  std::copy(key, key + 6, texture.SamplerKey);
  texture.SamplerValid = true;
}

void GlRenderBackend::BindStageTexture(const DeviceState& state, UINT stage) {
  IDirect3DBaseTexture9* base = state.Textures[stage];
  GlStageCache& cache = Cache.Stages[stage];
  // A null texture or a non-2D one (cube, volume) binds WhiteTexture instead.
  if (!base || base->GetType() != D3DRTYPE_TEXTURE) {
    if (cache.BoundTexture.Update({WhiteTexture})) {
      SelectTextureUnit(stage);
      glBindTexture(GL_TEXTURE_2D, WhiteTexture);
    }
    return;
  }
  auto* source = static_cast<IDirect3DTexture9*>(base);
  // operator[] creates the entry, and a name is generated on first use.
  GlTexture& texture = Textures[source->ResourceId()];
  if (!texture.Name) glGenTextures(1, &texture.Name);
  if (cache.BoundTexture.Update({texture.Name})) {
    SelectTextureUnit(stage);
    glBindTexture(GL_TEXTURE_2D, texture.Name);
  }
  // The texture is bound above before uploading, because glTexImage2D writes to the bound texture.
  if (texture.Revision != source->Revision()) {
    SelectTextureUnit(stage);
    UploadTexture(source, texture);
  }
  ApplySampler(state, stage, texture);
}

void GlRenderBackend::ApplyStageEnvironment(const DeviceState& state, UINT stage) {
  GlStageEnvValues values{};
  // TEXTUREFACTOR becomes the unit's GL_TEXTURE_ENV_COLOR, the constant source the combiner reads
  // for TFACTOR.
  values.Factor = state.Render(D3DRS_TEXTUREFACTOR);
  values.Color = GlCombineFor(state.Stage(stage, D3DTSS_COLOROP), state.Stage(stage, D3DTSS_COLORARG1),
                              state.Stage(stage, D3DTSS_COLORARG2), false);
  DWORD alphaOp = state.Stage(stage, D3DTSS_ALPHAOP);
  DWORD alphaArg1 = state.Stage(stage, D3DTSS_ALPHAARG1);
  // An active colour stage whose alpha operation is DISABLE passes the incoming alpha through
  // unchanged.
  if (alphaOp == D3DTOP_DISABLE) {
    alphaOp = D3DTOP_SELECTARG1;
    alphaArg1 = D3DTA_CURRENT;
  }
  values.Alpha = GlCombineFor(alphaOp, alphaArg1, state.Stage(stage, D3DTSS_ALPHAARG2), true);
  if (!Cache.Stages[stage].Env.Update(values)) return;
  SelectTextureUnit(stage);
  float factor[4];
  GlColorFloats(values.Factor, factor);
  glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
  ApplyCombine(values.Color, values.Alpha);
}

void GlRenderBackend::ApplyTextureMatrix(const DeviceState& state, UINT stage, bool screenSpace) {
  GlTextureMatrixValues values{};
  // Pretransformed vertices ignore texture transforms; only DISABLE turns a transform off.
  values.Transformed = state.Stage(stage, D3DTSS_TEXTURETRANSFORMFLAGS) != D3DTTFF_DISABLE && !screenSpace;
  if (values.Transformed) values.Matrix = state.TextureMatrices[stage];
  if (!Cache.Stages[stage].Matrix.Update(values)) return;
  // Each unit has its own texture matrix, so the unit must be selected before switching to
  // GL_TEXTURE.
  SelectTextureUnit(stage);
  glMatrixMode(GL_TEXTURE);
  if (values.Transformed) {
    LoadTextureMatrix(state.TextureMatrices[stage]);
  } else {
    glLoadIdentity();
  }
  glMatrixMode(GL_MODELVIEW);
}

UINT GlRenderBackend::ApplyTextureStages(const DeviceState& state, bool screenSpace) {
  UINT active = 0;
  while (active < D3DMaxTextureStages && state.Stage(active, D3DTSS_COLOROP) != D3DTOP_DISABLE) ++active;
  for (UINT stage = 0; stage < D3DMaxTextureStages; ++stage) {
    const bool enabled = stage < active;
    if (Cache.Stages[stage].Enabled.Update({enabled})) {
      SelectTextureUnit(stage);
      if (enabled) {
        glEnable(GL_TEXTURE_2D);
      } else {
        glDisable(GL_TEXTURE_2D);
      }
    }
    // Inactive stages only lose GL_TEXTURE_2D; their binding, environment and matrix are left as
    // they were.
    if (!enabled) continue;
    BindStageTexture(state, stage);
    ApplyStageEnvironment(state, stage);
    ApplyTextureMatrix(state, stage, screenSpace);
  }
  // SetVertexArrays receives this count as activeStages.
  return active;
}

}  // namespace zarv::platform
