// The smoke particle system of a model's smoke sources: particles leave an emission point
// at a rate, fly with an initial velocity plus a random spread, slow down, fall, grow and
// fade, and are drawn as camera-facing sprites. Stepped with a given frame time and its own
// seeded random generator, so the same inputs give the same particles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/foundation/geometry.h"

namespace zarv::engine {

class TRenderContext;

struct TPartikel {
  Vector3f Position;
  Vector3f Velocity;
  float Age = 0;  // seconds
  float Size = 0;
  float Opacity = 0;
};

class TPartikelemitter {
 public:
  static constexpr size_t DefaultMaxParticles = 1000;
  // The sprite texture, under the main content folder.
  static constexpr const char* SpriteTexture = "texture\\rauch.tga";

  explicit TPartikelemitter(uint32_t seed = 1) : random_(seed) {}

  // Emits, ages, moves and retires particles over `seconds` (non-positive or non-finite
  // times change nothing).
  void Step(float seconds);
  // Draws the particles as sprites facing the current view of the context's device.
  void Render(TRenderContext& context) const;
  void Clear() { Particles.clear(); }

  float EmissionRate = 0;  // particles per second
  float Lifetime = 0;      // seconds
  Vector3f Velocity;       // initial velocity, world
  Vector3f EmissionPoint;  // world
  float SpeedVariation = 0;
  float Damping = 1;  // velocity factor per step
  float Gravity = 0;  // times 9.81 m/s2 downwards
  float BirthSize = 0;
  float SizeGrowth = 0;  // per second
  float BirthOpacity = 1;
  float StoredValue = 0;
  platform::D3DCOLOR Colour = 0xFFFFFFFF;  // alpha ignored; the opacity fades
  size_t MaxParticles = DefaultMaxParticles;
  std::vector<TPartikel> Particles;

 private:
  void Emit(size_t count);
  float SpreadComponent();

  std::mt19937 random_;
  float pendingEmissions_ = 0;
};

}  // namespace zarv::engine
