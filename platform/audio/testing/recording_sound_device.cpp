/*
 * Records every call on test sound buffers as text in the device's Calls log, prefixed with the
 * buffer's id, and keeps each buffer's state in public fields that tests read directly. Buffers
 * add themselves to the device's LiveBuffers on construction and remove themselves on destruction,
 * so a test can see which are still alive. Each holds a reference to the device, which must
 * outlive it. Setters log before checking the range, so rejected values appear in the log too.
 */
#include "platform/audio/testing/recording_sound_device.h"

#include <algorithm>

namespace zarv::platform {

RecordingSoundBuffer::RecordingSoundBuffer(RecordingSoundDevice& device, int id, const WaveFormat& format,
                                           uint32_t dataSize)
    : Id(id), Format(format), DataSize(dataSize), Frequency(format.SamplesPerSecond), device_(device) {
  // The raw pointer stays listed until the destructor removes it.
  device_.LiveBuffers.push_back(this);
}

RecordingSoundBuffer::~RecordingSoundBuffer() {
  Record("release");
  auto& live = device_.LiveBuffers;
  // Erase-remove takes out this buffer's entry wherever it sits in the list.
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void RecordingSoundBuffer::Record(const std::string& call) {
  device_.Calls.push_back("#" + std::to_string(Id) + " " + call);
}

bool RecordingSoundBuffer::Play(bool loop) {
  Record(loop ? "Play loop" : "Play once");
  Playing = true;
  Looping = loop;
  return true;
}

bool RecordingSoundBuffer::Stop() {
  Record("Stop");
  Playing = false;
  return true;
}

SoundBufferStatus RecordingSoundBuffer::GetStatus() {
  return SoundBufferStatus{Playing, Playing && Looping};
}

bool RecordingSoundBuffer::SetCurrentPosition(uint32_t byteOffset) {
  Record("SetCurrentPosition " + std::to_string(byteOffset));
  if (byteOffset >= DataSize) return false;
  // Rounds down to whole frames: with mono 16-bit, offset 7 becomes 6.
  Position = byteOffset / Format.BlockAlign() * Format.BlockAlign();
  return true;
}

bool RecordingSoundBuffer::SetVolume(int32_t volume) {
  Record("SetVolume " + std::to_string(volume));
  if (volume < SoundVolumeMin || volume > SoundVolumeMax) return false;
  Volume = volume;
  return true;
}

bool RecordingSoundBuffer::SetPan(int32_t pan) {
  Record("SetPan " + std::to_string(pan));
  if (pan < SoundPanLeft || pan > SoundPanRight) return false;
  Pan = pan;
  return true;
}

bool RecordingSoundBuffer::SetFrequency(uint32_t frequency) {
  Record("SetFrequency " + std::to_string(frequency));
  if (frequency == SoundFrequencyOriginal) {
    Frequency = Format.SamplesPerSecond;
    return true;
  }
  if (frequency < SoundFrequencyMin || frequency > SoundFrequencyMax) return false;
  Frequency = frequency;
  return true;
}

// Not logged. It acts as if the data ran out: the buffer is stopped and rewound to 0.
void RecordingSoundBuffer::FinishPlaying() {
  Playing = false;
  Position = 0;
}

std::unique_ptr<SoundBuffer> RecordingSoundDevice::CreateSoundBuffer(const WaveFormat& format,
                                                                     std::string_view samples) {
  const uint32_t block = format.BlockAlign();
  // FailCreation forces a refusal. Data shorter than one frame gives no buffer, and no id is used
  // up on any refusal.
  if (FailCreation || !IsPlayableFormat(format) || samples.size() < block) return nullptr;
  // A trailing partial frame is left out: 5 bytes of stereo 8-bit keep 4.
  const auto dataSize = static_cast<uint32_t>(samples.size() / block * block);
  // Ids start at 1 and count only the buffers actually created.
  const int id = ++BuffersCreated;
  Calls.push_back("#" + std::to_string(id) + " create " + std::to_string(format.SamplesPerSecond) + " " +
                  std::to_string(format.Channels) + " " + std::to_string(format.BitsPerSample) + " " +
                  std::to_string(dataSize));
  return std::make_unique<RecordingSoundBuffer>(*this, id, format, dataSize);
}

}  // namespace zarv::platform
