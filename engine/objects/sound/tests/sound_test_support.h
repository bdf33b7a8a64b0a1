// A sound pack on the recording device, with variables, WAVE files in a folder of its own,
// injected ticks and a seeded random generator, and the warnings the pack logged.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/foundation/log.h"
#include "engine/objects/sound/sound_pack.h"
#include "engine/objects/sound/sound_settings.h"
#include "platform/audio/testing/recording_sound_device.h"
#include "platform/audio/testing/wave_builder.h"

namespace zarv::engine {

class SoundPackTest : public testing::Test {
 protected:
  // 1,000 frames of 16-bit mono at 22,050 Hz: 2,000 bytes of data.
  static constexpr platform::WaveFormat kToneFormat{1, 22050, 16};
  static constexpr uint32_t kToneBytes = 2000;

  void SetUp() override;
  void TearDown() override;

  // Writes a WAVE file (or any bytes) into the test's folder.
  void WriteFile(const std::string& name, const std::string& bytes);
  std::string Path(const std::string& name) const { return (root_ / name).string(); }

  // Loads the pack from text as if read from "<folder>/sounds.cfg".
  TSoundPack& LoadPack(const std::string& text);
  TSound& Sound(size_t index = 0) { return *pack_->Sounds.at(index); }
  // Updates every sound as a frame does.
  void Update(uint8_t viewMask = 1, bool paused = false) { pack_->UpdateSounds(viewMask, paused); }
  // The buffer of the first sound, created by the first update.
  platform::RecordingSoundBuffer& Buffer();
  // Calls made since the last TakeCalls.
  std::vector<std::string> TakeCalls();
  // Logged messages without counter, time and level prefix.
  std::vector<std::string> LoggedWarnings() const;

  std::array<float, 4> values_{};
  TVarList slots_{&values_[0], &values_[1], &values_[2], &values_[3]};
  std::vector<std::string> names_{"Speed", "Door", "Rpm", "Light"};
  Matrix4f world_ = IdentityMatrix;
  TContentContext content_;  // before the pack, which counts its buffers there
  platform::RecordingSoundDevice device_;
  std::unique_ptr<TSoundPack> pack_;
  uint32_t now_ = 5000;
  std::mt19937 random_{20240611};
  std::vector<int32_t> draws_;  // the results of the random draws, in order
  std::filesystem::path root_;
  std::filesystem::path logPath_;
  TLogSink logSink_;
  ScopedLogSink installedLog_{logSink_};
};

}  // namespace zarv::engine
