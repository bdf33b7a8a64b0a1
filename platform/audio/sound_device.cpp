/*
 * Accepts only mono or stereo, 8- or 16-bit PCM at a rate inside the SoundFormatRate bounds, both
 * ends included.
 */
#include "platform/audio/sound_device.h"

namespace zarv::platform {

bool IsPlayableFormat(const WaveFormat& format) {
  return (format.Channels == 1 || format.Channels == 2) &&
         (format.BitsPerSample == 8 || format.BitsPerSample == 16) &&
         format.SamplesPerSecond >= SoundFormatRateMin && format.SamplesPerSecond <= SoundFormatRateMax;
}

}  // namespace zarv::platform
