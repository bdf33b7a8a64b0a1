// What the OpenGL backend last sent to its context, in groups that are sent together.
// A draw works out each group's values from the device state and sends only the groups
// whose values differ from the last ones sent. Anything that changes OpenGL state behind
// the backend's back (the host's own painting, the present blit) makes the cache
// invalid, and the next draw sends everything again.
//
// Group values are compared bytewise, so every group holds only 4-byte fields (no
// padding) and is created value-initialised.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/gfx/device/render_backend.h"

namespace zarv::platform {

template <typename Values>
class CachedGlGroup {
 public:
  // True when values differ from what OpenGL holds; they then count as sent.
  bool Update(const Values& values) {
    if (!Differs(values)) return false;
    Sent = values;
    Valid = true;
    return true;
  }
  bool Differs(const Values& values) const {
    return !Valid || std::memcmp(&Sent, &values, sizeof(Values)) != 0;
  }
  bool IsValid() const { return Valid; }
  const Values& LastSent() const { return Sent; }
  void Invalidate() { Valid = false; }

 private:
  Values Sent{};
  bool Valid = false;
};

struct GlViewportValues {
  int32_t X, Y, Width, Height;
  float MinZ, MaxZ;
};

// Either the screen-space mapping of transformed vertices (its own matrix) or the
// device's projection, which OpenGL multiplies onto the depth remap.
struct GlProjectionValues {
  uint32_t ScreenSpace;
  D3DMATRIX Matrix;
};

struct GlModelViewValues {
  uint32_t ScreenSpace;
  D3DMATRIX View;
  D3DMATRIX World;
};

struct GlLightModelValues {
  uint32_t Lighting;
  D3DCOLOR Ambient;
  uint32_t LocalViewer;
  uint32_t SeparateSpecular;
  uint32_t Normalize;
};

struct GlMaterialValues {
  D3DMATERIAL9 Material;  // specular already zero when specular lighting is off
  uint32_t ColorMaterial;
};

// A disabled light keeps zero parameters: enabling it again always sends them.
struct GlLightValues {
  uint32_t Enabled;
  D3DLIGHT9 Light;
};

struct GlFaceValues {
  uint32_t Cull;
  uint32_t CullFace;
  uint32_t PolygonMode;
  uint32_t ShadeModel;
};

struct GlDepthValues {
  uint32_t Test;
  uint32_t Function;
  uint32_t Write;
};

struct GlPolygonOffsetValues {
  uint32_t Enabled;
  float Slope;
  float Bias;
};

struct GlAlphaTestValues {
  uint32_t Enabled;
  uint32_t Function;
  float Reference;
};

struct GlBlendValues {
  uint32_t Enabled;
  uint32_t Separate;
  uint32_t Source, Dest, AlphaSource, AlphaDest;
  uint32_t Equation, AlphaEquation;
  D3DCOLOR Factor;
};

struct GlColorMaskValues {
  uint32_t Mask;
};

struct GlStencilValues {
  uint32_t Enabled;
  uint32_t Function;
  uint32_t Reference;
  uint32_t ReadMask;
  uint32_t Fail, DepthFail, Pass;
  uint32_t WriteMask;
};

struct GlFogValues {
  uint32_t Enabled;
  uint32_t Mode;
  float Start, End, Density;
  D3DCOLOR Color;
};

struct GlCombineValues {
  uint32_t Mode;
  uint32_t Sources[3];
  uint32_t Operands[3];
  float Scale;
};

struct GlStageEnvValues {
  D3DCOLOR Factor;
  GlCombineValues Color;
  GlCombineValues Alpha;
};

struct GlTextureMatrixValues {
  uint32_t Transformed;
  D3DMATRIX Matrix;
};

struct GlUintValue {
  uint32_t Value;
};

struct GlStageCache {
  CachedGlGroup<GlUintValue> Enabled;
  CachedGlGroup<GlUintValue> BoundTexture;
  CachedGlGroup<GlStageEnvValues> Env;
  CachedGlGroup<GlTextureMatrixValues> Matrix;
  CachedGlGroup<GlUintValue> TexCoordArray;
};

struct GlStateCache {
  CachedGlGroup<GlViewportValues> Viewport;
  CachedGlGroup<GlProjectionValues> Projection;
  CachedGlGroup<GlModelViewValues> ModelView;
  CachedGlGroup<GlLightModelValues> LightModel;
  CachedGlGroup<GlMaterialValues> Material;
  // The view matrix the lights were given under: OpenGL keeps them in eye space.
  CachedGlGroup<D3DMATRIX> LightView;
  std::array<CachedGlGroup<GlLightValues>, D3DMaxLights> Lights;
  CachedGlGroup<GlFaceValues> Faces;
  CachedGlGroup<GlDepthValues> Depth;
  CachedGlGroup<GlPolygonOffsetValues> PolygonOffset;
  CachedGlGroup<GlAlphaTestValues> AlphaTest;
  CachedGlGroup<GlBlendValues> Blend;
  CachedGlGroup<GlColorMaskValues> ColorMask;
  CachedGlGroup<GlStencilValues> Stencil;
  CachedGlGroup<GlFogValues> Fog;
  std::array<GlStageCache, D3DMaxTextureStages> Stages;
  CachedGlGroup<GlUintValue> ActiveUnit;
  CachedGlGroup<GlUintValue> ClientActiveUnit;
  CachedGlGroup<GlUintValue> NormalArray;
  CachedGlGroup<GlUintValue> ColorArray;
  CachedGlGroup<GlUintValue> VertexArray;

  void InvalidateAll() { *this = GlStateCache(); }
  void InvalidateTextureBindings() {
    for (GlStageCache& stage : Stages) stage.BoundTexture.Invalidate();
  }
};

}  // namespace zarv::platform
