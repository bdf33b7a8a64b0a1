// Reading WAVE data and one frame of sound updates for a busy object.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/objects/sound/sound_pack.h"
#include "engine/objects/sound/sound_settings.h"
#include "platform/audio/testing/recording_sound_device.h"
#include "platform/audio/testing/wave_builder.h"
#include "platform/audio/wave_file.h"

namespace zarv::engine {
using namespace zarv::engine;

namespace {

void BM_ReadWave(benchmark::State& state) {
  const platform::WaveFormat format{2, 44100, 16};
  // Built once outside the loop, so only ReadWave is timed.
  const std::string file = platform::PcmWaveFile(format, platform::SineSamples(format, 44100 * 5, 440));
  for (auto _ : state) {
    // Fresh wave and error each iteration, so every read starts from empty.
    platform::WaveData wave;
    std::string error;
    benchmark::DoNotOptimize(platform::ReadWave(file, wave, error));
    benchmark::DoNotOptimize(wave.Samples.data());
  }
  // Bytes processed are the whole file per iteration, giving read throughput.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_ReadWave);

// 64 looping 3D sounds with two curves and a condition each, all audible.
void BM_UpdateSounds(benchmark::State& state) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("zarv_bench_sound_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const platform::WaveFormat format{1, 22050, 16};
  std::ofstream(folder / "a.wav", std::ios::binary)
      << platform::PcmWaveFile(format, platform::SineSamples(format, 2205, 440));
  std::string text;
  for (int i = 0; i < 64; ++i) {
    text += "[loopsound]\na.wav\n22050\nSpeed\n10\n1\n[3d]\n" + std::to_string(i) +
            "\n0\n1\n20\n[volcurve]\nSpeed\n[pnt]\n0\n0.5\n[pnt]\n20\n1\n[volcurve]\n-1\n[pnt]\n0\n1\n"
            "[conditionSingle]\nSpeed\n0\n3\n";
  }
  // The single Speed value; each loaded sound reads it through slots.
  std::array<float, 1> values{10};
  const TVarList slots{&values[0]};
  const Matrix4f world = IdentityMatrix;
  platform::RecordingSoundDevice device;
  uint32_t now = 0;
  // The clock reads now by reference, so each timed update sees time 16 ticks later than the last.
  SoundSettings().Ticks = [&now] { return now; };
  SoundSettings().PanStrength = 100;
  SoundSettings().Doppler = true;
  TContentContext content;
  {
    TSoundPack pack(content, &device, slots, world);
    pack.LoadSoundPackText(text, (folder / "sounds.cfg").string(), {"Speed"});
    // A first update outside the timed loop, so the timed ones repeat an already running state.
    pack.UpdateSounds(1, false);
    for (auto _ : state) {
      now += 16;
      // Keeps the recorded device calls from growing across iterations.
      device.Calls.clear();
      pack.UpdateSounds(1, false);
    }
  }
  // Runs after the pack is destroyed, restoring the shared settings for the benchmarks that
  // follow.
  ResetSoundSettings();
  std::filesystem::remove_all(folder);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 64);
}
BENCHMARK(BM_UpdateSounds);

}  // namespace
}  // namespace zarv::engine

BENCHMARK_MAIN();
