// The "Path Edit" tab's fields as plain values, and the mapping between them and a path:
// what RefreshFields shows and what Apply stores back.
#pragma once

#include <string>
#include <vector>

#include "engine/objects/scenery/object_paths.h"
#include "tools/common/namespaces.h"

namespace zarv::tools::objedit {

// Items of the fixed choice boxes, item index = stored value.
extern const std::vector<std::string> PathTypeItems;       // ComboBox1
extern const std::vector<std::string> PathDirectionItems;  // ComboBox2
extern const std::vector<std::string> BlinkerItems;        // ComboBox3
// ComboBox4 starts with this item; the object's traffic lights follow it.
extern const char* const NoTrafficLightItem;

// Texts and box positions as the tab shows them; -1 is a box without a selected item.
struct TPathFields {
  std::string Edit4;   // index
  std::string Edit1;   // start x
  std::string Edit2;   // start y (horizontal): StartPos.z
  std::string Edit3;   // start height: StartPos.y
  std::string Edit5;   // heading
  std::string Edit6;   // length
  std::string Edit7;   // radius
  std::string Edit17;  // angle
  std::string Edit14;  // width
  std::string Edit15;  // grade at the start
  std::string Edit16;  // grade at the end
  int ComboBox1 = -1;
  int ComboBox2 = -1;
  int ComboBox3 = -1;
  int ComboBox4 = -1;
  std::vector<std::string> ComboBox4Items;
  bool CheckBox2 = false;
};

// "0" for a straight path, else |Length / Radius| in degrees with two decimals.
std::string PathAngleText(const engine::TObjectPathInfo& path);

// RefreshFields for path number `index`: positions, length, radius, width and grades with
// three decimals, heading and angle with two. A stored value that a box does not list
// (a path type 3 from a file, a traffic light the object does not have) leaves the box
// without item.
TPathFields PathToFields(const engine::TObjectPathInfo& path, int index,
                         const std::vector<std::string>& trafficLightNames);

struct TFieldStore {
  engine::TObjectPathInfo Path;  // the stored path, as far as the store got
  std::string Error;             // the conversion text of the first bad number, else empty
};

// The tab's number fields, one per TPathFields text. Apply stores all but Angle; Enter in
// Angle sets the length instead (MakeAngleEdit).
enum class TPathNumberField { X, Y, Z, Heading, Length, Radius, Angle, Width, GradeStart, GradeEnd };
extern const TPathNumberField PathNumberFields[10];

std::string TPathFields::*FieldText(TPathNumberField field);
// The text the field shows for the stored path, as PathToFields fills it.
std::string StoredFieldText(const engine::TObjectPathInfo& path, TPathNumberField field);
// The text is not what the stored path shows: the user changed the field and has not applied
// it yet. Such a field looks different in the tab; a field that is not changed never writes.
bool FieldChanged(const engine::TObjectPathInfo& path, TPathNumberField field, const std::string& text);
// After an apply, whether the typed text has still not reached the path: it is no number, a
// number refused by the range check, or another number than the path now holds (an apply
// stops at the first bad field). Such a field keeps its text to be mended; the others show
// the stored values again.
bool FieldStillToApply(const engine::TObjectPathInfo& path, TPathNumberField field, const std::string& text);

// What a path can hold: a length above 0 and at most MaxPathLength, a radius of 0 (straight)
// or at least MinPathRadius either way, and finite numbers everywhere. Values read from a file
// are kept as they are; these limits hold for what is typed.
constexpr float MaxPathLength = 10000.0f;
constexpr float MinPathRadius = 0.01f;
// Empty when the field may take the value; else the message, naming the field and showing the
// value as `text` (what the user typed).
std::string PathFieldRangeError(TPathNumberField field, float value, const std::string& text);

// Apply: the numbers in the order Edit1, Edit2, Edit3, Edit5, Edit6, Edit7, Edit14, Edit15,
// Edit16, then the boxes. A bad number, or one out of range, stops the store there. A box without item keeps
// the stored value. A field whose text is still what PathToFields showed keeps the exact stored value, so
// applying one field does not round the others to the shown decimals.
TFieldStore StoreFields(const engine::TObjectPathInfo& stored, const TPathFields& fields);

}  // namespace zarv::tools::objedit
