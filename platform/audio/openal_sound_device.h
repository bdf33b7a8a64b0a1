// The sound device over OpenAL Soft.
//
// Each buffer is one OpenAL buffer played by one source of its own. DirectSound's units map
// as follows: volume v (hundredths of a decibel) to the gain 10^(v/2000), -10000 to 0;
// frequency to the pitch rate / format rate; pan to a position on a half circle in front
// of the listener, chosen so that the two speakers get DirectSound's level ratio under
// constant-power panning. Stereo data turns both channel directions by that angle
// (AL_EXT_STEREO_ANGLES; without the extension stereo data stays unpanned).
// Distance attenuation is off: the caller's volume is the whole volume.
//
// OpenAL keeps one current context per process; every call makes this device's context
// current first, so several devices (the loopback ones of tests) may live side by side.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/sound_device.h"

namespace zarv::platform {

class OpenALSoundDevice : public SoundDevice {
 public:
  // The system's default output; none (with the reason in `error`) when it cannot be opened.
  static std::unique_ptr<OpenALSoundDevice> OpenDefault(std::string* error = nullptr);
  // A device that renders into memory (ALC_SOFT_loopback), stereo 32-bit float at
  // `sampleRate`; none when the extension or the format is unavailable.
  static std::unique_ptr<OpenALSoundDevice> OpenLoopback(int sampleRate, std::string* error = nullptr);

  ~OpenALSoundDevice() override;
  OpenALSoundDevice(const OpenALSoundDevice&) = delete;
  OpenALSoundDevice& operator=(const OpenALSoundDevice&) = delete;

  std::unique_ptr<SoundBuffer> CreateSoundBuffer(const WaveFormat& format, std::string_view samples) override;

  bool IsLoopback() const;
  // Loopback devices only: mixes the next `frames` stereo frames (left, right interleaved).
  // Empty on other devices.
  std::vector<float> Render(int frames);

  // Makes this device's context the current one (every buffer operation does this).
  void MakeCurrent();

 private:
  struct Handles;  // OpenAL's own types stay out of this header
  explicit OpenALSoundDevice(std::unique_ptr<Handles> handles);

  std::unique_ptr<Handles> handles_;
};

}  // namespace zarv::platform
