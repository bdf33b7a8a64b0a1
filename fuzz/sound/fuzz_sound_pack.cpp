// Reads arbitrary text as a sound configuration file, then runs frames and every trigger
// against the recording device, with the variables moving between frames.
//
// Sounds named "a.wav" and "b.wav" exist (a mono 16-bit and a stereo 8-bit file in a
// folder made at start); other names fail to load. Input: one byte of settings (view
// mask, pan, Doppler, important-only), then the file text.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/foundation/numbers.h"
#include "engine/objects/sound/sound_pack.h"
#include "engine/objects/sound/sound_settings.h"
#include "platform/audio/testing/recording_sound_device.h"
#include "platform/audio/testing/wave_builder.h"

namespace zarv::engine {
using namespace zarv::engine;

namespace {

// Creates a temporary folder named with the process id, so processes running at once don't share
// files, and writes the two test sounds into it. The returned path ends in a slash so a file name
// can be appended directly.
std::string MakeSoundFolder() {
  const auto folder =
      std::filesystem::temp_directory_path() / ("zarv_fuzz_sound_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const platform::WaveFormat mono{1, 22050, 16};
  const platform::WaveFormat stereo{2, 8000, 8};
  std::ofstream(folder / "a.wav", std::ios::binary)
      << platform::PcmWaveFile(mono, platform::SineSamples(mono, 50, 440));
  std::ofstream(folder / "b.wav", std::ios::binary)
      << platform::PcmWaveFile(stereo, platform::SineSamples(stereo, 31, 440));
  return folder.string() + "/";
}

const std::string& SoundFolder() {
  // A function-local static, so the folder is written on first use only and reused by every later
  // input.
  static const std::string folder = MakeSoundFolder();
  return folder;
}

// Traps when any loaded sound's recording buffer has a volume or pan outside the device ranges, or
// a position at or past its end or not on a frame boundary. For stereo 8-bit (block 2), position 3
// traps. Sounds without a buffer are skipped.
void CheckBuffers(const TSoundPack& pack) {
  for (const auto& sound : pack.Sounds) {
    const auto* buffer = static_cast<const platform::RecordingSoundBuffer*>(sound->Buffer.get());
    if (buffer == nullptr) continue;
    if (buffer->Volume < platform::SoundVolumeMin || buffer->Volume > platform::SoundVolumeMax)
      __builtin_trap();
    if (buffer->Pan < platform::SoundPanLeft || buffer->Pan > platform::SoundPanRight) __builtin_trap();
    if (buffer->Position >= buffer->DataSize || buffer->Position % buffer->Format.BlockAlign() != 0)
      __builtin_trap();
  }
}

void Run(const uint8_t* data, size_t size) {
  // The first byte holds the settings, so an empty input has nothing to run.
  if (size == 0) return;
  const uint8_t options = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  ResetSoundSettings();
  TSoundSettings& settings = SoundSettings();
  uint32_t now = 0;
  // Ticks reads `now` by reference, so each frame's step of 700 moves the sound clock.
  settings.Ticks = [&now] { return now; };
  settings.PanStrength = (options & 1) ? 100.0f : 0.0f;
  settings.Doppler = (options & 2) != 0;
  settings.ImportantSoundsOnly = (options & 4) != 0;
  settings.ListenerVelocityDifference = Vector3f{0, 0, 500};
  settings.InteriorSoundFactor = 0.3f;
  // Bits 3 and 4 choose one of four view bits: options 0x18 gives 3, so the mask is 8.
  const uint8_t viewMask = static_cast<uint8_t>(1u << ((options >> 3) & 3));

  std::array<float, 3> values{0, 1, 2};
  // The pack sees the loop's changes through these pointers into `values`. The third name has a
  // null slot.
  const TVarList slots{&values[0], &values[1], nullptr};
  const std::vector<std::string> names{"Speed", "Door", "Gone"};
  const Matrix4f world = IdentityMatrix;
  platform::RecordingSoundDevice device;
  TContentContext content;
  {
    // The pack lives in its own scope so it is destroyed before the final check that no sound
    // stays loaded and no buffer stays alive.
    TSoundPack pack(content, &device, slots, world);
    try {
      pack.LoadSoundPackText(text, SoundFolder() + "sounds.cfg", names);
    } catch (const EConvertError&) {
      return;
    }
    const std::string reload = "b.wav";
    for (int frame = 0; frame < 6; ++frame) {
      // Speed runs -2000, -1000, 0 up to 3000 over the six frames, while Door alternates between 0
      // and 1.
      values[0] = static_cast<float>(frame * 1000 - 2000);
      values[1] = static_cast<float>(frame % 2);
      now += 700;
      pack.UpdateSounds(viewMask, frame == 4);
      for (const auto& sound : pack.Sounds) {
        for (const std::string& trigger : sound->Triggers)
          pack.TriggerSounds(trigger, frame == 3 ? &reload : nullptr, viewMask);
      }
      for (platform::RecordingSoundBuffer* buffer : device.LiveBuffers) {
        // On odd frames every live buffer stops and rewinds as if its data had run out.
        if (frame % 2 == 1) buffer->FinishPlaying();
      }
      CheckBuffers(pack);
    }
  }
  if (content.LoadedSoundCount != 0 || !device.LiveBuffers.empty()) __builtin_trap();
  device.Calls.clear();
}

}  // namespace
}  // namespace zarv::engine

// Returns 0 for every input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarv::engine::Run(data, size);
  return 0;
}
