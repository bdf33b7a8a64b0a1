/*
 * Builds undoable edits on an object's spline template list and selected index. Each Make function
 * computes a whole new list and selection and hands them to Edit. Edit passes them, together with
 * references to the live list and selection, to MakeSwapCommand and flags both as changed. The
 * tab's fields map onto Values as x to Values[0], y to Values[2], height to Values[1], and
 * rotation to 360 minus Values[3]. Separate helpers check whether each template's path lies under
 * the main folder and produce save warnings.
 */
#include "tools/objedit/core/template_edits.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/foundation/log.h"
#include "engine/foundation/numbers.h"
#include "platform/fs/content_path.h"

namespace zarv::tools::objedit {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

constexpr int PositionDecimals = 3;
constexpr int RotationDecimals = 2;
constexpr float FullTurn = 360.0f;

// False for -1 (nothing selected) and for any index past the end, including every index when the
// list is empty.
bool IsSelected(const TTemplateList& templates, int selection) {
  return selection >= 0 && static_cast<size_t>(selection) < templates.size();
}

TTemplateEdit Edit(std::string text, TTemplateList& templates, int& selection, TTemplateList newTemplates,
                   int newSelection) {
  TTemplateEdit edit;
  edit.Command = MakeSwapCommand(std::move(text), std::tie(templates, selection),
                                 std::tuple(std::move(newTemplates), newSelection));
  // Both flags are set even when only one part differs, so listeners refresh the list and the
  // selection together.
  edit.Command->Changes = TDocumentChange{.Templates = true, .Selection = true};
  return edit;
}

bool SameTemplate(const TSplineHelper& a, const TSplineHelper& b) {
  for (size_t i = 0; i < a.Values.size(); ++i) {
    // NaN never equals itself, so two NaNs count as the same here. Without this, a template
    // holding NaN would look changed and every Enter would push an edit.
    const bool same = a.Values[i] == b.Values[i] || (std::isnan(a.Values[i]) && std::isnan(b.Values[i]));
    if (!same) return false;
  }
  return a.Path == b.Path;
}

std::string PositionText(float value) {
  return FloatToStrFixed(value, PositionDecimals);
}

// The field shows 360 minus heading: a heading of 90 shows as "270.00".
std::string RotationText(float heading) {
  return FloatToStrFixed(FullTurn - heading, RotationDecimals);
}

void StorePosition(const std::string& text, float& value) {
  // A field still showing the stored value's text keeps the exact value. A stored 1.23456 shows as
  // "1.235" and is not replaced by 1.235 when that field is left untouched.
  if (text == PositionText(value)) return;
  value = StrToFloat32(text);
}

void StoreRotation(const std::string& text, float& heading) {
  if (text == RotationText(heading)) return;
  // The inverse of RotationText: "270.00" typed in gives a heading of 90.
  heading = FullTurn - StrToFloat32(text);
}

std::string OutsideMainFolderText(const std::string& path, const std::string& mainFolder) {
  return "The spline template \"" + path + "\" lies outside the main folder \"" + mainFolder +
         "\": it is drawn, but saving the object writes it with an empty path.";
}

}  // namespace

TTemplateFields TemplateToFields(const TSplineHelper& helper) {
  TTemplateFields fields;
  fields.Edit9 = helper.Path;
  fields.Edit10 = PositionText(helper.Values[0]);
  fields.Edit11 = PositionText(helper.Values[2]);
  fields.Edit12 = PositionText(helper.Values[1]);
  fields.Edit13 = RotationText(helper.Values[3]);
  return fields;
}

TTemplateEdit MakeApplyTemplateEdit(TTemplateList& templates, int& selection, const TTemplateFields& fields) {
  if (!IsSelected(templates, selection)) return {};
  TSplineHelper helper = templates[selection];
  std::string error;
  // Set before the numbers, so a bad number never loses the new path.
  helper.Path = fields.Edit9;
  try {
    // The order matters: a throw skips every later Store call, so the values stored before the bad
    // field stay and those after it keep their old values.
    StorePosition(fields.Edit10, helper.Values[0]);
    StorePosition(fields.Edit11, helper.Values[2]);
    StorePosition(fields.Edit12, helper.Values[1]);
    StoreRotation(fields.Edit13, helper.Values[3]);
  } catch (const EConvertError& e) {
    error = e.what();
  }
  TTemplateEdit edit;
  // Only a real difference creates a command, so pressing Enter with nothing changed leaves the
  // undo stack alone. Error is still passed back either way.
  if (!SameTemplate(helper, templates[selection])) {
    TTemplateList next = templates;
    next[selection] = std::move(helper);
    edit = Edit("Edit Spline Template", templates, selection, std::move(next), selection);
  }
  edit.Error = std::move(error);
  return edit;
}

TTemplateEdit MakeCreateTemplateEdit(TTemplateList& templates, int& selection, const std::string& path) {
  TTemplateList next = templates;
  // A default TSplineHelper; the new entry is last, and its index becomes the selection.
  TSplineHelper helper;
  helper.Path = path;
  next.push_back(std::move(helper));
  const int created = static_cast<int>(next.size()) - 1;
  return Edit("Create Spline Template", templates, selection, std::move(next), created);
}

TTemplateEdit MakeDeleteTemplateEdit(TTemplateList& templates, int& selection) {
  if (!IsSelected(templates, selection)) return {};
  TTemplateList next = templates;
  next.erase(next.begin() + selection);
  // Deleting index 2 of three templates selects min(2, 1) = 1; deleting index 0 of three keeps 0;
  // deleting the only template gives -1.
  const int nextSelection = next.empty() ? -1 : std::min(selection, static_cast<int>(next.size()) - 1);
  return Edit("Delete Spline Template", templates, selection, std::move(next), nextSelection);
}

bool TemplateInsideMainFolder(const std::string& path, const std::string& mainFolder) {
  // The backslash makes "C:\Main2\a.sli" fail to match main folder "C:\Main", and a path equal to
  // the folder itself is too short to match.
  const std::string prefix = mainFolder + "\\";
  return path.size() >= prefix.size() &&
         SameTextNoCase(std::string_view(path).substr(0, prefix.size()), prefix);
}

std::vector<std::string> TemplatesOutsideMainFolder(const TTemplateList& templates,
                                                    const std::string& mainFolder) {
  std::vector<std::string> warnings;
  for (const TSplineHelper& helper : templates) {
    if (!TemplateInsideMainFolder(helper.Path, mainFolder))
      warnings.push_back(OutsideMainFolderText(helper.Path, mainFolder));
  }
  return warnings;
}

std::string WarnAboutTemplatesOutsideMainFolder(const TTemplateList& templates,
                                                const std::string& mainFolder) {
  std::string text;
  for (const std::string& warning : TemplatesOutsideMainFolder(templates, mainFolder)) {
    WriteLog(warning, LogLevel::Warning);
    // Warnings are joined with newlines, with none before the first, and each one is also written
    // to the log at warning level.
    if (!text.empty()) text += "\n";
    text += warning;
  }
  return text;
}

}  // namespace zarv::tools::objedit
