/*
 * Checks the logic of the traffic-light tab. RefreshLights turns a group and the current light,
 * phase and mark positions into the values and enabled states of the tab's controls. The Make…Edit
 * functions turn typed or ticked values into undoable commands. Each edit works on a TLightTarget
 * referring to the fixture's group, paths and positions, and RunAndCheckUndo runs its command
 * through a TUndoStack and checks that undo and redo restore both states. The tests cover control
 * enabling, number formats, partial stores after a format error, insertion and deletion with
 * renumbering of the lights that paths and marks name, and extreme numbers.
 */
#include "tools/objedit/core/traffic_light_edits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zarv::tools::objedit {
using namespace zarv::engine;

namespace {

// The approach distance defaults to 10 unless a test gives another value.
TAmpel Light(const std::string& name, std::vector<TAmpelPhase> phases, float approach = 10.0f) {
  TAmpel light;
  light.Name = name;
  light.Phases = std::move(phases);
  light.ApproachDistance = approach;
  return light;
}

// A jump time of -1 makes a stop mark, one with no jump.
TAmpelMark Mark(int light, float time, float jumpTime = -1, bool onlyIfNoApproach = false) {
  return TAmpelMark{light, time, jumpTime, onlyIfNoApproach};
}

TObjectPathInfo PathWithLight(int light) {
  TObjectPathInfo path;
  path.TrafficLight = light;
  return path;
}

// A system of two lights (the first with two phases), two marks and three paths naming
// lights 0, 1 and none.
class TrafficLightEdits : public ::testing::Test {
 protected:
  // Light 0 "north" has phases of 5 s (state 0) and 10 s (state 6) and approach distance 25; light
  // 1 "east" has one 20 s phase in state 9. Mark 0 is a stop at 10 s on light 0, and mark 1 jumps
  // from 20 s to 40 s on light 1 with the only-if-no-approach box ticked. The paths name lights 0,
  // 1 and -1 (none).
  void SetUp() override {
    group_.CompletePeriod = 60;
    group_.Lights = {Light("north", {{5, 0}, {10, 6}}, 25), Light("east", {{20, 9}})};
    group_.Marks = {Mark(0, 10), Mark(1, 20, 40, true)};
    paths_ = {PathWithLight(0), PathWithLight(1), PathWithLight(-1)};
  }

  // Made fresh for each edit; a command made from it changes group_, paths_ and positions_ when
  // the stack runs it.
  TLightTarget Target() { return TLightTarget{group_, paths_, positions_}; }

  // Runs an edit that must yield a command, then checks undo and redo bring back both states.
  void RunAndCheckUndo(TLightEdit edit) {
    // ASSERT_* inside a helper returns only from the helper, so a failure here lets the calling
    // test run on with the state reached so far.
    ASSERT_TRUE(edit.Command);
    const TAmpelGroup before = group_;
    const auto pathsBefore = paths_;
    const TLightPositions positionsBefore = positions_;
    ASSERT_TRUE(stack_.Execute(std::move(edit.Command)).Done);
    const TAmpelGroup after = group_;
    const TLightPositions positionsAfter = positions_;
    // Undo must restore the group, the light each path names and all three positions. After redo,
    // only the group and the light position are compared.
    ASSERT_TRUE(stack_.Undo().Done);
    EXPECT_EQ(Describe(group_), Describe(before));
    EXPECT_EQ(Lights(paths_), Lights(pathsBefore));
    EXPECT_EQ(positions_.Light, positionsBefore.Light);
    EXPECT_EQ(positions_.Phase, positionsBefore.Phase);
    EXPECT_EQ(positions_.Mark, positionsBefore.Mark);
    ASSERT_TRUE(stack_.Redo().Done);
    EXPECT_EQ(Describe(group_), Describe(after));
    EXPECT_EQ(positions_.Light, positionsAfter.Light);
  }

  static std::vector<int> Lights(const std::vector<TObjectPathInfo>& paths) {
    std::vector<int> lights;
    for (const TObjectPathInfo& path : paths) lights.push_back(path.TrafficLight);
    return lights;
  }

  // The whole system as one text, for comparisons.
  static std::string Describe(const TAmpelGroup& group) {
    // std::to_string prints six decimals, so numbers that differ only beyond that print alike and
    // compare equal here.
    std::string text = std::to_string(group.CompletePeriod) + ";";
    for (const TAmpel& light : group.Lights) {
      text += light.Name + "(" + std::to_string(light.ApproachDistance) + ")";
      for (const TAmpelPhase& phase : light.Phases)
        text += "[" + std::to_string(phase.Duration) + "," + std::to_string(phase.State) + "]";
      text += ";";
    }
    for (const TAmpelMark& mark : group.Marks) {
      text += "<" + std::to_string(mark.Light) + "," + std::to_string(mark.Time) + "," +
              std::to_string(mark.JumpTime) + "," + (mark.OnlyIfNoApproach ? "1" : "0") + ">";
    }
    return text;
  }

  TAmpelGroup group_;
  std::vector<TObjectPathInfo> paths_;
  TLightPositions positions_;
  TUndoStack stack_;
};

// Positions are {light, phase, mark}: light 0, its phase 1, and mark 1. Period and duration show
// three decimals, mark times one. Each up-down maximum is the size of its list minus one: 2
// lights, 2 phases of north, 2 marks. RadioGroup1 holds the phase's state, and CheckBox2 is ticked
// because mark 1 has a jump time, which Edit7 shows.
TEST_F(TrafficLightEdits, RefreshShowsTheCurrentElements) {
  positions_ = {0, 1, 1};
  const TLightControls controls = RefreshLights(group_, positions_);
  EXPECT_EQ(controls.Edit1, "60.000");
  EXPECT_EQ(controls.UpDown1Max, 1);
  EXPECT_EQ(controls.Edit4, "north");
  EXPECT_EQ(controls.UpDown2Max, 1);
  EXPECT_EQ(controls.RadioGroup1, 6);
  EXPECT_EQ(controls.Edit5, "10.000");
  EXPECT_EQ(controls.UpDown3Max, 1);
  EXPECT_EQ(controls.Edit6, "1");
  EXPECT_EQ(controls.Edit9, "20.0");
  EXPECT_TRUE(controls.CheckBox1);
  EXPECT_TRUE(controls.CheckBox2);
  EXPECT_TRUE(controls.Edit7Enabled);
  EXPECT_EQ(controls.Edit7, "40.0");
  EXPECT_TRUE(controls.LightControlsEnabled);
  EXPECT_TRUE(controls.PhaseControlsEnabled);
  EXPECT_TRUE(controls.MarkControlsEnabled);
  EXPECT_EQ(controls.Current.Light, 0);
  EXPECT_EQ(controls.Current.Phase, 1);
  EXPECT_EQ(controls.Current.Mark, 1);
}

struct EnablingCase {
  const char* Name;
  TAmpelGroup Group;
  bool Lights;
  bool Phases;
  bool Marks;
};

// Test names and failure messages show the case by its name.
void PrintTo(const EnablingCase& c, std::ostream* os) {
  *os << c.Name;
}

class EnablingRules : public ::testing::TestWithParam<EnablingCase> {};

// Every case starts from positions {3, 3, 3}, past the end of every list here. RefreshLights pulls
// each position back into range, or to -1 when its list is empty. New-phase is enabled whenever a
// light exists, even one without phases, and the mark controls depend on marks alone, as the
// OnlyMarks case shows.
TEST_P(EnablingRules, ControlsAreEnabledOnlyWithTheirElements) {
  const EnablingCase& c = GetParam();
  TLightPositions positions{3, 3, 3};
  const TLightControls controls = RefreshLights(c.Group, positions);
  EXPECT_EQ(controls.LightControlsEnabled, c.Lights);
  EXPECT_EQ(controls.PhaseNewEnabled, c.Lights);
  EXPECT_EQ(controls.PhaseControlsEnabled, c.Phases);
  EXPECT_EQ(controls.MarkControlsEnabled, c.Marks);
  EXPECT_EQ(controls.Current.Light >= 0, c.Lights);
  EXPECT_EQ(controls.Current.Phase >= 0, c.Phases);
  EXPECT_EQ(controls.Current.Mark >= 0, c.Marks);
  if (!c.Marks) {
    EXPECT_EQ(controls.Edit9, "0");
    EXPECT_EQ(controls.Edit6, "-1");
    EXPECT_EQ(controls.Edit7, "");
    EXPECT_FALSE(controls.Edit7Enabled);
    EXPECT_FALSE(controls.CheckBox1);
    EXPECT_FALSE(controls.CheckBox2);
  }
  if (!c.Phases) {
    EXPECT_EQ(controls.RadioGroup1, -1);
  }
  // Positions end within the lists (the up-downs' ranges).
  if (c.Lights) {
    EXPECT_LT(positions.Light, static_cast<int>(c.Group.Lights.size()));
  }
}

TAmpelGroup GroupOf(std::vector<TAmpel> lights, std::vector<TAmpelMark> marks) {
  TAmpelGroup group;
  group.CompletePeriod = 30;
  group.Lights = std::move(lights);
  group.Marks = std::move(marks);
  return group;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnablingRules,
    ::testing::Values(EnablingCase{"Empty", GroupOf({}, {}), false, false, false},
                      EnablingCase{"OnlyMarks", GroupOf({}, {Mark(0, 1)}), false, false, true},
                      EnablingCase{"LightWithoutPhases", GroupOf({Light("a", {})}, {}), true, false, false},
                      EnablingCase{"Everything", GroupOf({Light("a", {{1, 0}})}, {Mark(0, 1, 3)}), true, true,
                                   true}),
    [](const auto& info) { return std::string(info.param.Name); });

// Mark 0 has jump time -1, so its jump box is unticked and the jump-time field is empty and
// disabled rather than showing -1.
TEST_F(TrafficLightEdits, AStopMarkShowsNoJumpTime) {
  positions_.Mark = 0;
  const TLightControls controls = RefreshLights(group_, positions_);
  EXPECT_FALSE(controls.CheckBox2);
  EXPECT_FALSE(controls.Edit7Enabled);
  EXPECT_EQ(controls.Edit7, "");
}

// With positions {0, 1, 0}, the three fields go to the period, to light 0's name and to the
// duration of its phase 1.
TEST_F(TrafficLightEdits, FieldsStorePeriodNameAndDuration) {
  positions_ = {0, 1, 0};
  RunAndCheckUndo(MakeLightFieldsEdit(Target(), "75.5", "west", "12.25"));
  EXPECT_FLOAT_EQ(group_.CompletePeriod, 75.5f);
  EXPECT_EQ(group_.Lights[0].Name, "west");
  EXPECT_FLOAT_EQ(group_.Lights[0].Phases[1].Duration, 12.25f);
}

struct PartialCase {
  const char* Name;
  const char* Edit1;
  const char* Edit5;
  float Period;
  const char* LightName;
  float Duration;
  bool Command;
};

// Test names and failure messages show the case by its name.
void PrintTo(const PartialCase& c, std::ostream* os) {
  *os << c.Name;
}

class PartialStore : public TrafficLightEdits, public ::testing::WithParamInterface<PartialCase> {};

// Fields are stored in the order period, name, duration, and the first one that fails to parse
// stops the rest. A bad period leaves no command at all. A bad duration still yields a command for
// the fields before it, alongside the error. "7,5" fails too, so a comma is not read as a decimal
// point.
TEST_P(PartialStore, ABadNumberStopsTheStoreWithFormatError) {
  const PartialCase& c = GetParam();
  positions_ = {0, 0, 0};
  TLightEdit edit = MakeLightFieldsEdit(Target(), c.Edit1, "renamed", c.Edit5);
  EXPECT_EQ(edit.Error, "Format error!");
  EXPECT_EQ(static_cast<bool>(edit.Command), c.Command);
  if (edit.Command) {
    ASSERT_TRUE(stack_.Execute(std::move(edit.Command)).Done);
  }
  EXPECT_FLOAT_EQ(group_.CompletePeriod, c.Period);
  EXPECT_EQ(group_.Lights[0].Name, c.LightName);
  EXPECT_FLOAT_EQ(group_.Lights[0].Phases[0].Duration, c.Duration);
}

// In BadDuration, period 90 and the new name get through. In CommaDuration, "60.000" matches the
// stored 60, so only the name changes.
INSTANTIATE_TEST_SUITE_P(Cases, PartialStore,
                         ::testing::Values(PartialCase{"BadPeriod", "6o", "7", 60, "north", 5, false},
                                           PartialCase{"BadDuration", "90", "x", 90, "renamed", 5, true},
                                           PartialCase{"CommaDuration", "60.000", "7,5", 60, "renamed", 5,
                                                       true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// 60.00049 shows as "60.000", and parsing that text would give 60. A field whose text still equals
// the shown value therefore keeps the exact stored number, while the rename alone makes the
// command.
TEST_F(TrafficLightEdits, AFieldStillShowingItsValueKeepsTheExactValue) {
  group_.CompletePeriod = 60.00049f;
  positions_ = {0, 0, 0};
  RunAndCheckUndo(MakeLightFieldsEdit(Target(), "60.000", "renamed", "5.000"));
  EXPECT_EQ(group_.CompletePeriod, 60.00049f);
  EXPECT_EQ(group_.Lights[0].Name, "renamed");
  // Nothing changed: no command, so no empty entry in the history.
  EXPECT_FALSE(MakeLightFieldsEdit(Target(), "60.000", "renamed", "5.000").Command);
}

// Mark times are rounded to one decimal when stored: 12.34 becomes 12.3 and 3.06 becomes 3.1. Mark
// 1's light changes from 1 to 0.
TEST_F(TrafficLightEdits, MarkFieldsStoreLightTimeAndJumpTimeToOneDecimal) {
  positions_.Mark = 1;
  RunAndCheckUndo(MakeMarkFieldsEdit(Target(), "0", "12.34", true, "3.06"));
  EXPECT_EQ(group_.Marks[1].Light, 0);
  EXPECT_FLOAT_EQ(group_.Marks[1].Time, 12.3f);
  EXPECT_FLOAT_EQ(group_.Marks[1].JumpTime, 3.1f);
  EXPECT_EQ(RefreshLights(group_, positions_).Edit9, "12.3");
}

// Mark 0 is a stop mark; with the jump box unticked, the typed "44" is ignored.
TEST_F(TrafficLightEdits, MarkJumpTimeIsOnlyStoredWhenJumpIsTicked) {
  positions_.Mark = 0;
  RunAndCheckUndo(MakeMarkFieldsEdit(Target(), "1", "15", false, "44"));
  EXPECT_EQ(group_.Marks[0].Light, 1);
  EXPECT_FLOAT_EQ(group_.Marks[0].Time, 15);
  EXPECT_EQ(group_.Marks[0].JumpTime, -1);
}

// Mark fields are stored in the order light, time, jump time. The bad time "1.5." stops after the
// light, which the command still applies. A light number must be an integer, so "1.5" fails first
// and nothing is left to store.
TEST_F(TrafficLightEdits, ABadMarkNumberKeepsTheFieldsBeforeIt) {
  positions_.Mark = 0;
  TLightEdit edit = MakeMarkFieldsEdit(Target(), "1", "1.5.", false, "");
  EXPECT_EQ(edit.Error, "Format error!");
  ASSERT_TRUE(edit.Command);
  ASSERT_TRUE(stack_.Execute(std::move(edit.Command)).Done);
  EXPECT_EQ(group_.Marks[0].Light, 1);
  EXPECT_FLOAT_EQ(group_.Marks[0].Time, 10);

  TLightEdit badLight = MakeMarkFieldsEdit(Target(), "1.5", "3", false, "");
  EXPECT_EQ(badLight.Error, "Format error!");
  EXPECT_FALSE(badLight.Command);
}

// With positions {1, 0, 0}, the state goes to light 1's only phase and the box edits go to mark 0.
// State 12 is accepted, but 13 makes no command. Ticking the jump box on a stop mark gives it a
// jump time of 5.0, and unticking sets -1 again.
TEST_F(TrafficLightEdits, PhaseStateAndMarkBoxes) {
  positions_ = {1, 0, 0};
  RunAndCheckUndo(MakePhaseStateEdit(Target(), 12));
  EXPECT_EQ(group_.Lights[1].Phases[0].State, 12);
  EXPECT_FALSE(MakePhaseStateEdit(Target(), 13).Command);

  RunAndCheckUndo(MakeOnlyIfNoApproachEdit(Target(), true));
  EXPECT_TRUE(group_.Marks[0].OnlyIfNoApproach);

  RunAndCheckUndo(MakeJumpMarkEdit(Target(), true));
  EXPECT_EQ(group_.Marks[0].JumpTime, 5.0f);
  EXPECT_EQ(RefreshLights(group_, positions_).Edit7, "5.0");
  // Ticking a jump mark again keeps its jump time: nothing to do.
  EXPECT_FALSE(MakeJumpMarkEdit(Target(), true).Command);
  RunAndCheckUndo(MakeJumpMarkEdit(Target(), false));
  EXPECT_EQ(group_.Marks[0].JumpTime, -1.0f);
}

// With no lights, phases, marks or paths, each of these edits returns no command instead of
// reaching into an empty list.
TEST_F(TrafficLightEdits, EditsWithoutTheirElementDoNothing) {
  group_ = TAmpelGroup{};
  paths_.clear();
  EXPECT_FALSE(MakePhaseStateEdit(Target(), 1).Command);
  EXPECT_FALSE(MakeOnlyIfNoApproachEdit(Target(), true).Command);
  EXPECT_FALSE(MakeJumpMarkEdit(Target(), true).Command);
  EXPECT_FALSE(MakeMarkFieldsEdit(Target(), "0", "1", false, "").Command);
  EXPECT_FALSE(MakeInsertPhaseEdit(Target()).Command);
  EXPECT_FALSE(MakeDeleteLightEdit(Target()).Command);
  EXPECT_FALSE(MakeDeletePhaseEdit(Target()).Command);
  EXPECT_FALSE(MakeDeleteMarkEdit(Target()).Command);
}

// The new light goes in at the current position + 1 and becomes current. Every path or mark naming
// a light at or after that index moves up by one (path 1 → 2, mark 1 → 2), while -1 stays as it
// is.
TEST_F(TrafficLightEdits, ANewLightGoesAfterTheCurrentOneAndTheOthersMoveWithTheirFields) {
  positions_.Light = 0;
  RunAndCheckUndo(MakeInsertLightEdit(Target()));
  ASSERT_EQ(group_.Lights.size(), 3u);
  EXPECT_EQ(group_.Lights[1].Name, "new");
  EXPECT_TRUE(group_.Lights[1].Phases.empty());
  EXPECT_EQ(group_.Lights[1].SimulationFields, (std::array<int32_t, 2>{0, 0}));
  EXPECT_EQ(group_.Lights[2].Name, "east");
  EXPECT_EQ(group_.Lights[2].Phases.size(), 1u);
  EXPECT_EQ(positions_.Light, 1);
  // What named the old light 1 still names it, now number 2.
  EXPECT_EQ(Lights(paths_), (std::vector<int>{0, 2, -1}));
  EXPECT_EQ(group_.Marks[1].Light, 2);
}

// The largest number a file can hold names no light; a new light leaves it as it is
// instead of carrying it past the range of the number.
TEST_F(TrafficLightEdits, ALightNumberAtTheLargestIntegerStaysWhenALightIsInserted) {
  // The inserted light is index 1, so largest - 1 moves up to largest, while largest itself is
  // left unchanged rather than overflowing.
  constexpr int32_t largest = std::numeric_limits<int32_t>::max();
  paths_ = {PathWithLight(largest), PathWithLight(largest - 1)};
  group_.Marks[0].Light = largest;
  positions_.Light = 0;
  RunAndCheckUndo(MakeInsertLightEdit(Target()));
  EXPECT_EQ(Lights(paths_), (std::vector<int>{largest, largest}));
  EXPECT_EQ(group_.Marks[0].Light, largest);
}

// The new light lands at index 0 and becomes the current one.
TEST_F(TrafficLightEdits, WithoutLightsTheNewLightIsTheFirst) {
  group_.Lights.clear();
  RunAndCheckUndo(MakeInsertLightEdit(Target()));
  ASSERT_EQ(group_.Lights.size(), 1u);
  EXPECT_EQ(positions_.Light, 0);
}

// A new phase is 1 s in state 0; it goes in after phase 0, becomes current, and pushes the 10 s
// phase to index 2. A new mark is light 0 at 1 s, no jump and the box unticked, placed after mark
// 0. A light without phases gets its first phase at index 0, even though the phase position was 1.
TEST_F(TrafficLightEdits, NewPhasesAndMarksGoAfterTheCurrentOne) {
  positions_ = {0, 0, 0};
  RunAndCheckUndo(MakeInsertPhaseEdit(Target()));
  ASSERT_EQ(group_.Lights[0].Phases.size(), 3u);
  EXPECT_FLOAT_EQ(group_.Lights[0].Phases[1].Duration, 1.0f);
  EXPECT_EQ(group_.Lights[0].Phases[1].State, 0);
  EXPECT_FLOAT_EQ(group_.Lights[0].Phases[2].Duration, 10.0f);
  EXPECT_EQ(positions_.Phase, 1);

  RunAndCheckUndo(MakeInsertMarkEdit(Target()));
  ASSERT_EQ(group_.Marks.size(), 3u);
  EXPECT_EQ(group_.Marks[1].Light, 0);
  EXPECT_FLOAT_EQ(group_.Marks[1].Time, 1.0f);
  EXPECT_EQ(group_.Marks[1].JumpTime, -1.0f);
  EXPECT_FALSE(group_.Marks[1].OnlyIfNoApproach);
  EXPECT_FLOAT_EQ(group_.Marks[2].Time, 20.0f);
  EXPECT_EQ(positions_.Mark, 1);

  group_.Lights[1].Phases.clear();
  positions_.Light = 1;
  RunAndCheckUndo(MakeInsertPhaseEdit(Target()));
  EXPECT_EQ(group_.Lights[1].Phases.size(), 1u);
  EXPECT_EQ(positions_.Phase, 0);
}

// "south" is added as light 2, and deleting light 1 sets each reference to it to -1 and moves
// higher references down by one. Paths go from {0, 1, -1, 2} to {0, -1, -1, 1}, and marks from {0,
// 1, 2} to {0, -1, 1}. The position stays 1, which is now south.
TEST_F(TrafficLightEdits, DeletingALightRenumbersWhatNamedIt) {
  group_.Lights.push_back(Light("south", {}));
  group_.Marks.push_back(Mark(2, 30));
  paths_.push_back(PathWithLight(2));
  positions_.Light = 1;
  RunAndCheckUndo(MakeDeleteLightEdit(Target()));
  ASSERT_EQ(group_.Lights.size(), 2u);
  EXPECT_EQ(group_.Lights[1].Name, "south");
  EXPECT_EQ(Lights(paths_), (std::vector<int>{0, -1, -1, 1}));
  EXPECT_EQ(group_.Marks[0].Light, 0);
  EXPECT_EQ(group_.Marks[1].Light, -1);
  EXPECT_EQ(group_.Marks[2].Light, 1);
  EXPECT_EQ(positions_.Light, 1);
}

// Deleting the last element of a list moves its position back to the new last element (1 → 0).
// Emptying a list makes RefreshLights report -1. Deleting both lights also clears the paths that
// named them.
TEST_F(TrafficLightEdits, DeletingTheLastElementsLeavesNoDanglingCurrentIndex) {
  positions_ = {1, 0, 1};
  RunAndCheckUndo(MakeDeleteLightEdit(Target()));
  EXPECT_EQ(positions_.Light, 0);
  RunAndCheckUndo(MakeDeleteMarkEdit(Target()));
  EXPECT_EQ(positions_.Mark, 0);
  positions_.Phase = 1;
  RunAndCheckUndo(MakeDeletePhaseEdit(Target()));
  EXPECT_EQ(positions_.Phase, 0);
  RunAndCheckUndo(MakeDeletePhaseEdit(Target()));
  EXPECT_TRUE(group_.Lights[0].Phases.empty());
  RunAndCheckUndo(MakeDeleteMarkEdit(Target()));
  RunAndCheckUndo(MakeDeleteLightEdit(Target()));
  const TLightControls controls = RefreshLights(group_, positions_);
  EXPECT_EQ(controls.Current.Light, -1);
  EXPECT_EQ(controls.Current.Phase, -1);
  EXPECT_EQ(controls.Current.Mark, -1);
  EXPECT_TRUE(paths_[0].TrafficLight == -1 && paths_[1].TrafficLight == -1);
}

// 1e38 lies near the top of the float range and still goes through the field. The NaN period
// compares unequal to every number, even itself, yet the text RefreshLights shows for it must read
// back as no change.
TEST_F(TrafficLightEdits, NumbersThatAreNotFiniteAreStoredAndShown) {
  positions_ = {0, 0, 0};
  RunAndCheckUndo(MakeLightFieldsEdit(Target(), "1e38", "north", "5.000"));
  EXPECT_FLOAT_EQ(group_.CompletePeriod, 1e38f);
  group_.CompletePeriod = std::numeric_limits<float>::quiet_NaN();
  // Pressing Enter again on what is shown changes nothing.
  const TLightControls controls = RefreshLights(group_, positions_);
  EXPECT_FALSE(MakeLightFieldsEdit(Target(), controls.Edit1, controls.Edit4, controls.Edit5).Command);
}

}  // namespace
}  // namespace zarv::tools::objedit
