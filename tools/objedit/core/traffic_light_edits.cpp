/*
 * Builds the traffic-light window's undoable edits and works out what its controls show. Each
 * Make...Edit clamps a local copy of the positions with CurrentOf. It then changes a copy of
 * target.Group, and for light insertion and deletion also a copy of target.Paths. The copies and
 * the new positions go to MakeSwapCommand together with references to the target's group, paths
 * and positions. Field and toggle edits pass through PartialEdit, which makes a command only when
 * SameGroup finds a difference. Insertions and deletions always make one and renumber the light
 * numbers held by marks and paths.
 */
#include "tools/objedit/core/traffic_light_edits.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/foundation/numbers.h"

namespace zarv::tools::objedit {

using namespace zarv::engine;

// There are thirteen items, one for each state 0 .. 12, matching PhaseStateCount.
const std::vector<std::string> PhaseStateItems = {
    "0: Red",   "1: Red",   "2: Red",        "3: Yel (R=>G)",  "4: Yel (R=>G)",  "5: Yel (R=>G)", "6: Green",
    "7: Green", "8: Green", "9: Yel (G=>R)", "10: Yel (G=>R)", "11: Yel (G=>R)", "12: Off"};

namespace {

constexpr int PeriodDecimals = 3;
constexpr int MarkTimeDecimals = 1;

using TPathList = std::vector<TObjectPathInfo>;

// An empty list gives -1, which TLightControls uses as the maximum of an empty list.
int LastIndex(size_t count) {
  return static_cast<int>(count) - 1;
}

int ClampPosition(int position, size_t count) {
  // Even an empty list clamps to 0, never -1. In a list of three items, position 5 becomes 2 and
  // -2 becomes 0.
  return std::clamp(position, 0, std::max(0, LastIndex(count)));
}

bool SamePhases(const std::vector<TAmpelPhase>& a, const std::vector<TAmpelPhase>& b) {
  // The four-iterator std::equal also requires equal lengths, so an added or removed phase counts
  // as a change.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TAmpelPhase& x, const TAmpelPhase& y) {
    return x.Duration == y.Duration && x.State == y.State;
  });
}

bool SameLight(const TAmpel& a, const TAmpel& b) {
  return a.Name == b.Name && SamePhases(a.Phases, b.Phases) && a.SimulationValue == b.SimulationValue &&
         a.SimulationState == b.SimulationState && a.SimulationFields == b.SimulationFields &&
         a.ApproachDistance == b.ApproachDistance;
}

bool SameMark(const TAmpelMark& a, const TAmpelMark& b) {
  return a.Light == b.Light && a.Time == b.Time && a.JumpTime == b.JumpTime &&
         a.OnlyIfNoApproach == b.OnlyIfNoApproach;
}

// NaN compares unequal to itself, which would make every edit of a NaN a change; the bits
// say whether anything changed.
bool SameFloat(float a, float b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

bool SameGroup(const TAmpelGroup& a, const TAmpelGroup& b) {
  return SameFloat(a.CompletePeriod, b.CompletePeriod) && a.State == b.State &&
         a.SimulationField == b.SimulationField &&
         std::equal(a.Lights.begin(), a.Lights.end(), b.Lights.begin(), b.Lights.end(), SameLight) &&
         std::equal(a.Marks.begin(), a.Marks.end(), b.Marks.begin(), b.Marks.end(), SameMark);
}

// A light's number is kept in the paths it governs: the paths go along with the lights.
constexpr TDocumentChange LightEditChanges{.Paths = true, .Lights = true};

// The paths go into the command as they are; only the group and the positions are new.
TLightEdit Edit(std::string text, const TLightTarget& target, TAmpelGroup group, TLightPositions positions) {
  TLightEdit edit;
  edit.Command = MakeSwapCommand(std::move(text), std::tie(target.Group, target.Paths, target.Positions),
                                 std::tuple(std::move(group), target.Paths, positions));
  edit.Command->Changes = LightEditChanges;
  return edit;
}

TLightEdit EditWithPaths(std::string text, const TLightTarget& target, TAmpelGroup group, TPathList paths,
                         TLightPositions positions) {
  TLightEdit edit;
  edit.Command = MakeSwapCommand(std::move(text), std::tie(target.Group, target.Paths, target.Positions),
                                 std::tuple(std::move(group), std::move(paths), positions));
  edit.Command->Changes = LightEditChanges;
  return edit;
}

// A field edit that may have stopped at a bad number: the part stored before it becomes
// the command (when it changed anything), the error travels beside it.
TLightEdit PartialEdit(std::string text, const TLightTarget& target, TAmpelGroup group, bool failed) {
  TLightEdit edit;
  // With no difference the Command stays empty, so an edit that failed before storing anything
  // carries only the error text.
  if (!SameGroup(group, target.Group))
    edit = Edit(std::move(text), target, std::move(group), target.Positions);
  if (failed) edit.Error = FormatErrorText;
  return edit;
}

// One number field: a text still showing the stored value keeps the exact value.
void StoreFloat(const std::string& text, const std::string& shown, float& value) {
  if (text == shown) return;
  // The value is assigned only after the conversion returns, so a conversion that throws leaves it
  // unchanged.
  value = StrToFloat32(text);
}

// Rounded as the save writes it, so what the diagram shows is what the file will hold.
float ToFileDecimal(float seconds) {
  // Non-finite values skip the round trip through text and are kept as they are.
  if (!std::isfinite(seconds)) return seconds;
  // For example, 2.37 becomes the text 2.4 and is read back as 2.4f.
  return StrToFloat32(MarkTimeText(seconds));
}

void StoreMarkTime(const std::string& text, float& value) {
  // The comparison uses the stored time's own one-decimal text, so an untouched field keeps the
  // exact stored value.
  if (text == MarkTimeText(value)) return;
  value = ToFileDecimal(StrToFloat32(text));
}

// Inserting at 2 turns lights 2 and 3 into 3 and 4. Deleting 2 turns 2 into -1 and 3 into 2. Lower
// numbers stay, and so does -1, since changed is never negative in the edits below.
void Renumber(int32_t& light, int changed, bool deleted) {
  if (deleted) {
    if (light == changed) {
      light = -1;
    } else if (light > changed) {
      --light;
    }
  } else if (light >= changed && light < std::numeric_limits<int32_t>::max()) {
    // The largest number names no light (there are never that many) and has no successor:
    // it stays as it is, still naming none.
    ++light;
  }
}

void RenumberAll(TAmpelGroup& group, TPathList& paths, int changed, bool deleted) {
  for (TAmpelMark& mark : group.Marks) Renumber(mark.Light, changed, deleted);
  for (TObjectPathInfo& path : paths) Renumber(path.TrafficLight, changed, deleted);
}

// The position after a deletion: the same number, or the new last element.
int PositionAfterDelete(int position, size_t remaining) {
  return ClampPosition(position, remaining);
}

}  // namespace

std::string PeriodText(float seconds) {
  return FloatToStrFixed(seconds, PeriodDecimals);
}

std::string MarkTimeText(float seconds) {
  return FloatToStrFixed(seconds, MarkTimeDecimals);
}

TCurrentLight CurrentOf(const TAmpelGroup& group, TLightPositions& positions) {
  TCurrentLight current;
  // The clamped positions are written back: a light position of 7 with three lights becomes 2.
  positions.Light = ClampPosition(positions.Light, group.Lights.size());
  positions.Mark = ClampPosition(positions.Mark, group.Marks.size());
  if (!group.Lights.empty()) {
    current.Light = positions.Light;
    const size_t phaseCount = group.Lights[current.Light].Phases.size();
    positions.Phase = ClampPosition(positions.Phase, phaseCount);
    // A light without phases leaves current.Phase at -1 while its position stays 0.
    if (phaseCount > 0) current.Phase = positions.Phase;
  } else {
    // With no lights there is no phase list to clamp against, so the position is only kept from
    // going negative.
    positions.Phase = std::max(0, positions.Phase);
  }
  if (!group.Marks.empty()) current.Mark = positions.Mark;
  return current;
}

TLightControls RefreshLights(const TAmpelGroup& group, TLightPositions& positions) {
  TLightControls controls;
  controls.Current = CurrentOf(group, positions);
  const TCurrentLight& current = controls.Current;
  controls.Edit1 = PeriodText(group.CompletePeriod);
  controls.UpDown1 = positions.Light;
  controls.UpDown2 = positions.Phase;
  controls.UpDown3 = positions.Mark;

  controls.UpDown1Max = LastIndex(group.Lights.size());
  controls.LightControlsEnabled = current.Light >= 0;
  controls.PhaseNewEnabled = current.Light >= 0;
  if (current.Light >= 0) {
    const TAmpel& light = group.Lights[current.Light];
    controls.Edit4 = light.Name;
    controls.UpDown2Max = LastIndex(light.Phases.size());
  }
  controls.PhaseControlsEnabled = current.Phase >= 0;
  if (current.Phase >= 0) {
    // A current.Phase of 0 or more implies a current light, so this index is valid.
    const TAmpelPhase& phase = group.Lights[current.Light].Phases[current.Phase];
    // A stored state above 12 selects no radio item.
    controls.RadioGroup1 = phase.State < PhaseStateCount ? phase.State : -1;
    controls.Edit5 = PeriodText(phase.Duration);
  }

  controls.UpDown3Max = LastIndex(group.Marks.size());
  controls.MarkControlsEnabled = current.Mark >= 0;
  if (current.Mark < 0) {
    // With no current mark, the time and light fields show "0" and "-1" and the other mark
    // controls keep their defaults.
    controls.Edit9 = "0";
    controls.Edit6 = "-1";
    return controls;
  }
  const TAmpelMark& mark = group.Marks[current.Mark];
  controls.Edit6 = IntToStr(mark.Light);
  controls.Edit9 = MarkTimeText(mark.Time);
  controls.CheckBox1 = mark.OnlyIfNoApproach;
  controls.CheckBox2 = mark.JumpTime >= 0;
  controls.Edit7Enabled = controls.CheckBox2;
  // Edit7 gets text only for a jump mark and stays empty for a stop mark.
  if (controls.CheckBox2) controls.Edit7 = MarkTimeText(mark.JumpTime);
  return controls;
}

TLightEdit MakeLightFieldsEdit(const TLightTarget& target, const std::string& edit1, const std::string& edit4,
                               const std::string& edit5) {
  // Positions are clamped on a local copy; PartialEdit hands the command the target's own
  // positions.
  TLightPositions positions = target.Positions;
  const TCurrentLight current = CurrentOf(target.Group, positions);
  TAmpelGroup group = target.Group;
  bool failed = false;
  // Fields are stored in order. A bad period leaves the name and duration untouched, while a bad
  // duration keeps the period and name already stored.
  try {
    StoreFloat(edit1, PeriodText(group.CompletePeriod), group.CompletePeriod);
    // The name is always assigned; SameGroup decides whether it changed.
    if (current.Light >= 0) group.Lights[current.Light].Name = edit4;
    if (current.Phase >= 0) {
      float& duration = group.Lights[current.Light].Phases[current.Phase].Duration;
      StoreFloat(edit5, PeriodText(duration), duration);
    }
  } catch (const EConvertError&) {
    failed = true;
  }
  return PartialEdit("Edit Traffic Light", target, std::move(group), failed);
}

TLightEdit MakeMarkFieldsEdit(const TLightTarget& target, const std::string& edit6, const std::string& edit9,
                              bool checkBox2, const std::string& edit7) {
  TLightPositions positions = target.Positions;
  const TCurrentLight current = CurrentOf(target.Group, positions);
  // Without a current mark the edit is empty and carries no error.
  if (current.Mark < 0) return {};
  TAmpelGroup group = target.Group;
  TAmpelMark& mark = group.Marks[current.Mark];
  bool failed = false;
  try {
    // The text is compared with the stored number's text, so an untouched light field is not
    // converted again.
    if (edit6 != IntToStr(mark.Light)) mark.Light = StrToInt(edit6);
    StoreMarkTime(edit9, mark.Time);
    // An unticked box ignores Edit7 and keeps the stored jump time.
    if (checkBox2) StoreMarkTime(edit7, mark.JumpTime);
  } catch (const EConvertError&) {
    failed = true;
  }
  return PartialEdit("Edit Stop/Jump", target, std::move(group), failed);
}

TLightEdit MakePhaseStateEdit(const TLightTarget& target, int state) {
  TLightPositions positions = target.Positions;
  const TCurrentLight current = CurrentOf(target.Group, positions);
  // A state outside 0 .. 12, or no current phase, gives an empty edit.
  if (current.Phase < 0 || state < 0 || state >= PhaseStateCount) return {};
  TAmpelGroup group = target.Group;
  group.Lights[current.Light].Phases[current.Phase].State = static_cast<uint8_t>(state);
  return PartialEdit("Set Phase State", target, std::move(group), false);
}

TLightEdit MakeOnlyIfNoApproachEdit(const TLightTarget& target, bool ticked) {
  TLightPositions positions = target.Positions;
  const TCurrentLight current = CurrentOf(target.Group, positions);
  if (current.Mark < 0) return {};
  TAmpelGroup group = target.Group;
  group.Marks[current.Mark].OnlyIfNoApproach = ticked;
  return PartialEdit("Set Stop/Jump Condition", target, std::move(group), false);
}

TLightEdit MakeJumpMarkEdit(const TLightTarget& target, bool ticked) {
  TLightPositions positions = target.Positions;
  const TCurrentLight current = CurrentOf(target.Group, positions);
  if (current.Mark < 0) return {};
  TAmpelGroup group = target.Group;
  TAmpelMark& mark = group.Marks[current.Mark];
  const bool isJump = mark.JumpTime >= 0;
  // Ticking an existing jump mark, or unticking a stop mark, changes nothing, so PartialEdit
  // returns no command.
  if (ticked && !isJump) mark.JumpTime = TickedJumpTime;
  if (!ticked && isJump) mark.JumpTime = -1;
  return PartialEdit(ticked ? "Make Jump Mark" : "Make Stop Mark", target, std::move(group), false);
}

TLightEdit MakeInsertLightEdit(const TLightTarget& target) {
  TLightPositions positions = target.Positions;
  const TCurrentLight current = CurrentOf(target.Group, positions);
  // With no lights current.Light is -1, so the new light goes in at 0.
  const int inserted = current.Light + 1;
  TAmpelGroup group = target.Group;
  TPathList paths = target.Paths;
  TAmpel light;
  light.Name = "new";
  group.Lights.insert(group.Lights.begin() + inserted, std::move(light));
  // Marks and paths naming the inserted position or higher move up by one. Inserting at 1 turns a
  // mark on light 1 into a mark on light 2, which is the same light as before.
  RenumberAll(group, paths, inserted, false);
  positions.Light = inserted;
  // The new light has no phases, so phase position 0 is the only valid position.
  positions.Phase = 0;
  return EditWithPaths("New Traffic Light", target, std::move(group), std::move(paths), positions);
}

TLightEdit MakeInsertPhaseEdit(const TLightTarget& target) {
  TLightPositions positions = target.Positions;
  const TCurrentLight current = CurrentOf(target.Group, positions);
  if (current.Light < 0) return {};
  // A light without phases gives current.Phase -1, so the new phase goes in at 0.
  const int inserted = current.Phase + 1;
  TAmpelGroup group = target.Group;
  std::vector<TAmpelPhase>& phases = group.Lights[current.Light].Phases;
  phases.insert(phases.begin() + inserted, TAmpelPhase{NewPhaseDuration, 0});
  positions.Phase = inserted;
  return Edit("New Phase", target, std::move(group), positions);
}

TLightEdit MakeInsertMarkEdit(const TLightTarget& target) {
  TLightPositions positions = target.Positions;
  const TCurrentLight current = CurrentOf(target.Group, positions);
  const int inserted = current.Mark + 1;
  TAmpelGroup group = target.Group;
  TAmpelMark mark;
  // The new mark is a stop mark on light 0 at 1 s.
  mark.Light = 0;
  mark.Time = NewMarkTime;
  mark.JumpTime = -1;
  mark.OnlyIfNoApproach = false;
  group.Marks.insert(group.Marks.begin() + inserted, mark);
  positions.Mark = inserted;
  return Edit("New Stop/Jump", target, std::move(group), positions);
}

TLightEdit MakeDeleteLightEdit(const TLightTarget& target) {
  TLightPositions positions = target.Positions;
  const TCurrentLight current = CurrentOf(target.Group, positions);
  if (current.Light < 0) return {};
  TAmpelGroup group = target.Group;
  TPathList paths = target.Paths;
  group.Lights.erase(group.Lights.begin() + current.Light);
  // Renumbering follows the erase, so the deleted light's number is the one that turns into -1.
  RenumberAll(group, paths, current.Light, true);
  // Deleting light 2 of three leaves two lights, so the position becomes 1; deleting light 0 keeps
  // position 0.
  positions.Light = PositionAfterDelete(current.Light, group.Lights.size());
  return EditWithPaths("Delete Traffic Light", target, std::move(group), std::move(paths), positions);
}

TLightEdit MakeDeletePhaseEdit(const TLightTarget& target) {
  TLightPositions positions = target.Positions;
  const TCurrentLight current = CurrentOf(target.Group, positions);
  if (current.Phase < 0) return {};
  TAmpelGroup group = target.Group;
  std::vector<TAmpelPhase>& phases = group.Lights[current.Light].Phases;
  phases.erase(phases.begin() + current.Phase);
  // The position is clamped against the current light's remaining phases.
  positions.Phase = PositionAfterDelete(current.Phase, phases.size());
  return Edit("Delete Phase", target, std::move(group), positions);
}

TLightEdit MakeDeleteMarkEdit(const TLightTarget& target) {
  TLightPositions positions = target.Positions;
  const TCurrentLight current = CurrentOf(target.Group, positions);
  if (current.Mark < 0) return {};
  TAmpelGroup group = target.Group;
  group.Marks.erase(group.Marks.begin() + current.Mark);
  positions.Mark = PositionAfterDelete(current.Mark, group.Marks.size());
  return Edit("Delete Stop/Jump", target, std::move(group), positions);
}

// This is the same renumbering the light insertion and deletion edits use, applied in place to the
// given group and paths.
void RenumberLightsAfterInsert(TAmpelGroup& group, std::vector<TObjectPathInfo>& paths, int inserted) {
  RenumberAll(group, paths, inserted, false);
}

void RenumberLightsAfterDelete(TAmpelGroup& group, std::vector<TObjectPathInfo>& paths, int deleted) {
  RenumberAll(group, paths, deleted, true);
}

}  // namespace zarv::tools::objedit
