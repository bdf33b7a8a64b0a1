/*
 * Checks trigger-driven sounds: exact trigger names, one play from the start followed by release
 * of the finished buffer, and reloading every bound sound from a file name given with the trigger.
 * It also covers invalid files, timing from the trigger, view and volume checks, the script block
 * route through SoundTriggerToPack, and per-context buffer counts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/objects/script/script_blocks.h"
#include "sound_test_support.h"

namespace zarv::engine {
namespace {

using testing::ElementsAre;
using SoundTriggers = SoundPackTest;

TEST_F(SoundTriggers, ATriggerPlaysItsSoundOnceFromTheStartAndTheFinishedBufferIsReleased) {
  LoadPack("[sound]\ntone.wav\n0.5\n[trigger]\nbell\n");
  Update();
  EXPECT_TRUE(TakeCalls().empty()) << "trigger-driven sounds wait for their trigger";
  pack_->TriggerSounds("Bell", nullptr, 1);
  EXPECT_TRUE(TakeCalls().empty()) << "trigger names compare exactly";

  pack_->TriggerSounds("bell", nullptr, 1);
  // Volume 0.5 gives 2000 x log10(0.5), about -602, and a triggered sound starts at position 0
  // rather than at a random frame.
  EXPECT_THAT(TakeCalls(), ElementsAre("#1 create 22050 1 16 2000", "#1 SetVolume -602", "#1 SetPan 0",
                                       "#1 SetCurrentPosition 0", "#1 Play once"))
      << "played once although the sound loops by default";
  EXPECT_EQ(content_.LoadedSoundCount, 1);
  Update();
  EXPECT_THAT(TakeCalls(), ElementsAre("#1 SetVolume -602", "#1 SetPan 0")) << "still playing: kept";
  Buffer().FinishPlaying();
  Update();
  // The update after the buffer finishes stops and releases it, so the loaded count falls back to
  // 0.
  EXPECT_THAT(TakeCalls(), ElementsAre("#1 SetVolume -602", "#1 SetPan 0", "#1 Stop", "#1 release"));
  EXPECT_FALSE(Sound().Playing);
  EXPECT_EQ(content_.LoadedSoundCount, 0);
  Update();
  EXPECT_TRUE(TakeCalls().empty());

  pack_->TriggerSounds("bell", nullptr, 1);
  EXPECT_EQ(content_.LoadedSoundCount, 1) << "loaded again for the next trigger";
  EXPECT_TRUE(Buffer().Playing);
}

TEST_F(SoundTriggers, ATriggerWithAFileNameReloadsEverySoundBoundToIt) {
  const platform::WaveFormat format8{1, 11025, 8};
  // The '/' and '?' of the file name passed below become '%', so this is the file the trigger
  // finds.
  WriteFile("door%open%.wav", platform::PcmWaveFile(format8, platform::SineSamples(format8, 300, 440)));
  LoadPack(
      "[sound]\ntone.wav\n1\n[trigger]\ndoor\n"
      "[sound]\ntone.wav\n1\n[trigger]\nhorn\n[trigger]\ndoor\n"
      "[sound]\ntone.wav\n1\n[trigger]\nhorn\n");
  pack_->TriggerSounds("door", nullptr, 1);
  EXPECT_EQ(content_.LoadedSoundCount, 2);
  TakeCalls();

  const std::string fileName = "door/open?.wav";
  pack_->TriggerSounds("door", &fileName, 1);
  // Sound by sound in pack order, the old buffer is stopped and released before the new one is
  // created and played; the third sound, bound only to horn, is untouched. 8-bit mono data takes
  // 300 bytes for 300 frames.
  EXPECT_THAT(TakeCalls(), ElementsAre("#1 Stop", "#1 release", "#3 create 11025 1 8 300", "#3 SetVolume 0",
                                       "#3 SetPan 0", "#3 SetCurrentPosition 0", "#3 Play once", "#2 Stop",
                                       "#2 release", "#4 create 11025 1 8 300", "#4 SetVolume 0",
                                       "#4 SetPan 0", "#4 SetCurrentPosition 0", "#4 Play once"));
  EXPECT_EQ(Sound(0).FileName, Path("door%open%.wav"));
  EXPECT_EQ(Sound(1).FileName, Path("door%open%.wav"));
  EXPECT_EQ(Sound(2).FileName, Path("tone.wav"));
  EXPECT_EQ(Sound(0).DataSize, 300u);
  EXPECT_EQ(content_.LoadedSoundCount, 2);
}

TEST_F(SoundTriggers, AnUnloadableFileFromATriggerSilencesTheSoundUntilTheNextGoodOne) {
  LoadPack("[sound]\ntone.wav\n1\n[trigger]\ngo\n");
  const std::string missing = "missing.wav";
  pack_->TriggerSounds("go", &missing, 1);
  // The missing file leaves the sound invalid with no buffer, and later plain triggers play
  // nothing until a loadable file is given.
  EXPECT_TRUE(Sound().Invalid);
  EXPECT_EQ(content_.LoadedSoundCount, 0);
  pack_->TriggerSounds("go", nullptr, 1);
  EXPECT_EQ(content_.LoadedSoundCount, 0);
  const std::string good = "tone.wav";
  pack_->TriggerSounds("go", &good, 1);
  EXPECT_FALSE(Sound().Invalid);
  EXPECT_TRUE(Buffer().Playing);
}

TEST_F(SoundTriggers, SecondsSinceTheStartCountFromTheTrigger) {
  LoadPack("[sound]\ntone.wav\n1\n[trigger]\ngo\n[volcurve]\n-1\n[pnt]\n0\n1\n[pnt]\n2\n0\n");
  now_ = 100000;
  pack_->TriggerSounds("go", nullptr, 1);
  // At the trigger tick the curve on internal 1 gives 1, so 0; one second later it gives 0.5, that
  // is -602.
  EXPECT_EQ(Buffer().Volume, 0);
  now_ += 1000;
  Update();
  EXPECT_EQ(Buffer().Volume, -602);
}

TEST_F(SoundTriggers, ATriggerOutOfViewOrOfASilentSoundPlaysNothing) {
  // The first sound is limited to view 2 but triggered in view 1; the second has volume 0.
  LoadPack("[sound]\ntone.wav\n1\n[trigger]\ngo\n[viewpoint]\n2\n[sound]\ntone.wav\n0\n[trigger]\nquiet\n");
  pack_->TriggerSounds("go", nullptr, 1);
  EXPECT_FALSE(Buffer().Playing);
  EXPECT_FALSE(Sound().Playing);
  pack_->TriggerSounds("quiet", nullptr, 1);
  EXPECT_FALSE(Sound(1).Playing);
}

TEST_F(SoundTriggers, ScriptSoundTriggersReachThePack) {
  const platform::WaveFormat format8{1, 11025, 8};
  WriteFile("horn2.wav", platform::PcmWaveFile(format8, platform::SineSamples(format8, 100, 440)));
  LoadPack("[sound]\ntone.wav\n1\n[trigger]\nhorn\n");
  TSoundTriggerTarget target{pack_.get(), 1};
  TScriptEnvironment environment;
  TXPC_RunContext context{environment};
  context.SoundTrigger = SoundTriggerToPack;
  context.SoundTriggerData = &target;
  TXPC_calcblock_soundtrigger plain;
  plain.SoundName = "horn";
  plain.Execute(context);
  EXPECT_TRUE(Buffer().Playing);
  EXPECT_EQ(Buffer().Format.BitsPerSample, 16);

  TXPC_calcblock_soundtrigger withFile;
  withFile.SoundName = "horn";
  // With WithFileName set, the block takes its file name from the pushed string, so horn2.wav
  // replaces the 16-bit tone.
  withFile.WithFileName = 1;
  context.Strings.Push("horn2.wav");
  withFile.Execute(context);
  EXPECT_EQ(Buffer().Format.BitsPerSample, 8);

  TSoundTriggerTarget nowhere;
  context.SoundTriggerData = &nowhere;
  plain.Execute(context);  // no pack: nothing happens
}

// Packs of two contexts in one process: each context counts only its own packs' buffers.
TEST_F(SoundTriggers, EachContextCountsTheBuffersOfItsOwnPacks) {
  LoadPack("[sound]\ntone.wav\n0.5\n[trigger]\nbell\n");
  TContentContext other;
  {
    // otherPack counts its buffer in other and releases it at the end of this scope.
    TSoundPack otherPack(other, &device_, slots_, world_);
    otherPack.LoadSoundPackText("[sound]\ntone.wav\n0.5\n[trigger]\nbell\n", Path("other.cfg"), names_);
    otherPack.TriggerSounds("bell", nullptr, 1);
    EXPECT_EQ(other.LoadedSoundCount, 1);
    EXPECT_EQ(content_.LoadedSoundCount, 0);
    pack_->TriggerSounds("bell", nullptr, 1);
    EXPECT_EQ(other.LoadedSoundCount, 1);
    EXPECT_EQ(content_.LoadedSoundCount, 1);
  }
  EXPECT_EQ(other.LoadedSoundCount, 0) << "released with its pack";
  EXPECT_EQ(content_.LoadedSoundCount, 1);
}

}  // namespace
}  // namespace zarv::engine
