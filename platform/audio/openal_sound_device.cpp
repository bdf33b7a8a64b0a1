/*
 * Plays sound through OpenAL. Each buffer the device creates owns one OpenAL buffer and one
 * source; the source is placed relative to the listener, straight ahead, with no rolloff. Every
 * buffer operation first makes its device's context current and clears the error flag, so several
 * devices can share the one current context. Volume, pan and frequency become gain, a source
 * position or stereo angles, and pitch, and the last accepted values are kept to be reported back.
 * Devices open either on the default output or as a loopback device whose Render mixes into
 * memory; on any failed step the device is closed again and none is returned.
 */
#include "platform/audio/openal_sound_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zarv::platform {

// Owned by the device. RenderSamples stays null for OpenDefault devices, and IsLoopback tells the
// two kinds apart by it.
struct OpenALSoundDevice::Handles {
  ALCdevice* Device = nullptr;
  ALCcontext* Context = nullptr;
  LPALCRENDERSAMPLESSOFT RenderSamples = nullptr;  // loopback devices only
};

namespace {

// Anything not mono is taken as stereo and any depth not 8 as 16, which relies on
// CreateSoundBuffer having checked IsPlayableFormat first.
ALenum OpenALFormat(const WaveFormat& format) {
  if (format.Channels == 1) return format.BitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
  return format.BitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

// Example: -2000 gives 10^-1 = 0.1. The floor maps to exact silence rather than to 10^-5.
float GainOfVolume(int32_t volume) {
  if (volume <= SoundVolumeMin) return 0.0f;
  return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

// DirectSound takes |pan| hundredths of a decibel off the far side, so the near side is
// 10^(|pan|/2000) times louder. With constant-power panning (left cos t, right sin t) that
// ratio is tan t; t = pi/4 + azimuth/2 gives the azimuth of the source.
float AzimuthOfPan(int32_t pan) {
  // Worked example: pan 2000 gives ratio 10 and atan(10) ≈ 1.471, so azimuth ≈ 2.942 - 1.571 ≈
  // 1.371 rad (about 78.6 degrees). Pan 0 gives ratio 1, so atan is pi/4 and the azimuth is 0.
  // Full pans approach ±pi/2.
  const double ratio = std::pow(10.0, std::abs(pan) / 2000.0);
  const double azimuth = 2.0 * std::atan(ratio) - std::numbers::pi / 2.0;
  return static_cast<float>(pan < 0 ? -azimuth : azimuth);
}

// Holds a reference to its device and calls MakeCurrent on it from every method, so the device
// must outlive the buffer.
class OpenALSoundBuffer : public SoundBuffer {
 public:
  OpenALSoundBuffer(OpenALSoundDevice& device, const WaveFormat& format, uint32_t dataSize, ALuint buffer,
                    ALuint source)
      : device_(device), format_(format), dataSize_(dataSize), buffer_(buffer), source_(source) {}

  // The source is deleted before the buffer because OpenAL refuses to delete a buffer that is
  // still attached to a source.
  ~OpenALSoundBuffer() override {
    device_.MakeCurrent();
    alSourceStop(source_);
    alDeleteSources(1, &source_);
    alDeleteBuffers(1, &buffer_);
  }

  // The loop flag always changes. A playing source keeps its place, and a paused one resumes from
  // its offset. Once the source runs, its own offset is reported, so pendingPosition_ is reset to
  // 0; a source that later ends by itself then reports position 0.
  bool Play(bool loop) override {
    device_.MakeCurrent();
    alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    if (State() != AL_PLAYING) {
      alSourcePlay(source_);
      pendingPosition_ = 0;
    }
    // MakeCurrent cleared the flag, so only errors from this call's steps make Play return false.
    return alGetError() == AL_NO_ERROR;
  }

  // Pausing instead of stopping keeps the offset for the next alSourcePlay, and GetCurrentPosition
  // still asks a paused source. The position is read before the pause and kept as well. Stop
  // returns true even when nothing was playing.
  bool Stop() override {
    device_.MakeCurrent();
    if (State() == AL_PLAYING) {
      const uint32_t position = GetCurrentPosition();
      alSourcePause(source_);
      pendingPosition_ = position;
    }
    return true;
  }

  SoundBufferStatus GetStatus() override {
    device_.MakeCurrent();
    SoundBufferStatus status;
    status.Playing = State() == AL_PLAYING;
    ALint looping = AL_FALSE;
    alGetSourcei(source_, AL_LOOPING, &looping);
    // Looping counts only while the source plays.
    status.Looping = status.Playing && looping == AL_TRUE;
    return status;
  }

  // Offsets at or past the end return false without touching the source. Others round down to
  // whole frames: stereo 16-bit has a block of 4, so 4103 becomes 4100.
  bool SetCurrentPosition(uint32_t byteOffset) override {
    if (byteOffset >= dataSize_) return false;
    const uint32_t block = format_.BlockAlign();
    const uint32_t aligned = byteOffset / block * block;
    device_.MakeCurrent();
    alSourcei(source_, AL_BYTE_OFFSET, static_cast<ALint>(aligned));
    pendingPosition_ = aligned;
    return alGetError() == AL_NO_ERROR;
  }

  uint32_t GetCurrentPosition() override {
    device_.MakeCurrent();
    const ALint state = State();
    // Only a playing or paused source is asked. A stopped or never-started one reports the value
    // kept by Play, Stop or SetCurrentPosition.
    if (state != AL_PLAYING && state != AL_PAUSED) return pendingPosition_;
    ALint offset = 0;
    alGetSourcei(source_, AL_BYTE_OFFSET, &offset);
    // A negative reported offset is clamped to 0.
    return static_cast<uint32_t>(std::max<ALint>(offset, 0));
  }

  bool SetVolume(int32_t volume) override {
    // Out-of-range values change nothing and return false, as the SoundBuffer contract requires.
    // volume_ feeds GetVolume.
    if (volume < SoundVolumeMin || volume > SoundVolumeMax) return false;
    device_.MakeCurrent();
    alSourcef(source_, AL_GAIN, GainOfVolume(volume));
    volume_ = volume;
    return true;
  }

  bool SetPan(int32_t pan) override {
    if (pan < SoundPanLeft || pan > SoundPanRight) return false;
    device_.MakeCurrent();
    const float azimuth = AzimuthOfPan(pan);
    // Mono is moved onto the unit circle in front of the listener: azimuth 0 is (0, 0, -1) and
    // right pans go towards positive x. Stereo without the extension is left unpanned, but pan_ is
    // still recorded and true returned.
    if (format_.Channels == 1) {
      alSource3f(source_, AL_POSITION, std::sin(azimuth), 0.0f, -std::cos(azimuth));
    } else if (alIsExtensionPresent("AL_EXT_STEREO_ANGLES")) {
      // Both channels turn towards the side (angles counter-clockwise, left at +30 degrees).
      const float side = std::numbers::pi_v<float> / 6.0f;
      // Example: azimuth 0 gives +30 and -30 degrees, the usual stereo layout. A full right pan
      // (azimuth near pi/2) gives -60 and -120 degrees. The clamp keeps both angles within ±pi.
      const float angles[2] = {
          std::clamp(side - azimuth, -std::numbers::pi_v<float>, std::numbers::pi_v<float>),
          std::clamp(-side - azimuth, -std::numbers::pi_v<float>, std::numbers::pi_v<float>)};
      alSourcefv(source_, AL_STEREO_ANGLES, angles);
    }
    pan_ = pan;
    return true;
  }

  bool SetFrequency(uint32_t frequency) override {
    if (frequency != SoundFrequencyOriginal &&
        (frequency < SoundFrequencyMin || frequency > SoundFrequencyMax)) {
      return false;
    }
    device_.MakeCurrent();
    // Pitch is the rate over the format's rate: 44100 on a 22050 format gives 2.0, and
    // SoundFrequencyOriginal restores 1.0.
    frequency_ = frequency == SoundFrequencyOriginal ? format_.SamplesPerSecond : frequency;
    alSourcef(source_, AL_PITCH,
              static_cast<float>(frequency_) / static_cast<float>(format_.SamplesPerSecond));
    return true;
  }

  int32_t GetVolume() const override { return volume_; }
  int32_t GetPan() const override { return pan_; }
  uint32_t GetFrequency() const override { return frequency_; }

 private:
  ALint State() const {
    // AL_INITIAL is the result if the query writes nothing.
    ALint state = AL_INITIAL;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state;
  }

  OpenALSoundDevice& device_;
  WaveFormat format_;
  uint32_t dataSize_;
  ALuint buffer_;
  ALuint source_;
  uint32_t pendingPosition_ = 0;  // where a stopped source starts next
  int32_t volume_ = 0;
  int32_t pan_ = 0;
  // Initialised from format_, which is declared earlier and so is already set.
  uint32_t frequency_ = format_.SamplesPerSecond;
};

// A context without distance attenuation: callers set the whole volume themselves.
ALCcontext* CreateContext(ALCdevice* device, const ALCint* attributes) {
  // Makes the new context current and turns distance attenuation off. On failure it returns null
  // and leaves closing the device to the caller.
  ALCcontext* context = alcCreateContext(device, attributes);
  if (context == nullptr) return nullptr;
  alcMakeContextCurrent(context);
  alDistanceModel(AL_NONE);
  return context;
}

// The error text is optional; a null pointer drops it.
void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

}  // namespace

OpenALSoundDevice::OpenALSoundDevice(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

OpenALSoundDevice::~OpenALSoundDevice() {
  // A context still current cannot be destroyed, so it is released first, but only when it is this
  // device's.
  if (alcGetCurrentContext() == handles_->Context) alcMakeContextCurrent(nullptr);
  alcDestroyContext(handles_->Context);
  alcCloseDevice(handles_->Device);
}

// If no context comes, the opened device is closed again, so a failure leaves nothing open.
std::unique_ptr<OpenALSoundDevice> OpenALSoundDevice::OpenDefault(std::string* error) {
  auto handles = std::make_unique<Handles>();
  handles->Device = alcOpenDevice(nullptr);
  if (handles->Device == nullptr) {
    SetError(error, "No sound device could be opened");
    return nullptr;
  }
  handles->Context = CreateContext(handles->Device, nullptr);
  if (handles->Context == nullptr) {
    alcCloseDevice(handles->Device);
    SetError(error, "The sound device gave no context");
    return nullptr;
  }
  return std::unique_ptr<OpenALSoundDevice>(new OpenALSoundDevice(std::move(handles)));
}

std::unique_ptr<OpenALSoundDevice> OpenALSoundDevice::OpenLoopback(int sampleRate, std::string* error) {
  if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
    SetError(error, "OpenAL has no loopback devices (ALC_SOFT_loopback)");
    return nullptr;
  }
  // The loopback functions are extension entry points looked up by name. All three must exist
  // before a device is opened.
  const auto openLoopback =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  const auto formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
      alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  auto handles = std::make_unique<Handles>();
  handles->RenderSamples =
      reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!openLoopback || !formatSupported || !handles->RenderSamples) {
    SetError(error, "OpenAL has no loopback functions");
    return nullptr;
  }
  handles->Device = openLoopback(nullptr);
  if (handles->Device == nullptr) {
    SetError(error, "No loopback device could be opened");
    return nullptr;
  }
  if (formatSupported(handles->Device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE) {
    alcCloseDevice(handles->Device);
    SetError(error, "The loopback device cannot render stereo float samples at this rate");
    return nullptr;
  }
  // A zero-terminated key/value list: stereo channels, float samples, and the caller's rate.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                               ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,
                               sampleRate,
                               0};
  handles->Context = CreateContext(handles->Device, attributes);
  if (handles->Context == nullptr) {
    alcCloseDevice(handles->Device);
    SetError(error, "The loopback device gave no context");
    return nullptr;
  }
  return std::unique_ptr<OpenALSoundDevice>(new OpenALSoundDevice(std::move(handles)));
}

bool OpenALSoundDevice::IsLoopback() const {
  return handles_->RenderSamples != nullptr;
}

void OpenALSoundDevice::MakeCurrent() {
  // Switches only when another context is current. Reading the error clears it, so later
  // alGetError checks see only this operation.
  if (alcGetCurrentContext() != handles_->Context) alcMakeContextCurrent(handles_->Context);
  alGetError();  // start each operation with no error left over
}

std::vector<float> OpenALSoundDevice::Render(int frames) {
  // Two floats per frame: 512 frames give 1024 interleaved values. Non-loopback devices and
  // non-positive counts give an empty vector.
  if (!IsLoopback() || frames <= 0) return {};
  std::vector<float> samples(static_cast<size_t>(frames) * 2);
  handles_->RenderSamples(handles_->Device, samples.data(), frames);
  return samples;
}

std::unique_ptr<SoundBuffer> OpenALSoundDevice::CreateSoundBuffer(const WaveFormat& format,
                                                                  std::string_view samples) {
  if (!IsPlayableFormat(format)) return nullptr;
  const uint32_t block = format.BlockAlign();
  // A trailing partial frame is dropped: 1001 bytes of mono 16-bit (block 2) keep 1000. No whole
  // frame, or more than ALsizei can carry, gives no buffer.
  const size_t wholeFrames = samples.size() / block * block;
  if (wholeFrames == 0 || wholeFrames > static_cast<size_t>(INT32_MAX)) return nullptr;
  MakeCurrent();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) return nullptr;
  alBufferData(buffer, OpenALFormat(format), samples.data(), static_cast<ALsizei>(wholeFrames),
               static_cast<ALsizei>(format.SamplesPerSecond));
  ALuint source = 0;
  // The source is generated only when the buffer data was accepted, so one error check covers both
  // steps.
  if (alGetError() == AL_NO_ERROR) alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    return nullptr;
  }
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  // Relative to the listener at (0, 0, -1) with rolloff 0: pan 0 sounds from straight ahead, and
  // distance never changes the level.
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_POSITION, 0.0f, 0.0f, -1.0f);
  alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
    return nullptr;
  }
  return std::make_unique<OpenALSoundBuffer>(*this, format, static_cast<uint32_t>(wholeFrames), buffer,
                                             source);
}

// Always the default output; loopback devices come only from OpenLoopback.
std::unique_ptr<SoundDevice> CreateSoundDevice(std::string* error) {
  return OpenALSoundDevice::OpenDefault(error);
}

}  // namespace zarv::platform
