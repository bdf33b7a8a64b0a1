/*
 * Checks the per-frame update of sounds against the recording device. It covers the volume mapping
 * to hundredths of a decibel, loop and one-shot starts, conditions, and frequency control with its
 * failures. It also covers distance, pan and Doppler, curves on internal variables, view masks,
 * pausing, muting, and the loaded count when files or the device fail. Expected device calls are
 * compared in order, so both which settings are made and their sequence are tested.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "sound_test_support.h"

namespace zarv::engine {
namespace {

using testing::ElementsAre;
using SoundUpdate = SoundPackTest;

// ---------------------------------------------------------------------------------------
// Volume in hundredths of a decibel

struct DecibelCase {
  const char* Name;
  const char* Volume;
  int32_t BufferVolume;
  bool Plays;
};

class DecibelMapping : public SoundPackTest, public testing::WithParamInterface<DecibelCase> {};

TEST_P(DecibelMapping, GivesTheBufferVolumeWithinItsRangeAndStartsOnlyAudibleSounds) {
  LoadPack(std::string("[sound]\ntone.wav\n") + GetParam().Volume + "\n");
  Update();
  EXPECT_EQ(Buffer().Volume, GetParam().BufferVolume);
  EXPECT_EQ(Buffer().Playing, GetParam().Plays);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecibelMapping,
                         testing::Values(DecibelCase{"Full", "1", 0, true},             //
                                         DecibelCase{"Half", "0.5", -602, true},        //
                                         DecibelCase{"Tenth", "0.1", -2000, true},      //
                                         DecibelCase{"LouderIsClamped", "4", 0, true},  //
                                         DecibelCase{"JustAudible", "0.0000115", -9879, true},
                                         DecibelCase{"TenThousandthsIsSilent", "0.00001", -10000, false},
                                         DecibelCase{"Tiny", "1e-10", -10000, false},  //
                                         DecibelCase{"Zero", "0", -10000, false},      //
                                         DecibelCase{"Negative", "-1", -10000, false}),
                         [](const testing::TestParamInfo<DecibelCase>& info) { return info.param.Name; });

TEST_F(SoundUpdate, ALoopingSoundIsLoadedOnFirstUseAndStartsAtARandomSampleFrame) {
  LoadPack("[sound]\ntone.wav\n1\n");
  EXPECT_EQ(content_.LoadedSoundCount, 0);
  Update();
  ASSERT_EQ(draws_.size(), 1u);
  // Offsets are whole sample frames: 16-bit mono data has 2 bytes per frame, so the random frame
  // index is doubled.
  const uint32_t offset = static_cast<uint32_t>(draws_[0]) * 2;
  EXPECT_THAT(TakeCalls(), ElementsAre("#1 create 22050 1 16 2000", "#1 SetVolume 0", "#1 SetPan 0",
                                       "#1 SetCurrentPosition " + std::to_string(offset), "#1 Play loop"));
  EXPECT_EQ(content_.LoadedSoundCount, 1);
  EXPECT_EQ(Sound().DataSize, kToneBytes);
  EXPECT_EQ(Sound().BlockAlign, 2u);
  EXPECT_TRUE(Sound().Playing);
  Update();
  EXPECT_THAT(TakeCalls(), ElementsAre("#1 SetVolume 0", "#1 SetPan 0")) << "a playing loop is left alone";
}

TEST_F(SoundUpdate, TheLoopOffsetIsAlignedToTheFrameOfStereoData) {
  const platform::WaveFormat stereo{2, 11025, 16};
  WriteFile("stereo.wav", platform::PcmWaveFile(stereo, platform::SineSamples(stereo, 333, 440)));
  // The draw always returns the last frame, to show that the offset stays inside the data.
  SoundSettings().Random = [this](int32_t n) {
    draws_.push_back(n);
    return n - 1;
  };
  LoadPack("[sound]\nstereo.wav\n1\n");
  Update();
  ASSERT_EQ(draws_, std::vector<int32_t>{333}) << "drawn among whole frames";
  // 333 frames of 16-bit stereo take 4 bytes each, so frame 332 starts at 1328, below the 1332
  // bytes of data.
  EXPECT_EQ(Buffer().Position, 332u * 4);
  EXPECT_EQ(Buffer().Position % 4, 0u);
  EXPECT_LT(Buffer().Position, Sound().DataSize);
}

TEST_F(SoundUpdate, ALoopingSoundStopsWhenItsConditionFailsAndRestartsWhenItHoldsAgain) {
  LoadPack("[sound]\ntone.wav\n1\n[conditionBool]\nDoor\n1\n");
  Update();
  EXPECT_FALSE(Buffer().Playing);
  values_[1] = 1;
  Update();
  EXPECT_TRUE(Buffer().Playing);
  TakeCalls();
  values_[1] = 0;
  Update();
  // A failed condition drives the volume to -10000, and volume and pan are still set before the
  // stop.
  EXPECT_THAT(TakeCalls(), ElementsAre("#1 SetVolume -10000", "#1 SetPan 0", "#1 Stop"));
  EXPECT_FALSE(Sound().Playing);
  values_[1] = 1;
  Update();
  EXPECT_TRUE(Buffer().Playing);
  EXPECT_EQ(draws_.size(), 2u) << "a new random start";
}

TEST_F(SoundUpdate, AOneShotSoundWithoutConditionsPlaysOnceAtItsFirstUpdate) {
  LoadPack("[sound]\ntone.wav\n1\n[noloop]\n");
  Update();
  // A one-shot sound starts at position 0 with no random draw.
  EXPECT_THAT(TakeCalls(), ElementsAre("#1 create 22050 1 16 2000", "#1 SetVolume 0", "#1 SetPan 0",
                                       "#1 SetCurrentPosition 0", "#1 Play once"));
  Buffer().FinishPlaying();
  Update();
  Update();
  // After it finishes it is not started again, and unlike a trigger sound it keeps its buffer:
  // only volume and pan are set each frame.
  EXPECT_THAT(TakeCalls(), ElementsAre("#1 SetVolume 0", "#1 SetPan 0", "#1 SetVolume 0", "#1 SetPan 0"));
  EXPECT_TRUE(draws_.empty());
}

TEST_F(SoundUpdate, AOneShotSoundPlaysEachTimeItsConditionBecomesTrue) {
  // The condition compares Speed with 3 in mode 0; the sound starts only on a frame where the
  // condition turns from false to true.
  LoadPack("[sound]\ntone.wav\n1\n[noloop]\n[conditionSingle]\nSpeed\n3\n0\n");
  values_[0] = 3;
  Update();
  EXPECT_FALSE(Buffer().Playing) << "mode 0: the variable must differ";
  values_[0] = 4;
  Update();
  EXPECT_TRUE(Buffer().Playing);
  Buffer().FinishPlaying();
  values_[0] = -2;
  Update();
  EXPECT_FALSE(Buffer().Playing) << "still true: no new start";
  values_[0] = 3;
  Update();
  values_[0] = 5;
  Update();
  EXPECT_TRUE(Buffer().Playing);
  EXPECT_FALSE(Buffer().Looping);
}

// ---------------------------------------------------------------------------------------
// Frequency

TEST_F(SoundUpdate, AFrequencyControlledSoundFollowsItsVariable) {
  // Here 11025 x 2000 / 1000 gives 22050.
  LoadPack("[loopsound]\ntone.wav\n11025\nRpm\n1000\n1\n");
  values_[2] = -2000;  // the magnitude counts
  Update();
  EXPECT_EQ(Buffer().Frequency, 22050u);
  EXPECT_TRUE(Buffer().Playing);
  values_[2] = 0;
  Update();
  EXPECT_FALSE(Buffer().Playing) << "below 100 Hz";
  values_[2] = 1e30f;
  Update();
  EXPECT_EQ(Buffer().Frequency, platform::SoundFrequencyMax) << "clamped before it becomes an integer";
  EXPECT_TRUE(Buffer().Playing);
}

TEST_F(SoundUpdate, AFrequencyVariableThatIsNotValidLeavesTheSoundSilentWithAWarning) {
  // Variable index 7 lies beyond the four slots, so the frequency cannot be computed.
  LoadPack("[loopsound]\ntone.wav\n11025\n7\n1000\n1\n");
  Update();
  Update();
  EXPECT_FALSE(Buffer().Playing);
  EXPECT_EQ(Buffer().Frequency, 22050u) << "never set";
  const std::string warning = "Sound " + Path("tone.wav") + ": Frequency Variable not valid!";
  // The warning is repeated on every frame.
  EXPECT_THAT(LoggedWarnings(), ElementsAre(warning, warning));
}

TEST_F(SoundUpdate, ADivisorThatMakesTheFrequencyNonFiniteLeavesTheSoundSilent) {
  for (const char* divisor : {"0", "-0"}) {
    for (const float value : {0.0f, 1000.0f}) {
      // Divisors 0 and -0 with values 0 and 1000 give NaN or infinite frequencies; each pass
      // builds a fresh pack.
      LoadPack(std::string("[loopsound]\ntone.wav\n11025\nRpm\n") + divisor + "\n1\n");
      values_[2] = value;
      Update();
      EXPECT_FALSE(Buffer().Playing) << divisor << " " << value;
      EXPECT_EQ(Buffer().Frequency, 22050u);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Position, pan, Doppler

TEST_F(SoundUpdate, A3DSoundAtTwiceItsReachPlaysAtHalfTheVolume) {
  world_.m41 = 100.0f;  // the object stands at x = 100
  SoundSettings().ListenerPosition = Vector3f{100, 0, -20};
  LoadPack("[sound]\ntone.wav\n1\n[3d]\n0\n0\n0\n10\n");
  Update();
  // The listener at 20 units is twice the reach of 10, so the volume halves to -602.
  EXPECT_EQ(Buffer().Volume, -602);
  SoundSettings().ListenerPosition = Vector3f{100, 0, -5};
  Update();
  EXPECT_EQ(Buffer().Volume, 0) << "within the reach the volume stays";
}

TEST_F(SoundUpdate, PanFollowsTheSideOfTheListenerAndItsStrength) {
  SoundSettings().PanStrength = 100;
  LoadPack("[sound]\ntone.wav\n1\n[3d]\n0\n0\n0\n10\n");
  struct {
    Vector3f Listener;
    int32_t Pan;
  } const cases[] = {{{-5, 0, 0}, 5000}, {{5, 0, 0}, -5000}, {{0, 0, -5}, 0}, {{-5, 0, -5}, 1768}};
  for (const auto& c : cases) {
    SoundSettings().ListenerPosition = c.Listener;
    Update();
    EXPECT_EQ(Buffer().Pan, c.Pan) << c.Listener.x << " " << c.Listener.z;
  }
  // The listener turned half round: left and right swap.
  Matrix4f turned = IdentityMatrix;
  // Negating the x and z axes of the rotation turns the listener half round, so the same position
  // now pans -5000.
  turned.m11 = turned.m33 = -1;
  SoundSettings().ListenerMatrix = turned;
  SoundSettings().ListenerPosition = Vector3f{-5, 0, 0};
  Update();
  EXPECT_EQ(Buffer().Pan, -5000);
  // A strength below 1 turns panning off.
  SoundSettings().PanStrength = 0.9f;
  Update();
  EXPECT_EQ(Buffer().Pan, 0);
}

TEST_F(SoundUpdate, DopplerRaisesTheFrequencyOfAnApproachingSound) {
  SoundSettings().Doppler = true;
  SoundSettings().ListenerPosition = Vector3f{0, 0, -10};
  LoadPack("[loopsound]\ntone.wav\n1\nRpm\n1\n1\n[3d]\n0\n0\n0\n100\n");
  values_[2] = 20000;
  SoundSettings().ListenerVelocityDifference = Vector3f{0, 0, -85.75f};  // a quarter of the speed of sound
  Update();
  // Approaching at a quarter of the speed of sound raises 20000 by a quarter to 25000, receding
  // lowers it to 15000, and 700 m/s, faster than sound, ends at the minimum.
  EXPECT_EQ(Buffer().Frequency, 25000u);
  SoundSettings().ListenerVelocityDifference = Vector3f{0, 0, 85.75f};
  Update();
  EXPECT_EQ(Buffer().Frequency, 15000u);
  SoundSettings().ListenerVelocityDifference = Vector3f{0, 0, 700};  // faster than sound
  Update();
  EXPECT_EQ(Buffer().Frequency, platform::SoundFrequencyMin);
  SoundSettings().Doppler = false;
  Update();
  EXPECT_EQ(Buffer().Frequency, 20000u);
}

// ---------------------------------------------------------------------------------------
// Curves, internals, factors

TEST_F(SoundUpdate, AVolumeCurveOnInternalOneFadesOverTheSecondsSinceTheStart) {
  // Internal 1 counts seconds since the sound started: with the curve running from 1 at 0 s to 0
  // at 2 s, one second gives 0.5 (-602), and two seconds give 0, which stops the sound.
  LoadPack("[sound]\ntone.wav\n1\n[volcurve]\n-1\n[pnt]\n0\n1\n[pnt]\n2\n0\n[conditionBool]\nDoor\n1\n");
  values_[1] = 1;
  Update();
  EXPECT_EQ(Buffer().Volume, 0);
  now_ += 1000;
  Update();
  EXPECT_EQ(Sound().Internals[1], 1.0f);
  EXPECT_EQ(Buffer().Volume, -602);
  now_ += 1000;
  Update();
  EXPECT_FALSE(Buffer().Playing);
  values_[1] = 0;
  Update();
  values_[1] = 1;
  Update();
  EXPECT_EQ(Sound().Internals[1], 0.0f) << "counts again from when the condition holds";
  EXPECT_TRUE(Buffer().Playing);
}

TEST_F(SoundUpdate, TheDirectionFactorFeedsCurvesOnInternalTwo) {
  SoundSettings().ListenerPosition = Vector3f{0, 0, 10};
  LoadPack(
      "[sound]\ntone.wav\n1\n[3d]\n0\n0\n0\n100\n[dir]\n0\n1\n0\n[volcurve]\n-2\n[pnt]\n-1\n0\n[pnt]"
      "\n1\n1\n");
  Update();
  EXPECT_FLOAT_EQ(Sound().Internals[2], 1.0f) << "the sound faces the listener";
  EXPECT_EQ(Buffer().Volume, 0);
  SoundSettings().ListenerPosition = Vector3f{0, 0, -10};
  Update();
  EXPECT_FLOAT_EQ(Sound().Internals[2], -1.0f);
  EXPECT_FALSE(Buffer().Playing);
}

TEST_F(SoundUpdate, EveryFactorMultipliesTheVolume) {
  TSoundSettings& host = SoundSettings();
  host.MasterVolume = 0.5f;
  host.EffectsVolume = 0.8f;
  host.InteriorSoundFactor = 0.25f;
  host.ListenerPosition = Vector3f{0, 0, -40};
  LoadPack(
      "[sound]\ntone.wav\n0.9\n[3d]\n0\n0\n0\n10\n[viewpoint]\n1\n"
      "[volcurve]\nSpeed\n[pnt]\n0\n0\n[pnt]\n10\n1\n[volcurve]\n9\n[pnt]\n0\n0\n[volcurve]\n-3\n[pnt]"
      "\n0\n0\n");
  values_[0] = 5;
  // The sound is limited to view 1 but the instance is in view 2, so the interior factor 0.25
  // applies; Speed 5 lies halfway along the curve, and 40 units at a reach of 10 give 0.25.
  Update(2);
  // 0.9 x 0.5 x 0.8 x 0.5 (curve) x 0.25 (distance) x 0.25 (cabin view)
  const double expected = 2000 * std::log10(0.9 * 0.5 * 0.8 * 0.5 * 0.25 * 0.25);
  // The product 0.01125 gives 2000 x log10 of it, about -3898.
  EXPECT_EQ(Buffer().Volume, std::lround(expected));
  const std::string warning = "Sound " + Path("tone.wav") + ": Volume Variable not valid!";
  EXPECT_THAT(LoggedWarnings(), ElementsAre(warning, warning)) << "curves on 9 and -3 are left out";
}

// ---------------------------------------------------------------------------------------
// Views

struct ViewCase {
  const char* Name;
  uint8_t SoundMask;
  uint8_t InstanceMask;
  float Interior;
  int32_t ViewMode;
  bool Heard;
  int32_t Volume;  // when heard
};

class ViewMasks : public SoundPackTest, public testing::WithParamInterface<ViewCase> {};

TEST_P(ViewMasks, DecideWhetherAndHowLoudASoundIsHeard) {
  const ViewCase& c = GetParam();
  SoundSettings().InteriorSoundFactor = c.Interior;
  SoundSettings().ViewMode = c.ViewMode;
  LoadPack("[sound]\ntone.wav\n1\n[viewpoint]\n" + std::to_string(c.SoundMask) + "\n");
  Update(c.InstanceMask);
  EXPECT_EQ(Buffer().Playing, c.Heard);
  if (c.Heard) {
    EXPECT_EQ(Buffer().Volume, c.Volume);
  } else {
    EXPECT_THAT(TakeCalls(), ElementsAre("#1 create 22050 1 16 2000", "#1 Stop"))
        << "stopped before any setting";
  }
}

// Mask bits follow the case names: 1 outside, 2 cabin, 4 passenger. An outside sound heard in the
// cabin takes the interior factor, 0.5 giving -602, and in view mode 2 an outside sound is not
// heard in the passenger view.
INSTANTIATE_TEST_SUITE_P(
    Table, ViewMasks,
    testing::Values(ViewCase{"AllViews", 0, 1, 0.5f, 0, true, 0}, ViewCase{"Outside", 1, 1, 0.5f, 0, true, 0},
                    ViewCase{"OutsideHeardInCabin", 1, 2, 0.5f, 0, true, -602},
                    ViewCase{"OutsideHeardInCabinMuffledAway", 1, 2, 0.01f, 0, false, 0},
                    ViewCase{"OutsideNotInPassengerView", 1, 4, 0.5f, 2, false, 0},
                    ViewCase{"CabinOnlyNotOutside", 2, 1, 0.5f, 0, false, 0},
                    ViewCase{"CabinAndOutsideNotInPassengerView", 3, 4, 0.5f, 0, false, 0},
                    ViewCase{"Cabin", 2, 2, 0.5f, 0, true, 0},
                    ViewCase{"PassengerInViewModeZero", 4, 4, 0.3f, 0, true, -602},
                    ViewCase{"PassengerInViewModeOne", 0, 4, 0.8f, 1, true, 0},
                    ViewCase{"PassengerInViewModeTwo", 4, 4, 0.3f, 2, true, 0},
                    ViewCase{"AllViewsInCabin", 0, 2, 0.5f, 0, true, 0},
                    ViewCase{"OutsideAndPassengerInCabin", 5, 2, 0.5f, 0, true, -602}),
    [](const testing::TestParamInfo<ViewCase>& info) { return info.param.Name; });

TEST_F(SoundUpdate, PausingStopsAndTheLoopStartsAgainAfterwards) {
  LoadPack("[sound]\ntone.wav\n1\n");
  Update();
  TakeCalls();
  Update(1, true);
  // A paused frame only stops the buffer, with no volume or pan calls.
  EXPECT_THAT(TakeCalls(), ElementsAre("#1 Stop"));
  EXPECT_FALSE(Sound().Playing);
  Update();
  EXPECT_TRUE(Buffer().Playing);
}

// ---------------------------------------------------------------------------------------
// Muting, loading and the loaded count

TEST_F(SoundUpdate, AMutedSoundReleasesItsBufferAndLoadsAgainWhenUnmuted) {
  LoadPack("[sound]\ntone.wav\n1\n");
  Update();
  Sound().Muted = 1;
  TakeCalls();
  Update();
  // A muted sound gives up its buffer, so the loaded count drops to 0 and stays there while the
  // sound is muted.
  EXPECT_THAT(TakeCalls(), ElementsAre("#1 Stop", "#1 release"));
  EXPECT_EQ(content_.LoadedSoundCount, 0);
  EXPECT_FALSE(Sound().Playing);
  Update();
  EXPECT_EQ(content_.LoadedSoundCount, 0);
  Sound().Muted = 0;
  Update();
  EXPECT_EQ(content_.LoadedSoundCount, 1);
  EXPECT_TRUE(Buffer().Playing);
}

TEST_F(SoundUpdate, AFileThatCannotBeLoadedMakesTheSoundInvalidWithTheWarning) {
  // The first file's format chunk has a format tag other than PCM, and the second file has an
  // empty data chunk.
  WriteFile("float.wav", platform::RiffWave(platform::WaveChunk("fmt ", std::string("\x03\x00\x01\x00", 4) +
                                                                            std::string(12, '\x01')) +
                                            platform::WaveChunk("data", "abcd")));
  WriteFile("empty.wav",
            platform::RiffWave(platform::WaveChunk("fmt ", platform::PcmFormatBody(kToneFormat)) +
                               platform::WaveChunk("data", "")));
  LoadPack("[sound]\nfloat.wav\n1\n[sound]\nempty.wav\n1\n[sound]\nmissing.wav\n1\n[sound]\ntone.wav\n1\n");
  Update();
  Update();
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(Sound(i).Invalid);
    EXPECT_EQ(Sound(i).Buffer, nullptr);
  }
  EXPECT_FALSE(Sound(3).Invalid);
  EXPECT_EQ(content_.LoadedSoundCount, 1);
  EXPECT_THAT(LoggedWarnings(),
              ElementsAre("Sound " + Path("float.wav") + " could not be loaded!",
                          "Sound " + Path("float.wav") + ": Format tag 3 is not PCM",
                          "Sound " + Path("empty.wav") + " could not be loaded!",
                          "Sound " + Path("empty.wav") + ": The \"data\" chunk holds no whole sample",
                          "Sound " + Path("missing.wav") + " could not be loaded!",
                          "Sound " + Path("missing.wav") + ": the file cannot be read"))
      << "each warned once: invalid sounds are skipped";
}

TEST_F(SoundUpdate, WithoutASoundDeviceEverySoundIsInvalidAndNothingPlays) {
  // A null device: buffers can never be created.
  pack_ = std::make_unique<TSoundPack>(content_, nullptr, slots_, world_);
  pack_->LoadSoundPackText("[sound]\ntone.wav\n1\n[loopsound]\ntone.wav\n1\nRpm\n1\n1\n[trigger]\nx\n",
                           Path("sounds.cfg"), names_);
  Update();
  pack_->TriggerSounds("x", nullptr, 1);
  Update();
  EXPECT_TRUE(Sound(0).Invalid);
  EXPECT_TRUE(Sound(1).Invalid);
  EXPECT_EQ(content_.LoadedSoundCount, 0);
  // The second sound is trigger-driven, so its first load attempt comes from the trigger.
  EXPECT_EQ(LoggedWarnings().size(), 4u);
}

TEST_F(SoundUpdate, ReleasingASoundThatNeverLoadedLeavesTheCountAlone) {
  LoadPack("[sound]\ntone.wav\n1\n[sound]\nmissing.wav\n1\n");
  Update();
  EXPECT_EQ(content_.LoadedSoundCount, 1);
  // Sound 1 never loaded, so releasing it and naming a new file leave the count at 1; the new name
  // also makes it valid again without loading it.
  Sound(1).ReleaseBuffer();
  Sound(1).SetFile(Path("tone.wav"));
  EXPECT_EQ(content_.LoadedSoundCount, 1);
  Sound(0).ReleaseBuffer();
  // A second release of the same sound does not lower the count again.
  Sound(0).ReleaseBuffer();
  EXPECT_EQ(content_.LoadedSoundCount, 0);
  // With creation failing, the next frame's load fails and marks the sound invalid.
  device_.FailCreation = true;
  Update();
  EXPECT_EQ(content_.LoadedSoundCount, 0);
  EXPECT_TRUE(Sound(0).Invalid);
}

}  // namespace
}  // namespace zarv::engine
