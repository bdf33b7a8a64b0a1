// Reads arbitrary bytes as a WAVE file; what reads must lie inside the input and make a
// buffer of exactly its size.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/audio/testing/recording_sound_device.h"
#include "platform/audio/wave_file.h"

namespace zarv::platform {
using namespace zarv::platform;

namespace {

void CheckWave(std::string_view bytes) {
  WaveData wave;
  std::string error;
  if (!ReadWave(bytes, wave, error)) {
    if (error.empty()) __builtin_trap();
    return;
  }
  const char* begin = bytes.data();
  const char* end = begin + bytes.size();
  if (wave.Samples.empty() || wave.Samples.data() < begin ||
      wave.Samples.data() + wave.Samples.size() > end) {
    __builtin_trap();
  }
  if (!IsPlayableFormat(wave.Format) || wave.Samples.size() % wave.Format.BlockAlign() != 0) __builtin_trap();
  RecordingSoundDevice device;
  auto buffer = device.CreateSoundBuffer(wave.Format, wave.Samples);
  if (!buffer || static_cast<RecordingSoundBuffer*>(buffer.get())->DataSize != wave.Samples.size()) {
    __builtin_trap();
  }
}

}  // namespace
}  // namespace zarv::platform

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarv::platform::CheckWave(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
