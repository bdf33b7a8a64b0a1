// The OpenAL layer heard through OpenAL Soft's loopback device: no sound card needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/openal_sound_device.h"
#include "platform/audio/testing/wave_builder.h"

namespace zarv::platform {
namespace {

// OpenAL Soft reads its driver list once, at its first call; the null driver stands in for a
// sound card wherever a real device must open. A setting made outside is kept.
const bool kNullDriverChosen = setenv("ALSOFT_DRIVERS", "null", 0) == 0;

// Both the loopback device and most test tones use this rate, so seconds turn into frame counts
// directly.
constexpr int kRate = 44100;

struct Levels {
  double Left = 0;
  double Right = 0;
  // Root mean square over both channels together; for example Left 0.3 and Right 0.4 give the
  // square root of 0.125, about 0.354.
  double Both() const { return std::sqrt((Left * Left + Right * Right) / 2); }
};

// Root mean square of each channel of interleaved stereo samples.
Levels RmsOf(const std::vector<float>& samples) {
  Levels levels;
  if (samples.empty()) return levels;
  // Samples alternate left and right; a trailing odd sample has no partner and is skipped.
  for (size_t i = 0; i + 1 < samples.size(); i += 2) {
    levels.Left += samples[i] * samples[i];
    levels.Right += samples[i + 1] * samples[i + 1];
  }
  // Averages over frames, not samples: 8 samples make 4 frames per channel.
  const double frames = static_cast<double>(samples.size() / 2);
  levels.Left = std::sqrt(levels.Left / frames);
  levels.Right = std::sqrt(levels.Right / frames);
  return levels;
}

class OpenALLoopback : public testing::Test {
 protected:
  void SetUp() override {
    // The environment variable must be set before the first OpenAL call, which the device opened
    // just below makes.
    ASSERT_TRUE(kNullDriverChosen);
    std::string error;
    device_ = OpenALSoundDevice::OpenLoopback(kRate, &error);
    ASSERT_NE(device_, nullptr) << error;
  }

  // A 440 Hz tone of the given length at the device's rate.
  std::unique_ptr<SoundBuffer> Tone(double seconds, WaveFormat format = {1, kRate, 16}) {
    // For example 0.2 s at 44100 Hz gives 8820 frames.
    const auto frames = static_cast<uint32_t>(seconds * format.SamplesPerSecond);
    auto buffer = device_->CreateSoundBuffer(format, SineSamples(format, frames, 440));
    EXPECT_NE(buffer, nullptr);
    return buffer;
  }

  // Render takes a frame count and returns interleaved stereo floats, which RmsOf splits into a
  // left and a right level.
  Levels RenderSeconds(double seconds) { return RmsOf(device_->Render(static_cast<int>(seconds * kRate))); }

  std::unique_ptr<OpenALSoundDevice> device_;
};

TEST_F(OpenALLoopback, AOneShotSoundPlaysToItsEndAndStops) {
  auto buffer = Tone(0.2);
  // A level under 1e-6 counts as silence; a playing tone at amplitude 0.5 is far above the 0.05
  // used for sound.
  EXPECT_LT(RenderSeconds(0.05).Both(), 1e-6) << "nothing plays before Play";
  ASSERT_TRUE(buffer->Play(false));
  EXPECT_TRUE(buffer->GetStatus().Playing);
  EXPECT_FALSE(buffer->GetStatus().Looping);
  EXPECT_GT(RenderSeconds(0.1).Both(), 0.05);
  // 0.05 s already rendered plus 0.1 s plus 0.2 s is more than the 0.2 s tone, so it has reached
  // its end.
  RenderSeconds(0.2);
  EXPECT_FALSE(buffer->GetStatus().Playing);
  EXPECT_LT(RenderSeconds(0.05).Both(), 1e-6);
}

TEST_F(OpenALLoopback, ALoopingSoundGoesOnUntilStoppedAndContinuesWhereItStopped) {
  auto buffer = Tone(0.1);
  ASSERT_TRUE(buffer->Play(true));
  // 0.45 s is more than four passes through the 0.1 s tone, so sound after it can only come from
  // looping.
  RenderSeconds(0.45);
  EXPECT_GT(RenderSeconds(0.1).Both(), 0.05);
  EXPECT_TRUE(buffer->GetStatus().Playing);
  EXPECT_TRUE(buffer->GetStatus().Looping);

  RenderSeconds(0.03);
  ASSERT_TRUE(buffer->Stop());
  EXPECT_FALSE(buffer->GetStatus().Playing);
  const uint32_t position = buffer->GetCurrentPosition();
  // Stop keeps the position instead of rewinding, and rendering while stopped must not move it.
  EXPECT_GT(position, 0u);
  EXPECT_LT(RenderSeconds(0.05).Both(), 1e-6);
  EXPECT_EQ(buffer->GetCurrentPosition(), position);

  ASSERT_TRUE(buffer->Play(true));
  EXPECT_GT(RenderSeconds(0.05).Both(), 0.05);
}

TEST_F(OpenALLoopback, PlayOnAPlayingBufferOnlyChangesTheLoopFlag) {
  auto buffer = Tone(0.1);
  ASSERT_TRUE(buffer->Play(false));
  RenderSeconds(0.05);
  const uint32_t position = buffer->GetCurrentPosition();
  EXPECT_GT(position, 0u);
  // Play on a buffer that is already playing only switches looping on, without rewinding.
  ASSERT_TRUE(buffer->Play(true));
  EXPECT_GE(buffer->GetCurrentPosition(), position) << "not restarted";
  EXPECT_TRUE(buffer->GetStatus().Looping);
  RenderSeconds(0.2);
  EXPECT_TRUE(buffer->GetStatus().Playing) << "loops past its end";
}

TEST_F(OpenALLoopback, PlayStartsAtTheSetPositionAlignedToAFrame) {
  const WaveFormat stereo{2, kRate, 16};
  auto buffer = Tone(0.2, stereo);
  // Stereo 16-bit frames are 4 bytes: 8820 frames make 35280 bytes. A position equal to the size
  // lies past the last frame and is refused.
  const uint32_t dataSize = static_cast<uint32_t>(0.2 * kRate) * 4;
  EXPECT_FALSE(buffer->SetCurrentPosition(dataSize));
  // 441 frames are 10 ms at 44100 Hz; 35280 - 1764 - 3 = 33513, which is not a multiple of 4.
  ASSERT_TRUE(buffer->SetCurrentPosition(dataSize - 4 * 441 - 3));  // 10 ms before the end, mid-frame
  // The position read back must fall on a frame boundary, even though the one set did not.
  EXPECT_EQ(buffer->GetCurrentPosition() % 4, 0u);
  ASSERT_TRUE(buffer->Play(false));
  RenderSeconds(0.05);
  // 50 ms of rendering is longer than the 10 ms left after the set position.
  EXPECT_FALSE(buffer->GetStatus().Playing) << "only the last 10 ms were left to play";
}

TEST_F(OpenALLoopback, ALowerVolumeGivesALowerRenderedLevel) {
  auto loud = Tone(0.5);
  ASSERT_TRUE(loud->Play(false));
  const double full = RenderSeconds(0.2).Both();
  ASSERT_TRUE(loud->Stop());

  auto quiet = Tone(0.5);
  // The test expects the rendered level ratio between 0.45 and 0.55.
  ASSERT_TRUE(quiet->SetVolume(-602));  // half the amplitude
  EXPECT_EQ(quiet->GetVolume(), -602);
  ASSERT_TRUE(quiet->Play(false));
  const double half = RenderSeconds(0.2).Both();
  EXPECT_NEAR(half / full, 0.5, 0.05);

  ASSERT_TRUE(quiet->SetVolume(SoundVolumeMin));
  // The first render after the change is discarded; only the one after it must be silent.
  RenderSeconds(0.05);  // OpenAL fades a gain change in over one mixing step
  EXPECT_LT(RenderSeconds(0.05).Both(), 1e-6);
}

TEST_F(OpenALLoopback, PanMovesAMonoSoundToOneSide) {
  auto buffer = Tone(0.5);
  ASSERT_TRUE(buffer->SetPan(SoundPanRight));
  ASSERT_TRUE(buffer->Play(false));
  const Levels right = RenderSeconds(0.1);
  // A mono source panned fully right must put at least four times the level on the right.
  EXPECT_GT(right.Right, 4 * right.Left);
  // Pan can change while the sound is playing; a partial left pan only needs left to outweigh
  // right.
  ASSERT_TRUE(buffer->SetPan(-3000));
  const Levels left = RenderSeconds(0.1);
  EXPECT_GT(left.Left, left.Right);
}

TEST_F(OpenALLoopback, PanMovesStereoDataToOneSideToo) {
  auto buffer = Tone(0.5, {2, kRate, 16});
  ASSERT_TRUE(buffer->Play(false));
  const Levels centre = RenderSeconds(0.1);
  // Unpanned stereo data that is identical on both channels must come out balanced within 1 %.
  EXPECT_NEAR(centre.Left, centre.Right, 0.01 * centre.Left);
  ASSERT_TRUE(buffer->SetPan(SoundPanLeft));
  // 50 ms are skipped so the pan change has settled before levels are measured.
  RenderSeconds(0.05);
  const Levels left = RenderSeconds(0.1);
  EXPECT_GT(left.Left, 2 * left.Right);
}

TEST_F(OpenALLoopback, FrequencyChangesThePitchAndZeroRestoresTheOriginal) {
  const WaveFormat format{1, 22050, 16};
  auto buffer = Tone(1.0, format);
  EXPECT_EQ(buffer->GetFrequency(), 22050u);
  // At 44100 Hz the 22050 frames last 0.5 s; rendering 0.6 s leaves a margin past the end.
  ASSERT_TRUE(buffer->SetFrequency(44100));
  ASSERT_TRUE(buffer->Play(false));
  // Twice the rate plays the one-second sound in half a second.
  RenderSeconds(0.6);
  EXPECT_FALSE(buffer->GetStatus().Playing);
  // SoundFrequencyOriginal goes back to the rate given in the buffer's format, 22050 here.
  ASSERT_TRUE(buffer->SetFrequency(SoundFrequencyOriginal));
  EXPECT_EQ(buffer->GetFrequency(), 22050u);
}

TEST_F(OpenALLoopback, SettersRefuseValuesOutsideTheirRanges) {
  auto buffer = Tone(0.1);
  // The test expects volumes above 0 or below -10000, pans above 10000, and frequencies of 99 or
  // 200001 all to be refused.
  EXPECT_FALSE(buffer->SetVolume(1));
  EXPECT_FALSE(buffer->SetVolume(-10001));
  EXPECT_FALSE(buffer->SetPan(10001));
  EXPECT_FALSE(buffer->SetFrequency(99));
  EXPECT_FALSE(buffer->SetFrequency(200001));
  // A refused value leaves the earlier setting unchanged: the defaults are volume 0, pan 0 and the
  // format's own rate.
  EXPECT_EQ(buffer->GetVolume(), 0);
  EXPECT_EQ(buffer->GetPan(), 0);
  EXPECT_EQ(buffer->GetFrequency(), static_cast<uint32_t>(kRate));
}

TEST_F(OpenALLoopback, BuffersAreRefusedForUnplayableFormatsAndEmptyData) {
  // Refused cases: 24 bits, 3 channels, a 50 Hz rate, and 3 bytes that make less than one 4-byte
  // stereo frame.
  EXPECT_EQ(device_->CreateSoundBuffer({1, kRate, 24}, std::string(30, '\0')), nullptr);
  EXPECT_EQ(device_->CreateSoundBuffer({3, kRate, 16}, std::string(30, '\0')), nullptr);
  EXPECT_EQ(device_->CreateSoundBuffer({1, 50, 16}, std::string(30, '\0')), nullptr);
  EXPECT_EQ(device_->CreateSoundBuffer({2, kRate, 16}, "abc"), nullptr);
  // The same 3 bytes are 3 whole 1-byte frames in mono 8-bit, so this buffer is accepted.
  EXPECT_NE(device_->CreateSoundBuffer({1, kRate, 8}, "abc"), nullptr);
}

TEST_F(OpenALLoopback, TwoDevicesKeepTheirOwnSounds) {
  auto other = OpenALSoundDevice::OpenLoopback(kRate);
  ASSERT_NE(other, nullptr);
  auto buffer = Tone(0.5);
  ASSERT_TRUE(buffer->Play(true));
  auto otherBuffer = other->CreateSoundBuffer({1, kRate, 16}, SineSamples({1, kRate, 16}, 100, 440));
  ASSERT_NE(otherBuffer, nullptr);
  // 4410 frames are 0.1 s; the other device's buffer was never played, and the looping tone on
  // this fixture's device must not leak into the other device.
  EXPECT_LT(RmsOf(other->Render(4410)).Both(), 1e-6);
  EXPECT_GT(RenderSeconds(0.1).Both(), 0.05);
}

TEST(OpenALDefaultDevice, OpensOnTheNullDriverAndPlays) {
  ASSERT_TRUE(kNullDriverChosen);
  std::string error;
  // CreateSoundDevice opens a normal output device rather than a loopback one, so there is no
  // Render here; only the reported status is checked.
  std::unique_ptr<SoundDevice> device = CreateSoundDevice(&error);
  ASSERT_NE(device, nullptr) << error;
  auto buffer = device->CreateSoundBuffer({1, 22050, 16}, SineSamples({1, 22050, 16}, 22050, 440));
  ASSERT_NE(buffer, nullptr);
  EXPECT_TRUE(buffer->Play(true));
  EXPECT_TRUE(buffer->GetStatus().Playing);
  EXPECT_TRUE(buffer->Stop());
  EXPECT_FALSE(buffer->GetStatus().Playing);
}

}  // namespace
}  // namespace zarv::platform
