/*
 * Turns a material record into fixed-function Direct3D 9 state for one draw. ApplyMaterial sets
 * the material and z writes, then builds a texture stage cascade: the base texture on stage 0, an
 * optional environment-map mask, an optional transparency map, and a disabled stage. It also sets
 * alpha test or blending, depth bias and address modes. Texture choices pass through free textures
 * and texture changes, and variable values are read through the drawing model's lists held by the
 * context. ResetRenderStates puts the device back to plain modulate-by-diffuse state with wrap
 * addressing.
 */
#include "engine/render/material_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/namespaces.h"
#include "engine/render/change_objects.h"
#include "engine/render/render_context.h"
#include "platform/fs/content_path.h"

namespace zarv::engine {

using namespace zarv::platform;

namespace {

constexpr DWORD StageCount = 8;

uint8_t ChannelByte(float channel) {
  // The negated test sends NaN as well as negatives to 0; 0.5 becomes 127.5 + 0.5, so 128.
  if (!(channel > 0.0f)) return 0;
  if (channel >= 1.0f) return 0xFF;
  return static_cast<uint8_t>(channel * 255.0f + 0.5f);
}

D3DTEXTUREADDRESS AddressModeOf(uint8_t mode, bool& known) {
  known = true;
  switch (mode) {
    case 0:
      return D3DTADDRESS_WRAP;
    case 1:
      return D3DTADDRESS_MIRROR;
    case 2:
      return D3DTADDRESS_CLAMP;
    case 3:
      return D3DTADDRESS_BORDER;
    case 4:
      return D3DTADDRESS_MIRRORONCE;
    default:
      // An unknown mode reports false, so ApplyMaterial leaves the sampler address states as they
      // were.
      known = false;
      return D3DTADDRESS_WRAP;
  }
}

// The texture that free textures and texture changes put in place of textureIndex.
int32_t SubstitutedTexture(const TRenderContext& context, const TMaterialProp& material, int32_t textureIndex,
                           const std::vector<TChangeTex>* changeTexList) {
  int32_t chosen = textureIndex;
  const std::vector<TFreeTex>* freeTextures = context.DrawFreeTextures;
  const std::vector<int32_t>* freeTextureValues = context.DrawFreeTextureValues;
  if (freeTextures && freeTextureValues) {
    const size_t limit = std::min(freeTextures->size(), freeTextureValues->size());
    // Only the first of the material's free-texture slots whose texture equals textureIndex
    // counts; a negative value there keeps the original index.
    for (const int32_t k : material.FreeTexIndices) {
      if (k < 0 || static_cast<size_t>(k) >= limit) continue;
      if ((*freeTextures)[static_cast<size_t>(k)].Texture != textureIndex) continue;
      const int32_t replacement = (*freeTextureValues)[static_cast<size_t>(k)];
      if (replacement >= 0) chosen = replacement;
      break;
    }
  }
  if (changeTexList && !changeTexList->empty()) {
    // Changes are matched by the file name of the original texture, not of the free-texture
    // replacement. A matching change with a texture overrides that replacement, and the first
    // matching change ends the search even when it selects none.
    const std::string fileName = ExtractFileName(context.TextureManager->Item(textureIndex).Name);
    for (const TChangeTex& change : *changeTexList) {
      if (!change.Master || change.Master->TextureName != fileName) continue;
      if (change.CurrentTexture >= 0) chosen = change.CurrentTexture;
      break;
    }
  }
  return chosen;
}

}  // namespace

// Returns false and leaves value untouched when the list is missing, the index is out of range or
// its slot is empty, so ApplyMaterial falls back to its unscaled states.
bool ReadDrawVariable(const TRenderContext& context, int32_t index, float& value) {
  const TVarList* variables = context.DrawVariables;
  if (!variables || index < 0 || static_cast<size_t>(index) >= variables->size()) return false;
  const float* slot = (*variables)[static_cast<size_t>(index)];
  if (!slot) return false;
  value = *slot;
  return true;
}

uint8_t ScaledAlphaByte(float value) {
  // Rounds value × 255 and keeps the low eight bits: 1.0 gives 255, 0.5 gives 128 (127.5 rounds to
  // even in the default mode), and 1.2 gives 306 and so 50. Non-finite or huge results give 0.
  const double scaled = std::nearbyint(static_cast<double>(value) * 255.0);
  if (!std::isfinite(scaled) || std::fabs(scaled) > 9.0e15) return 0;
  return static_cast<uint8_t>(static_cast<int64_t>(scaled) & 0xFF);
}

D3DCOLOR ColorValueToArgb(const D3DCOLORVALUE& colour) {
  return D3DCOLOR_ARGB(ChannelByte(colour.a), ChannelByte(colour.r), ChannelByte(colour.g),
                       ChannelByte(colour.b));
}

TMaterialMan::TMaterialMan(TRenderContext& context) : context_(context) {
  // The manager's own default material has white diffuse and ambient and no specular or emissive;
  // ResetRenderStates puts it back on the device.
  Material.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
  Material.Ambient = D3DCOLORVALUE{1, 1, 1, 1};
  Material.Specular = D3DCOLORVALUE{0, 0, 0, 0};
  Material.Emissive = D3DCOLORVALUE{0, 0, 0, 0};
  Material.Power = 0;
  context_.DefaultMaterial = TMaterialProp{};
}

void TMaterialMan::SetStageTexture(const TMaterialProp& material, int32_t textureIndex,
                                   const std::vector<TChangeTex>* changeTexList, DWORD stage) {
  TTextureMan* textures = context_.TextureManager.get();
  // Nothing is set when there is no device or manager or the index is invalid, so the stage keeps
  // its previous texture.
  if (!context_.D3DDevice || !textures || !textures->IsValidIndex(textureIndex)) return;
  const int32_t chosen = SubstitutedTexture(context_, material, textureIndex, changeTexList);
  IDirect3DTexture9* texture = nullptr;
  textures->GetD3DTexture(chosen, texture);
  context_.D3DDevice->SetTexture(stage, texture);
}

void TMaterialMan::ApplyMaterial(const TMaterialProp& material,
                                 const std::vector<TChangeTex>* changeTexList) {
  if (!context_.D3DDevice) return;
  IDirect3DDevice9& device = *context_.D3DDevice;
  DWORD stage = 0;

  device.SetMaterial(&material.Material);
  device.SetRenderState(D3DRS_ZWRITEENABLE, material.NoZWrite ? FALSE : TRUE);
  // All eight texture transforms are switched off first, so only the v scroll below can turn stage
  // 0's transform back on.
  for (DWORD s = 0; s < StageCount; ++s)
    device.SetTextureStageState(s, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  device.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);

  // Base texture: a text texture of the drawing model, else the material's own texture.
  const std::vector<ComPtr<IDirect3DTexture9>>* textTextures = context_.DrawTextTextures;
  const bool useTextTexture = textTextures && material.TextTexture >= 0 &&
                              static_cast<size_t>(material.TextTexture) < textTextures->size();
  if (useTextTexture) {
    device.SetTexture(0, (*textTextures)[static_cast<size_t>(material.TextTexture)].Get());
  } else {
    SetStageTexture(material, material.TextureIndex, changeTexList, 0);
  }
  // Stage 0 colour is the texture times the diffuse colour set as ARG2 above.
  device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device.SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);

  // Alpha of the base stage: scaled by a variable through the texture factor, or as is.
  float alphaFactor = 0;
  // Alpha scaling wins over the raindrop map through short-circuit evaluation; when scaling is on
  // but its variable can't be read, the raindrop variable is tried next.
  const bool alphaScaled = (material.AlphaScaleOn && material.AlphaScaleVar > -1 &&
                            ReadDrawVariable(context_, material.AlphaScaleVar, alphaFactor)) ||
                           (material.RaindropMapOn && material.RaindropVar > -1 &&
                            ReadDrawVariable(context_, material.RaindropVar, alphaFactor));
  if (alphaScaled) {
    device.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    // The factor's alpha byte scales the texture alpha: a variable of 0.5 gives 128, about half
    // opacity.
    device.SetRenderState(D3DRS_TEXTUREFACTOR, D3DCOLOR_ARGB(ScaledAlphaByte(alphaFactor), 0, 0, 0));
  } else {
    device.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  }

  // Scrolling v coordinate: 2D coordinates enter the texture matrix as (u, v, 1), so the
  // shift sits in the third row.
  float shift = 0;
  if (material.TexCoordTransYOn && material.TexCoordTransYVar > -1 &&
      ReadDrawVariable(context_, material.TexCoordTransYVar, shift)) {
    device.SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    D3DXMATRIX transform = IdentityMatrix;
    // Example: a shift of 0.25 moves (0.3, 0.4) to (0.3, 0.65), since v' = v + 1 × m32.
    transform.m32 = shift;
    device.SetTransform(D3DTS_TEXTURE0, &transform);
  }
  ++stage;

  // The mask stage passes the colour on and multiplies its texture alpha by
  // EnvMapReflectionStrength, scaled the same way as the variable above.
  if (material.EnvMapMaskOn) {
    SetStageTexture(material, material.EnvMapMaskTexture, changeTexList, stage);
    device.SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
    device.SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_CURRENT);
    device.SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device.SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device.SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    device.SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device.SetRenderState(D3DRS_TEXTUREFACTOR,
                          D3DCOLOR_ARGB(ScaledAlphaByte(EnvMapReflectionStrength), 0, 0, 0));
    ++stage;
  }

  // The transparency map keeps the colour and replaces the alpha with its own texture alpha.
  if (material.TransMapOn) {
    SetStageTexture(material, material.TransMapTexture, changeTexList, stage);
    device.SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
    device.SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_CURRENT);
    device.SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device.SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device.SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    ++stage;
  }

  // Stages are packed from 0, so the first unused one (1, 2 or 3) ends the cascade.
  device.SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device.SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);

  device.SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
  // Mode 1 keeps only pixels with alpha above 128; mode 2 blends by source alpha over the
  // destination with the alpha test off.
  switch (material.AlphaMode) {
    case 1:
      device.SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
      device.SetRenderState(D3DRS_ALPHAREF, 128);
      device.SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
      break;
    case 2:
      device.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
      device.SetRenderState(D3DRS_ALPHAREF, 8);
      device.SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
      device.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      device.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      device.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      break;
    default:
      device.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
      device.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
      break;
  }

  device.SetRenderState(D3DRS_DEPTHBIAS, material.ZBias);

  bool knownMode = false;
  const D3DTEXTUREADDRESS address = AddressModeOf(material.TexAddressMode, knownMode);
  if (knownMode) {
    for (DWORD sampler = 0; sampler < StageCount; ++sampler) {
      device.SetSamplerState(sampler, D3DSAMP_ADDRESSU, address);
      device.SetSamplerState(sampler, D3DSAMP_ADDRESSV, address);
      if (address == D3DTADDRESS_BORDER)
        device.SetSamplerState(sampler, D3DSAMP_BORDERCOLOR, material.BorderColor);
    }
  }
}

// Puts back the states ApplyMaterial changes. Stage 0 modulates texture by diffuse, stage 1 ends
// the cascade and stage n reads coordinate set n. Texture transforms, fog, alpha test, blending
// and depth bias are off, z writes are on and all samplers wrap.
void TMaterialMan::ResetRenderStates() {
  if (!context_.D3DDevice) return;
  IDirect3DDevice9& device = *context_.D3DDevice;
  device.SetMaterial(&Material);

  device.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device.SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device.SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  for (DWORD stage = 1; stage < StageCount; ++stage)
    device.SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
  for (DWORD stage = 0; stage < StageCount; ++stage) {
    device.SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  }

  device.SetRenderState(D3DRS_FOGENABLE, FALSE);
  device.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device.SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device.SetRenderState(D3DRS_DEPTHBIAS, 0);

  for (DWORD sampler = 0; sampler < StageCount; ++sampler) {
    device.SetSamplerState(sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device.SetSamplerState(sampler, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  }

  // Passing pixels write the stencil reference, 0, into the stencil buffer.
  device.SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
  device.SetRenderState(D3DRS_STENCILREF, 0);
}

void TMaterialMan::SetAmbientLight(const D3DCOLORVALUE& colour) {
  if (!context_.D3DDevice) return;
  // Channels are clamped to 0..1 before scaling: (0.2, 0.4, 1.5, 1) gives red 51, green 102, blue
  // 255 and alpha 255.
  context_.D3DDevice->SetRenderState(D3DRS_AMBIENT, ColorValueToArgb(colour));
}

}  // namespace zarv::engine
