// The material manager: turns a mesh subset's material record into fixed-function device
// state just before the subset is drawn, sets the common render states of a frame and the
// ambient light, and keeps the default material that mesh loaders start from. Beside it,
// the drawing inputs a model instance publishes while it draws its meshes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/curves.h"
#include "engine/foundation/namespaces.h"
#include "platform/gfx/device/d3d9_resources.h"

namespace zarv::engine {

class TChangeTex;
class TRenderContext;

struct TMaterialProp {
  int32_t TextureIndex = -1;  // base texture in the main texture manager
  bool TexCoordTransYOn = false;
  bool AlphaScaleOn = false;
  bool MeshEnvMap = false;
  // Kept for the consumers of the record; no device state here depends on them.
  bool NightMapOn = false;
  bool LightMapOn = false;
  bool GlobalLightMap = false;
  bool EnvMapOn = false;
  bool EnvMapRealtime = false;
  bool EnvMapMaskOn = false;
  bool BumpMapOn = false;
  bool RaindropMapOn = false;
  bool TransMapOn = false;
  int32_t TextTexture = -1;  // index into the drawing model's text textures
  // Indices into the drawing model's numeric variables.
  int32_t TexCoordTransYVar = 0;
  int32_t RaindropVar = 0;
  int32_t AlphaScaleVar = 0;
  uint8_t ReflexionIndex = 0;
  int32_t NightMapTexture = 0;
  std::vector<int32_t> LightMapTextures;
  std::vector<int32_t> LightMapVars;
  int32_t EnvMapTexture = 0;
  int32_t EnvMapMaskTexture = 0;
  float EnvMapIntensity = 0;
  int32_t BumpMapTexture = 0;  // in the bump texture manager
  float BumpMapFactor = 0;
  int32_t TransMapTexture = 0;
  uint8_t AlphaMode = 0;  // 0 opaque, 1 alpha test, 2 alpha blend
  bool NoZWrite = false;
  bool NoZCheck = false;
  platform::DWORD ZBias = 0;   // handed to the device as it is stored
  uint8_t TexAddressMode = 0;  // 0 wrap, 1 mirror, 2 clamp, 3 border, 4 mirror once
  platform::D3DCOLOR BorderColor = 0;
  platform::D3DMATERIAL9 Material;
  std::vector<int32_t> FreeTexIndices;  // into the drawing model's free textures
};

// One free texture of a model: a texture its meshes use, replaced at run time by the file
// a string variable names.
struct TFreeTex {
  int32_t Texture = -1;
  int32_t StringVar = -1;
};

class TMaterialMan {
 public:
  // Sets up the manager's material and the context's default material. Draws on the
  // context's device with its texture managers and the inputs its drawing model publishes.
  explicit TMaterialMan(TRenderContext& context);

  // The device state for one subset. changeTexList: the drawing model's texture changes,
  // or none.
  void ApplyMaterial(const TMaterialProp& material, const std::vector<TChangeTex>* changeTexList);
  // Binds a texture of the main texture manager to a stage after the free-texture and
  // texture-change substitutions. An index outside the manager changes nothing.
  void SetStageTexture(const TMaterialProp& material, int32_t textureIndex,
                       const std::vector<TChangeTex>* changeTexList, platform::DWORD stage);
  // The common render states a program sets before drawing an object.
  void ResetRenderStates();
  void SetAmbientLight(const platform::D3DCOLORVALUE& colour);

  platform::D3DMATERIAL9 Material;

 private:
  TRenderContext& context_;
};

// The reflection strength of the environment behind the environment-map mask: no
// simulation environment exists here, so reflections show at full strength.
constexpr float EnvMapReflectionStrength = 1.0f;

// The value of the context's drawing variable `index`; false when there is none to read.
bool ReadDrawVariable(const TRenderContext& context, int32_t index, float& value);
// round(value x 255) to nearest (halves to even), low 8 bits; 0 for non-finite values.
uint8_t ScaledAlphaByte(float value);
// A colour value as the device's 32-bit ARGB (each channel clamped to 0..1, rounded).
platform::D3DCOLOR ColorValueToArgb(const platform::D3DCOLORVALUE& colour);

}  // namespace zarv::engine
