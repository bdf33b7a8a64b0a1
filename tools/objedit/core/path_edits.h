// The edits of the "Path Edit" tab as commands on the undo stack, over the object's list of
// crossing paths and the selected path number (-1 for none). Each builds its new list
// first; nothing is touched until the stack runs the command, and undo brings back both
// the list and the selection as they were.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/objects/scenery/object_paths.h"
#include "tools/objedit/core/complete_solver.h"
#include "tools/objedit/core/path_fields.h"
#include "tools/objedit/core/path_markers.h"
#include "tools/objedit/core/undo_stack.h"

namespace zarv::tools::objedit {

using TPathList = std::vector<engine::TObjectPathInfo>;

// What an edit comes to: the command to execute (none when nothing would change) and,
// when the edit could not be made in full, why (for a message or the status bar).
struct TPathEdit {
  std::unique_ptr<TEditCommand> Command;
  std::string Error;
};

// The first path of an object: straight, 10 m long, 2.5 m wide, no traffic light.
engine::TObjectPathInfo FirstNewPath();

// "Create new Path": the first path, or a continuation of the selected one; the new path
// is appended and selected.
TPathEdit MakeCreatePathEdit(TPathList& paths, int& selection);

// "Delete act. Path": removes the selected path. Blocked-path entries of the other paths
// that named it are dropped and the ones naming later paths move down with them. The
// selection stays at the same number, or the new last path.
TPathEdit MakeDeletePathEdit(TPathList& paths, int& selection);
// The blocked-path renumbering of a deletion, on its own.
void RenumberBlockedPathsAfterDelete(TPathList& paths, int deleted);

// Ctrl-click on a marker: the selected path starts at the marker heading away from it, as
// a continuation of the marker's path (with `keepMarkerHeading`, Ctrl+Shift: along the
// marker's heading, back into the marker's path). The start gradient is the gradient the
// marker's path has in the snapped path's direction.
TPathEdit MakeSnapPathEdit(TPathList& paths, int& selection, const TPathMarker& marker,
                           bool keepMarkerHeading);

// "Complete to..." towards a marker (with `reverseTarget`, Shift: arriving against the
// marker's heading): the selected path becomes the first written piece, further pieces
// become new paths after it, the last one is selected. One command for all of it; on
// failure no command and the reason in Error.
TPathEdit MakeCompletePathEdit(TPathList& paths, int& selection, const TPathMarker& marker,
                               bool reverseTarget);
// What Complete would write, without writing it: for the ghost strip while a marker is
// hovered in the complete mode, or the failure text for the status bar.
struct TCompletePreview {
  TPathList Paths;    // the selected path rewritten, then the new paths; empty on failure
  std::string Error;  // empty on success
};
TCompletePreview PreviewComplete(const TPathList& paths, int selection, const TPathMarker& marker,
                                 bool reverseTarget);
// The pose Complete aims for: the marker's position and heading (+180 when reversed).
engine::PathPose CompleteTargetOf(const TPathMarker& marker, bool reverseTarget);

// Enter in a field, or a user change of a box: stores the fields into the selected path in
// the field order; a bad number stops the store there (the fields before it are kept) and
// its conversion text comes back in Error.
TPathEdit MakeApplyFieldsEdit(TPathList& paths, int& selection, const TPathFields& fields);

// Enter in the angle field: the selected path's length becomes the arc of that angle (a
// straight path gets radius 100 first). A bad number, an angle that gives a length no path
// can have, or the angle text as the path shows it (not changed) changes nothing.
TPathEdit MakeAngleEdit(TPathList& paths, int& selection, const std::string& angleText);

}  // namespace zarv::tools::objedit
