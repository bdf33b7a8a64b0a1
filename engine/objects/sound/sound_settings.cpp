/*
 * Holds the single process-wide sound settings record and supplies time and random draws, taken
 * from the host's injected functions when these are set.
 */
#include "engine/objects/sound/sound_settings.h"

#include <chrono>

namespace zarv::engine {

uint32_t TSoundSettings::Now() const {
  if (Ticks) return Ticks();
  const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

int32_t TSoundSettings::Draw(int32_t n) const {
  if (n <= 0) return 0;
  const int32_t k = Random ? Random(n) : RandomInteger(n);
  // An injected draw outside 0..n-1 becomes 0.
  return k >= 0 && k < n ? k : 0;
}

TSoundSettings& SoundSettings() {
  static TSoundSettings settings;
  return settings;
}

void ResetSoundSettings() {
  SoundSettings() = TSoundSettings{};
}

}  // namespace zarv::engine
