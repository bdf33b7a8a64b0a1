// DirectSound-style sound output: a device creates buffers from a PCM format and its
// sample bytes; a buffer plays once or looping, stops (keeping its position), moves its
// play position, and takes volume, pan and frequency in DirectSound's units.
//
// Without a sound device there is simply no SoundDevice (CreateSoundDevice gives none);
// callers treat every sound as unavailable.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zarv::platform {

// The PCM subset of WAVEFORMATEX that buffers accept: 8-bit unsigned or 16-bit signed
// little-endian samples, one or two interleaved channels.
struct WaveFormat {
  uint16_t Channels = 1;
  uint32_t SamplesPerSecond = 22050;
  uint16_t BitsPerSample = 16;

  // Bytes of one sample frame (every channel of one instant).
  uint32_t BlockAlign() const { return static_cast<uint32_t>(Channels) * (BitsPerSample / 8u); }
};

// Volume in hundredths of a decibel: 0 is the data as recorded, -10000 is silence.
constexpr int32_t SoundVolumeMin = -10000;
constexpr int32_t SoundVolumeMax = 0;
// Pan in hundredths of a decibel taken off the other side: -10000 only left, 10000 only right.
constexpr int32_t SoundPanLeft = -10000;
constexpr int32_t SoundPanRight = 10000;
// Playback rate in samples per second; SoundFrequencyOriginal restores the format's rate.
constexpr uint32_t SoundFrequencyMin = 100;
constexpr uint32_t SoundFrequencyMax = 200000;
constexpr uint32_t SoundFrequencyOriginal = 0;
// Sample rates a buffer can be created with.
constexpr uint32_t SoundFormatRateMin = 100;
constexpr uint32_t SoundFormatRateMax = 200000;

struct SoundBufferStatus {
  bool Playing = false;
  bool Looping = false;
};

// True when a buffer can be made from this format: PCM 8 or 16 bit, 1 or 2 channels, a
// rate within SoundFormatRateMin ... SoundFormatRateMax.
bool IsPlayableFormat(const WaveFormat& format);

// Setters return false (changing nothing) for values outside the documented ranges, as
// DirectSound does; callers clamp first.
class SoundBuffer {
 public:
  virtual ~SoundBuffer() = default;

  // Starts at the current position; on a playing buffer only the loop flag changes.
  virtual bool Play(bool loop) = 0;
  // Stops where it is: the next Play continues from here.
  virtual bool Stop() = 0;
  virtual SoundBufferStatus GetStatus() = 0;
  // Byte offset into the sample data; rounded down to a whole sample frame. False past the end.
  virtual bool SetCurrentPosition(uint32_t byteOffset) = 0;
  virtual uint32_t GetCurrentPosition() = 0;
  virtual bool SetVolume(int32_t hundredthsOfDecibel) = 0;
  virtual bool SetPan(int32_t pan) = 0;
  virtual bool SetFrequency(uint32_t samplesPerSecond) = 0;

  virtual int32_t GetVolume() const = 0;
  virtual int32_t GetPan() const = 0;
  // The rate set last, or the format's rate when none (or SoundFrequencyOriginal) was set.
  virtual uint32_t GetFrequency() const = 0;
};

class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  // A buffer holding a copy of the samples, stopped at position 0, volume 0, pan 0, the
  // format's rate. None for an unplayable format, or data that holds no whole frame
  // (a trailing partial frame is left out).
  virtual std::unique_ptr<SoundBuffer> CreateSoundBuffer(const WaveFormat& format,
                                                         std::string_view samples) = 0;
};

// The system's default output device (OpenAL Soft), or none when no device can be opened;
// then `error` says why. Buffers must not outlive their device.
std::unique_ptr<SoundDevice> CreateSoundDevice(std::string* error = nullptr);

}  // namespace zarv::platform
