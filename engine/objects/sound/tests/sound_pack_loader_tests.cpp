/*
 * Checks how a sound configuration text becomes a pack. Keywords fill the last sound or curve, and
 * value lines are converted or raise EConvertError. No buffer is loaded, MaxDistance comes from
 * the audible 3D reaches, the important-only setting drops sounds, and a real file is found in any
 * letter case. Each test loads through the fixture, which parses the text as if it came from
 * sounds.cfg in the test's own folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/foundation/numbers.h"
#include "sound_test_support.h"

namespace zarv::engine {
namespace {

using SoundPackLoader = SoundPackTest;

TEST_F(SoundPackLoader, ReadsEveryKeywordIntoTheLastSound) {
  // Each keyword applies to the sound opened most recently, so everything from [loopsound] up to
  // [sound] describes the first sound; the stray line is skipped without error.
  LoadPack(
      "[loopsound]\n"
      "engine.wav\n"
      "11025\n"
      "rpm\n"
      "1000.5\n"
      "0.8\n"
      "[3d]\n1\n2\n3\n15\n"
      "[dir]\n0\n4\n3\n"
      "[noloop]\n"
      "[important]\n"
      "[viewpoint]\n"
      "261\n"
      "[volcurve]\nSPEED\n[pnt]\n0\n1\n[pnt]\n10\n0.5\n"
      "[volcurve]\n-1\n[pnt]\n0\n1\n"
      "[conditionSingle]\nDoor\n0.5\n3\n"
      "[conditionInt]\n3\n2\n1\n"
      "[conditionBool]\nLight\n1\n"
      "[conditionBool]\nLight\n2\n"
      "[trigger]\nstart\n[trigger]\nStart\n"
      "a line that is no keyword\n"
      "[sound]\n"
      "door.wav\n"
      "0.25\n");
  ASSERT_EQ(pack_->Sounds.size(), 2u);
  const TSound& engine = Sound(0);
  EXPECT_EQ(engine.FileName, Path("engine.wav"));
  EXPECT_FALSE(engine.Invalid);
  EXPECT_EQ(engine.FreqBase, 11025);
  // Rpm is the third name in the fixture's list, matched without regard to case, so its index is
  // 2.
  EXPECT_EQ(engine.FreqVar, 2);
  EXPECT_FLOAT_EQ(engine.FreqDivisor, 1000.5f);
  EXPECT_FLOAT_EQ(engine.Volume, 0.8f);
  EXPECT_TRUE(engine.FreqControlled);
  EXPECT_TRUE(engine.Is3D);
  EXPECT_EQ(engine.Position.x, 1.0f);
  EXPECT_EQ(engine.Position.y, 3.0f) << "file z is height";
  EXPECT_EQ(engine.Position.z, 2.0f);
  EXPECT_EQ(engine.RefDistance, 15.0f);
  EXPECT_TRUE(engine.Directional);
  // The file direction (0, 4, 3) is normalised to (0, 0.8, 0.6), and its last two components are
  // swapped as with the position.
  EXPECT_FLOAT_EQ(engine.Direction.y, 0.6f);
  EXPECT_FLOAT_EQ(engine.Direction.z, 0.8f);
  EXPECT_FALSE(engine.Loop);
  EXPECT_TRUE(engine.Important);
  // 261 is 256 + 5, so the stored mask is 5.
  EXPECT_EQ(engine.ViewMask, 5) << "the low 8 bits";
  // SPEED resolves to index 0 in any letter case, and -1 stays as the marker for internal variable
  // 1.
  EXPECT_EQ(engine.CurveVars, (std::vector<int32_t>{0, -1}));
  ASSERT_EQ(engine.Curves.size(), 2u);
  EXPECT_EQ(engine.Curves[0].Points.size(), 2u);
  EXPECT_EQ(engine.Curves[0].Points[1].y, 0.5f);
  EXPECT_EQ(engine.Curves[1].Points.size(), 1u);
  ASSERT_EQ(engine.Conditions.FloatConditions.size(), 1u);
  EXPECT_EQ(engine.Conditions.FloatConditions[0].Index, 1);
  EXPECT_EQ(engine.Conditions.FloatConditions[0].Constant, 0.5f);
  EXPECT_EQ(engine.Conditions.FloatConditions[0].Operator, 3);
  EXPECT_EQ(engine.Conditions.FloatConditions[0].Vars, &slots_);
  ASSERT_EQ(engine.Conditions.IntConditions.size(), 1u);
  EXPECT_EQ(engine.Conditions.IntConditions[0].Index, 3);
  EXPECT_EQ(engine.Conditions.IntConditions[0].Constant, 2);
  ASSERT_EQ(engine.Conditions.Flags.size(), 2u);
  EXPECT_TRUE(engine.Conditions.Flags[0].MustBeSet);
  EXPECT_FALSE(engine.Conditions.Flags[1].MustBeSet) << "only the integer 1 means true";
  // Both spellings are kept, since trigger names are not folded to one case.
  EXPECT_EQ(engine.Triggers, (std::vector<std::string>{"start", "Start"}));
  EXPECT_TRUE(engine.TriggerDriven);

  const TSound& door = Sound(1);
  EXPECT_EQ(door.FileName, Path("door.wav"));
  EXPECT_EQ(door.Volume, 0.25f);
  EXPECT_TRUE(door.Loop);
  EXPECT_FALSE(door.FreqControlled);
  EXPECT_FALSE(door.Is3D);
  EXPECT_FALSE(door.TriggerDriven);
  EXPECT_FALSE(door.Important);
  EXPECT_EQ(door.ViewMask, 0);
  EXPECT_EQ(pack_->Folder, Path(""));
  EXPECT_EQ(content_.LoadedSoundCount, 0) << "nothing is loaded before it is needed";
  EXPECT_TRUE(device_.Calls.empty());
}

TEST_F(SoundPackLoader, KeywordsWithoutASoundOrCurveAreIgnoredWithTheirValueLines) {
  // [3d] before any sound swallows the next four lines, [sound] included, so only tone.wav opens a
  // sound; [trigger] without a sound eats [noloop] as its name, and [pnt] without a curve eats
  // [important] and 2.
  LoadPack(
      "[3d]\n[sound]\n1\n2\n5\n"
      "[trigger]\n[noloop]\n"
      "[sound]\ntone.wav\n1\n"
      "[pnt]\n[important]\n2\n"
      "[volcurve]\n0\n[pnt]\n1\n2\n");
  ASSERT_EQ(pack_->Sounds.size(), 1u);
  EXPECT_FALSE(Sound().Is3D);
  EXPECT_TRUE(Sound().Loop);
  EXPECT_FALSE(Sound().Important) << "the value line of the ignored [pnt]";
  ASSERT_EQ(Sound().Curves.size(), 1u);
  EXPECT_EQ(Sound().Curves[0].Points.size(), 1u);
}

TEST_F(SoundPackLoader, AValueThatIsNoNumberRaisesAConversionError) {
  pack_ = std::make_unique<TSoundPack>(content_, &device_, slots_, world_);
  // Each text fails at a different conversion: a volume that is no number, a curve variable that
  // matches no name, and a [3d] whose value lines run past the end.
  EXPECT_THROW(pack_->LoadSoundPackText("[sound]\ntone.wav\nloud\n", Path("s.cfg"), names_), EConvertError);
  EXPECT_THROW(
      pack_->LoadSoundPackText("[sound]\ntone.wav\n1\n[volcurve]\nNoSuchVar\n", Path("s.cfg"), names_),
      EConvertError);
  EXPECT_THROW(pack_->LoadSoundPackText("[sound]\ntone.wav\n1\n[3d]\n1\n", Path("s.cfg"), names_),
               EConvertError)
      << "the file ends inside the keyword";
}

TEST_F(SoundPackLoader, ASoundWithoutAFileNameIsInvalidAndOthersAreNot) {
  // The first [sound] has an empty file-name line.
  LoadPack("[sound]\n\n1\n[sound]\ntone.wav\n1\n");
  EXPECT_TRUE(Sound(0).Invalid);
  EXPECT_FALSE(Sound(1).Invalid);
  TSound fresh(*pack_);
  EXPECT_TRUE(fresh.Invalid) << "no file yet";
  fresh.SetFile(Path("tone.wav"));
  EXPECT_FALSE(fresh.Invalid);
}

struct MaxDistanceCase {
  const char* Name;
  const char* Sounds;
  float Expected;
};

class MaxDistance : public SoundPackTest, public testing::WithParamInterface<MaxDistanceCase> {};

TEST_P(MaxDistance, IsTheLargestReachHeardOutside) {
  LoadPack(GetParam().Sounds);
  EXPECT_EQ(pack_->MaxDistance, GetParam().Expected);
}

// MaxDistance starts at 10 and takes the largest reach among 3D sounds whose view mask is 0 or, as
// in these cases, 1 or 4; a cabin-only mask 2 is left out, and a reach of 0 leaves the 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaxDistance,
    testing::Values(MaxDistanceCase{"NoSounds", "", 10.0f},
                    MaxDistanceCase{"No3DSound", "[sound]\na.wav\n1\n", 10.0f},
                    MaxDistanceCase{
                        "AllViews",
                        "[sound]\na.wav\n1\n[3d]\n0\n0\n0\n25\n[sound]\nb.wav\n1\n[3d]\n0\n0\n0\n40\n",
                        40.0f},
                    MaxDistanceCase{"OutsideAndPassengerViews",
                                    "[sound]\na.wav\n1\n[3d]\n0\n0\n0\n25\n[viewpoint]\n1\n"
                                    "[sound]\nb.wav\n1\n[3d]\n0\n0\n0\n30\n[viewpoint]\n4\n",
                                    30.0f},
                    MaxDistanceCase{"CabinOnlyIsLeftOut",
                                    "[sound]\na.wav\n1\n[3d]\n0\n0\n0\n25\n[viewpoint]\n2\n", 10.0f},
                    MaxDistanceCase{"ZeroReach", "[sound]\na.wav\n1\n[3d]\n0\n0\n0\n0\n", 10.0f}),
    [](const testing::TestParamInfo<MaxDistanceCase>& info) { return info.param.Name; });

TEST_F(SoundPackLoader, ImportantSoundsOnlyKeepsTheImportantOnesAfterMaxDistance) {
  // The setting applies when the pack loads, so it is set before LoadPack.
  SoundSettings().ImportantSoundsOnly = true;
  LoadPack(
      "[sound]\na.wav\n1\n[3d]\n0\n0\n0\n50\n"
      "[sound]\nb.wav\n1\n[important]\n"
      "[sound]\nc.wav\n1\n");
  ASSERT_EQ(pack_->Sounds.size(), 1u);
  EXPECT_EQ(Sound().FileName, Path("b.wav"));
  // The reach of a.wav still counts, since MaxDistance is computed before the unimportant sounds
  // are dropped.
  EXPECT_EQ(pack_->MaxDistance, 50.0f);
}

TEST_F(SoundPackLoader, LoadsFromAFileAndReportsAMissingOneWithoutAMessage) {
  // Written with CRLF line ends, which the reader accepts.
  WriteFile("pack.cfg", "[sound]\r\ntone.wav\r\n0.5\r\n");
  pack_ = std::make_unique<TSoundPack>(content_, &device_, slots_, world_);
  EXPECT_FALSE(pack_->LoadSoundPack(Path("missing.cfg"), names_));
  EXPECT_FALSE(pack_->LoadSoundPack(Path(""), names_)) << "a folder is no file";
  EXPECT_TRUE(LoggedWarnings().empty());
  ASSERT_TRUE(pack_->LoadSoundPack(Path("PACK.CFG"), names_)) << "names resolve in any letter case";
  ASSERT_EQ(pack_->Sounds.size(), 1u);
  EXPECT_EQ(Sound().FileName, Path("tone.wav"));
  EXPECT_EQ(Sound().Volume, 0.5f);
  // The sound plays on the first frame, as a looping sound without conditions.
  Update();
  EXPECT_TRUE(Sound().Playing);
}

}  // namespace
}  // namespace zarv::engine
