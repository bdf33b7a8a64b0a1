// The "Spline Templates" tab's edits as commands on the undo stack, over the object's
// spline templates and the selected template number (-1 for none), and what the tab's
// fields show for a template.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/objects/scenery/compl_map_obj.h"
#include "tools/common/namespaces.h"
#include "tools/objedit/core/undo_stack.h"

namespace zarv::tools::objedit {

constexpr const char* DeleteTemplateQuestion = "Do you really want to delete this spline template?";

using TTemplateList = std::vector<engine::TSplineHelper>;

// The tab's fields as plain texts.
struct TTemplateFields {
  std::string Edit9;   // path of the .sli file
  std::string Edit10;  // x: first float
  std::string Edit11;  // y (horizontal): third float
  std::string Edit12;  // z (height): second float
  std::string Edit13;  // rotation: 360 - heading
};

// RefreshFields for a template: positions with three decimals, 360 - heading with two.
TTemplateFields TemplateToFields(const engine::TSplineHelper& helper);

struct TTemplateEdit {
  std::unique_ptr<TEditCommand> Command;  // none when nothing would change
  std::string Error;                      // the conversion text of a bad number
};

// Enter in Edit9 .. Edit13 (or a file chosen with "Load..."): the selected template takes
// the path, then x, y, height and rotation in that order; a bad number stops there with
// its conversion text (the path and the numbers before it are stored). A field still
// showing its stored value keeps it exactly.
TTemplateEdit MakeApplyTemplateEdit(TTemplateList& templates, int& selection, const TTemplateFields& fields);
// "Create": a template at the origin, heading 0, whose path is `path`, appended and selected.
TTemplateEdit MakeCreateTemplateEdit(TTemplateList& templates, int& selection, const std::string& path);
// "Delete" (after the question): removes the selected template; the selection stays at
// the same number, or moves to the new last template, or none.
TTemplateEdit MakeDeleteTemplateEdit(TTemplateList& templates, int& selection);

// True when the template file lies in mainFolder (the object's), so a save can write its
// path (relative to the main folder, letter case ignored).
bool TemplateInsideMainFolder(const std::string& path, const std::string& mainFolder);
// One warning per template whose file lies outside the main folder: the save would write
// it with an empty path. Empty when all are inside.
std::vector<std::string> TemplatesOutsideMainFolder(const TTemplateList& templates,
                                                    const std::string& mainFolder);
// The same as one text for a message box (empty when there is nothing to say); each
// warning is also logged.
std::string WarnAboutTemplatesOutsideMainFolder(const TTemplateList& templates,
                                                const std::string& mainFolder);

}  // namespace zarv::tools::objedit
