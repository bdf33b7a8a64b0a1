// Light sprites, spot lights, interior lights and smoke sources of the model configuration
// file.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/foundation/log.h"
#include "engine/foundation/numbers.h"
#include "engine/foundation/strings.h"
#include "engine/objects/model/model_loader.h"
#include "engine/objects/model/smoke_emitter.h"
#include "engine/render/texture_manager.h"

namespace zarv::engine {

using namespace zarv::platform;

namespace {

// The angular step of a cone fan, pi / 8 as the content has always used it.
constexpr float ConeStep = 0.3927f;
// A cone never wraps more than a full turn, so a fan has at most this many rim vertices
// on each side of its axis, whatever angles the file gives.
constexpr int MaxConeStepsPerSide = 8;

float NegInvDistance(float distance) {
  const float magnitude = std::fabs(distance);
  if (magnitude == 0) return -std::numeric_limits<float>::infinity();
  return -1.0f / magnitude;
}

// An empty line keeps the standard sprite texture.
std::string SpriteTexturePath(const std::string& basePath, const std::string& name) {
  return name.empty() ? std::string() : basePath + "texture\\" + name;
}

D3DCOLOR ConeColour(int32_t colour, float alpha) {
  const auto alphaByte = static_cast<unsigned>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
  return D3DCOLOR_ARGB(alphaByte, static_cast<unsigned>(colour & 0xFF),
                       static_cast<unsigned>((colour >> 8) & 0xFF),
                       static_cast<unsigned>((colour >> 16) & 0xFF));
}

}  // namespace

bool TModelLoader::LightKeyword() {
  auto light = std::make_unique<TLampensetting>();
  light->Var = in_.Var(varNames_);
  light->SpriteSize = in_.Float();
  light->Colour = in_.Colour();
  light->Position = in_.Vector();
  if (TAnimSubMesh* mesh = CurrentMesh()) mesh->Lights.push_back(std::move(light));
  return true;
}

bool TModelLoader::LightEnhKeyword() {
  auto light = std::make_unique<TLampensetting>();
  light->Position = in_.Vector();
  light->Colour = in_.Colour();
  light->SpriteSize = in_.Float();
  light->Var = in_.Var(varNames_);
  light->Brightness = in_.Float();
  light->DepthBias = in_.Float();
  light->SpriteFlags = static_cast<uint8_t>(in_.Int() & 0xFF);
  light->NegInvDistance = NegInvDistance(in_.Float());
  light->SpriteTexture = SpriteTexturePath(model_.BasePath, in_.Text());
  if (TAnimSubMesh* mesh = CurrentMesh()) mesh->Lights.push_back(std::move(light));
  return true;
}

bool TModelLoader::LightEnh2Keyword() {
  auto light = std::make_unique<TLampensetting>();
  light->Position = in_.Vector();
  light->Direction = in_.Vector();
  light->Direction2 = in_.Vector();
  light->Omni = in_.Text() != "0";
  light->DirMode = static_cast<uint8_t>(in_.Int() & 0xFF);
  light->Colour = in_.Colour();
  light->SpriteSize = in_.Float();
  light->ConeInnerAngle = DegToRad(in_.Float());
  light->ConeOuterAngle = DegToRad(in_.Float());
  light->Var = in_.Var(varNames_);
  light->Brightness = in_.Float();
  light->DepthBias = in_.Float();
  light->SpriteFlags = static_cast<uint8_t>(in_.Int() & 0xFF);
  light->ConeOn = in_.Text() != "0";
  light->NegInvDistance = NegInvDistance(in_.Float());
  light->SpriteTexture = SpriteTexturePath(model_.BasePath, in_.Text());
  TAnimSubMesh* mesh = CurrentMesh();
  if (mesh == nullptr) return true;
  BuildCone(*light);
  mesh->Lights.push_back(std::move(light));
  return true;
}

// A flat fan in the plane of the two directions around the first one: full colour inside
// the inner angle, fading to transparent at the outer angle. As a triangle list: apex,
// then one triangle per step between neighbouring rim vertices.
void TModelLoader::BuildCone(TLampensetting& light) {
  if (light.Omni || !light.ConeOn) return;
  const float inner = light.ConeInnerAngle;
  const float outer = light.ConeOuterAngle;
  if (!std::isfinite(inner) || !std::isfinite(outer)) {
    WriteLog("In \"" + model_.FileName + "\" the light cone ending in line " + IntToStr(in_.LineNumber()) +
                 " has an angle that is not a number; the light gets no cone!",
             LogLevel::Warning);
    return;
  }
  if (!(0 <= inner && inner <= outer)) return;

  const float halfTurn = std::min(outer, Pi32);
  const int steps = std::clamp(static_cast<int>(std::ceil(halfTurn / ConeStep)), 1, MaxConeStepsPerSide);
  std::vector<float> angles;
  for (int k = -steps; k <= steps; ++k)
    angles.push_back(halfTurn * static_cast<float>(k) / static_cast<float>(steps));

  auto alphaAt = [&](float angle) {
    const float a = std::fabs(angle);
    if (a <= inner) return 1.0f;
    if (outer <= inner) return 0.0f;
    return 1.0f - (a - inner) / (outer - inner);
  };
  auto rimVertex = [&](float angle) {
    TConeVertex vertex;
    vertex.Position = light.Position + light.Direction * std::cos(angle) + light.Direction2 * std::sin(angle);
    vertex.Colour = ConeColour(light.Colour, alphaAt(angle));
    vertex.TexCoord = Vector2f{0.5f + 0.5f * angle / halfTurn, 1.0f};
    return vertex;
  };
  TConeVertex apex;
  apex.Position = light.Position;
  apex.Colour = ConeColour(light.Colour, 1.0f);
  apex.TexCoord = Vector2f{0.5f, 0.0f};
  for (size_t i = 0; i + 1 < angles.size(); ++i) {
    light.ConeVertices.push_back(apex);
    light.ConeVertices.push_back(rimVertex(angles[i]));
    light.ConeVertices.push_back(rimVertex(angles[i + 1]));
  }
  TRenderContext* context = model_.Context;
  if (context && context->TextureManager)
    light.ConeTexture =
        context->TextureManager->GetTexture("texture\\light_cone.bmp", true, false, false, false);
}

bool TModelLoader::SpotLightKeyword() {
  TSpotLight spot;
  spot.Position = in_.Vector();
  spot.Direction = in_.Vector();
  spot.Red = in_.Float() / 255.0f;
  spot.Green = in_.Float() / 255.0f;
  spot.Blue = in_.Float() / 255.0f;
  spot.Range = in_.Float();
  spot.Theta = DegToRad(in_.Float());
  spot.Phi = DegToRad(in_.Float());
  model_.SpotLights.push_back(spot);
  return true;
}

bool TModelLoader::InteriorLightKeyword() {
  TInteriorLight light;
  light.Var = in_.Var(varNames_);
  light.Distance = in_.Float();
  light.Colour = in_.Colour();
  light.Position = in_.Vector();
  if (TAnimSubMesh* mesh = CurrentMesh()) mesh->InteriorLights.push_back(light);
  return true;
}

bool TModelLoader::SmokeKeyword() {
  static constexpr int ParameterOrder[TRauch::ParameterCount] = {2, 3, 0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  auto smoke = std::make_unique<TRauch>();
  smoke->Position = in_.Vector();
  smoke->Direction = in_.Vector();
  for (const int k : ParameterOrder) {
    const std::string line = in_.Text();
    const int32_t var = IndexOfNoCase(varNames_, line);
    smoke->ValueVars[static_cast<size_t>(k)] = var;
    if (var < 0)
      smoke->Values[static_cast<size_t>(k)] = StrToFloat32(line, model_.Content().DecimalSeparator);
  }
  TAnimSubMesh* mesh = CurrentMesh();
  if (mesh == nullptr) return true;
  mesh->Smokes.push_back(std::move(smoke));
  // Registered now, not first when smoke is drawn, so that a missing sprite texture shows
  // among the model's textures when the object loads.
  TRenderContext* context = model_.Context;
  if (context && context->TextureManager)
    context->TextureManager->GetTexture(TPartikelemitter::SpriteTexture, false, false, false, false);
  return true;
}

}  // namespace zarv::engine
