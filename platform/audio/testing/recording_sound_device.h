// A sound device for tests: buffers keep their state in plain fields and every call that
// changes something is appended to the device's call log as one line, e.g. "#1 SetVolume -602".
// Nothing is heard; a test ends a one-shot sound with FinishPlaying.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/sound_device.h"

namespace zarv::platform {

class RecordingSoundDevice;

class RecordingSoundBuffer : public SoundBuffer {
 public:
  RecordingSoundBuffer(RecordingSoundDevice& device, int id, const WaveFormat& format, uint32_t dataSize);
  ~RecordingSoundBuffer() override;

  bool Play(bool loop) override;
  bool Stop() override;
  SoundBufferStatus GetStatus() override;
  bool SetCurrentPosition(uint32_t byteOffset) override;
  uint32_t GetCurrentPosition() override { return Position; }
  bool SetVolume(int32_t volume) override;
  bool SetPan(int32_t pan) override;
  bool SetFrequency(uint32_t frequency) override;
  int32_t GetVolume() const override { return Volume; }
  int32_t GetPan() const override { return Pan; }
  uint32_t GetFrequency() const override { return Frequency; }

  // A one-shot buffer reaches its end: it stops at position 0.
  void FinishPlaying();

  const int Id;
  const WaveFormat Format;
  const uint32_t DataSize;
  bool Playing = false;
  bool Looping = false;
  uint32_t Position = 0;
  int32_t Volume = 0;
  int32_t Pan = 0;
  uint32_t Frequency;

 private:
  void Record(const std::string& call);
  RecordingSoundDevice& device_;
};

class RecordingSoundDevice : public SoundDevice {
 public:
  std::unique_ptr<SoundBuffer> CreateSoundBuffer(const WaveFormat& format, std::string_view samples) override;

  // The buffers alive now, in creation order (not owned).
  std::vector<RecordingSoundBuffer*> LiveBuffers;
  // The most recently created buffer while it lives, else none.
  RecordingSoundBuffer* LastBuffer() const { return LiveBuffers.empty() ? nullptr : LiveBuffers.back(); }
  // Lines like "#1 create 22050 1 16 4410", "#1 Play loop", "#1 release".
  std::vector<std::string> Calls;
  int BuffersCreated = 0;
  // When set, buffer creation fails as it does on a device that ran out of buffers.
  bool FailCreation = false;

 private:
  friend class RecordingSoundBuffer;
};

}  // namespace zarv::platform
