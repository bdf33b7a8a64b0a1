// The traffic-light window's edits as commands on the undo stack, over the object's
// traffic-light system (and its crossing paths, which name lights by number), and what the
// window's controls show for a given state. The window keeps the positions of its three
// up-down controls in a TLightPositions; the commands bring those back on undo as well.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/objects/scenery/compl_map_obj.h"
#include "tools/common/namespaces.h"
#include "tools/objedit/core/undo_stack.h"

namespace zarv::tools::objedit {

constexpr const char* TrafficLightsCaption = "Traffic Lights Edit";
constexpr const char* FormatErrorText = "Format error!";
constexpr const char* DeleteLightQuestion = "Do you really want to delete the actual traffic light?";
constexpr const char* DeletePhaseQuestion = "Do you really want to delete the actual traffic light phase?";
constexpr const char* DeleteMarkQuestion = "Do you really want to delete the actual stop marking?";
constexpr const char* TrafficLightWarningText =
    "Warning: Your changes at the traffic light system will be set directly - you have no \"cancel\" button!";

// RadioGroup1's items, item index = phase state.
extern const std::vector<std::string> PhaseStateItems;
constexpr int PhaseStateCount = 13;

// A new phase, a new mark and the jump time a stop mark gets when "Jump to time:" is ticked.
constexpr float NewPhaseDuration = 1.0f;
constexpr float NewMarkTime = 1.0f;
constexpr float TickedJumpTime = 5.0f;

// Positions of UpDown1 (light), UpDown2 (phase of the current light) and UpDown3 (mark).
struct TLightPositions {
  int Light = 0;
  int Phase = 0;
  int Mark = 0;
};

// The current elements, -1 for none.
struct TCurrentLight {
  int Light = -1;
  int Phase = -1;
  int Mark = -1;
};

// What RefreshLights puts into the controls. A maximum of -1 means the list is empty.
struct TLightControls {
  std::string Edit1;  // period
  int UpDown1Max = -1;
  int UpDown1 = 0;
  std::string Edit4;                  // name
  bool LightControlsEnabled = false;  // UpDown1, Edit2, Edit4, light "Del."
  int UpDown2Max = -1;
  int UpDown2 = 0;
  std::string Edit5;                  // duration
  int RadioGroup1 = -1;               // state, -1 none
  bool PhaseControlsEnabled = false;  // UpDown2, Edit3, RadioGroup1, phase "Del.", Edit5
  bool PhaseNewEnabled = false;       // phase "New": needs a current light
  int UpDown3Max = -1;
  int UpDown3 = 0;
  std::string Edit9;  // mark time
  std::string Edit6;  // mark light
  std::string Edit7;  // jump time
  bool Edit7Enabled = false;
  bool CheckBox1 = false;
  bool CheckBox2 = false;
  bool MarkControlsEnabled = false;  // UpDown3, Edit8, Edit6, Edit9, CheckBox1, CheckBox2
  TCurrentLight Current;
};

// Brings the positions into the ranges of the lists (what the up-downs do) and says which
// elements are current.
TCurrentLight CurrentOf(const engine::TAmpelGroup& group, TLightPositions& positions);
// RefreshLights: the controls' contents and enabling for the system and the positions
// (which are brought into range).
TLightControls RefreshLights(const engine::TAmpelGroup& group, TLightPositions& positions);

// Texts as the controls show them: the period and durations with three decimals, mark
// times with the one decimal the file keeps.
std::string PeriodText(float seconds);
std::string MarkTimeText(float seconds);

// What an edit comes to: the command to run (none when nothing would change) and, when
// the edit could not be made in full, the text to show ("Format error!").
struct TLightEdit {
  std::unique_ptr<TEditCommand> Command;
  std::string Error;
};

// The parts of the object the window edits.
struct TLightTarget {
  engine::TAmpelGroup& Group;
  std::vector<engine::TObjectPathInfo>& Paths;
  TLightPositions& Positions;
};

// Enter in Edit1, Edit4 or Edit5: period, then the current light's name, then the current
// phase's duration; a bad number stops there with "Format error!" (what came before it is
// stored). A field still showing its stored value keeps it exactly.
TLightEdit MakeLightFieldsEdit(const TLightTarget& target, const std::string& edit1, const std::string& edit4,
                               const std::string& edit5);
// Enter in Edit6, Edit7 or Edit9 with a current mark: light number, time and, when
// "Jump to time:" is ticked, the jump time; partial store as above. Times are kept to the
// one decimal the file stores.
TLightEdit MakeMarkFieldsEdit(const TLightTarget& target, const std::string& edit6, const std::string& edit9,
                              bool checkBox2, const std::string& edit7);
// RadioGroup1 click: the current phase's state.
TLightEdit MakePhaseStateEdit(const TLightTarget& target, int state);
// CheckBox1 click: only-if-no-approach of the current mark.
TLightEdit MakeOnlyIfNoApproachEdit(const TLightTarget& target, bool ticked);
// CheckBox2 click: a ticked stop mark jumps to 5 s, an unticked jump mark becomes a stop mark.
TLightEdit MakeJumpMarkEdit(const TLightTarget& target, bool ticked);

// "New": after the current element (at 0 when there is none), made current. Light
// numbers naming the moved lights (paths and marks) move with them.
TLightEdit MakeInsertLightEdit(const TLightTarget& target);
TLightEdit MakeInsertPhaseEdit(const TLightTarget& target);  // needs a current light
TLightEdit MakeInsertMarkEdit(const TLightTarget& target);

// "Del." (after the window's question): removes the current element. Paths and marks that
// named a deleted light name none (-1), higher numbers move down; the position stays, or
// moves to the new last element.
TLightEdit MakeDeleteLightEdit(const TLightTarget& target);
TLightEdit MakeDeletePhaseEdit(const TLightTarget& target);
TLightEdit MakeDeleteMarkEdit(const TLightTarget& target);

// The light-number renumbering of an insertion or deletion, on its own.
void RenumberLightsAfterInsert(engine::TAmpelGroup& group, std::vector<engine::TObjectPathInfo>& paths,
                               int inserted);
void RenumberLightsAfterDelete(engine::TAmpelGroup& group, std::vector<engine::TObjectPathInfo>& paths,
                               int deleted);

}  // namespace zarv::tools::objedit
