// What the host program decides for every sound: where the listener is and how it moves,
// the volume factors, panning, Doppler, the view mode, and where time and chance come from.
// One process-wide record; tests set its fields (ticks and random draws included) and put
// it back with ResetSoundSettings.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/foundation/geometry.h"

namespace zarv::engine {

struct TSoundSettings {
  Vector3f ListenerPosition;
  // Velocity of the sound sources relative to the listener (source minus listener), metres
  // per second: approaching sources sound higher.
  Vector3f ListenerVelocityDifference;
  // World to listener frame (the camera's view matrix); only its rotation is used, to pan.
  Matrix4f ListenerMatrix = IdentityMatrix;
  float MasterVolume = 1.0f;
  float EffectsVolume = 1.0f;
  float InteriorSoundFactor = 1.0f;
  // 0 (below 1) pans nothing; the pan reaches 50 x PanStrength hundredths of a decibel.
  float PanStrength = 0.0f;
  bool Doppler = false;
  int32_t ViewMode = 0;
  // Packs loaded while this is on keep only the sounds marked important.
  bool ImportantSoundsOnly = false;
  // The millisecond tick counter; none: a steady clock.
  std::function<uint32_t()> Ticks;
  // A uniform draw 0 <= k < n (0 when n <= 0); none: the engine's random generator.
  std::function<int32_t(int32_t)> Random;

  uint32_t Now() const;
  int32_t Draw(int32_t n) const;
};

TSoundSettings& SoundSettings();
void ResetSoundSettings();

}  // namespace zarv::engine
