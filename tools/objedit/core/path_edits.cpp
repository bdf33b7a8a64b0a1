/*
 * Builds undo commands for path edits as whole replacement lists. Each maker copies the list,
 * changes the copy, and hands the list and selection to a swap command bound by reference to the
 * caller's variables. A maker returns an empty edit when no path is selected. It returns a refused
 * edit, an error with no command, when the change cannot be made. Complete runs the solver through
 * PreviewComplete, so the ghost preview and the written paths come from the same code.
 */
#include "tools/objedit/core/path_edits.h"

#include <cmath>
#include <utility>

#include "engine/foundation/numbers.h"

namespace zarv::tools::objedit {
using namespace zarv::engine;

namespace {

bool IsSelected(const TPathList& paths, int selection) {
  // A selection counts only when it indexes the list; -1 and stale numbers past the end fail.
  return selection >= 0 && static_cast<size_t>(selection) < paths.size();
}

TPathEdit Edit(std::string text, TPathList& paths, int& selection, TPathList newPaths, int newSelection) {
  TPathEdit edit;
  // The tie binds the caller's list and selection by reference; the tuple holds the new values the
  // command swaps in.
  edit.Command = MakeSwapCommand(std::move(text), std::tie(paths, selection),
                                 std::tuple(std::move(newPaths), newSelection));
  edit.Command->Changes = TDocumentChange{.Paths = true, .Selection = true};
  return edit;
}

TPathEdit Refused(std::string error) {
  TPathEdit edit;
  edit.Error = std::move(error);
  return edit;
}

bool SameBlockedPaths(const std::vector<TBlockedPath>& a, const std::vector<TBlockedPath>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].PathNumber != b[i].PathNumber || a[i].Mode != b[i].Mode) return false;
  }
  return true;
}

bool SamePoint(const Vector3f& a, const Vector3f& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Compares every stored field exactly, and blocked paths by number and mode, so any change to any
// value counts.
bool SamePath(const TObjectPathInfo& a, const TObjectPathInfo& b) {
  return SamePoint(a.StartPos, b.StartPos) && a.Heading == b.Heading && a.Radius == b.Radius &&
         a.Length == b.Length && a.GradeStart == b.GradeStart && a.GradeEnd == b.GradeEnd &&
         a.PathType == b.PathType && a.PathWidth == b.PathWidth && a.PathDirection == b.PathDirection &&
         a.Blinker == b.Blinker && a.TrafficLight == b.TrafficLight &&
         SameBlockedPaths(a.BlockedPaths, b.BlockedPaths) && a.CrossingProblem == b.CrossingProblem;
}

// A selection that stays at the same number after a deletion, or moves to the new last path.
int SelectionAfterDelete(int selection, size_t remaining) {
  if (remaining == 0) return -1;
  // Deleting path 3 of 4 leaves 3 paths and selects 2; deleting path 1 of 4 keeps selection 1.
  return std::min(selection, static_cast<int>(remaining) - 1);
}

}  // namespace

TObjectPathInfo FirstNewPath() {
  TObjectPathInfo path;
  path.Length = 10;
  path.PathWidth = 2.5f;
  path.TrafficLight = -1;
  return path;
}

TPathEdit MakeCreatePathEdit(TPathList& paths, int& selection) {
  TPathList next = paths;
  // With a valid selection the new path continues it; otherwise it is the first-path default.
  // Either way it is selected as the last index.
  next.push_back(IsSelected(paths, selection) ? ContinuationOf(paths[selection]) : FirstNewPath());
  const int created = static_cast<int>(next.size()) - 1;
  return Edit("Create Path", paths, selection, std::move(next), created);
}

void RenumberBlockedPathsAfterDelete(TPathList& paths, int deleted) {
  for (TObjectPathInfo& path : paths) {
    std::vector<TBlockedPath> kept;
    // Deleting path 2: entries naming 2 are dropped, 3 becomes 2, and 1 stays.
    for (TBlockedPath blocked : path.BlockedPaths) {
      if (blocked.PathNumber == deleted) continue;
      if (blocked.PathNumber > deleted) --blocked.PathNumber;
      kept.push_back(blocked);
    }
    path.BlockedPaths = std::move(kept);
  }
}

TPathEdit MakeDeletePathEdit(TPathList& paths, int& selection) {
  if (!IsSelected(paths, selection)) return {};
  TPathList next = paths;
  next.erase(next.begin() + selection);
  // Renumbering runs on the list after the erase, so the deleted path's own entries are already
  // gone.
  RenumberBlockedPathsAfterDelete(next, selection);
  const int nextSelection = SelectionAfterDelete(selection, next.size());
  return Edit("Delete Path", paths, selection, std::move(next), nextSelection);
}

TPathEdit MakeSnapPathEdit(TPathList& paths, int& selection, const TPathMarker& marker,
                           bool keepMarkerHeading) {
  if (!IsSelected(paths, selection)) return {};
  TPathList next = paths;
  TObjectPathInfo& path = next[selection];
  path.StartPos = marker.Position;
  // Without keepMarkerHeading the heading is turned by 180 degrees, then wrapped by
  // WrapPathHeading.
  path.Heading = WrapPathHeading(keepMarkerHeading ? marker.Heading : marker.Heading + 180.0f);
  // Away from the marker's path its gradient counts the other way round.
  path.GradeStart = keepMarkerHeading ? marker.Grade : -marker.Grade;
  return Edit("Snap Path", paths, selection, std::move(next), selection);
}

PathPose CompleteTargetOf(const TPathMarker& marker, bool reverseTarget) {
  PathPose target;
  target.Position = marker.Position;
  // The reversed heading is left unwrapped here.
  target.Heading = reverseTarget ? marker.Heading + 180.0f : marker.Heading;
  return target;
}

TCompletePreview PreviewComplete(const TPathList& paths, int selection, const TPathMarker& marker,
                                 bool reverseTarget) {
  TCompletePreview preview;
  if (!IsSelected(paths, selection)) return preview;
  const TObjectPathInfo& selected = paths[selection];
  const PathPose start{selected.StartPos, selected.Heading};
  const TCompleteSolution solution = SolveComplete(start, CompleteTargetOf(marker, reverseTarget));
  if (!solution.Solved()) {
    preview.Error = CompleteFailureText(solution.Failure);
    return preview;
  }
  // The solver's pieces are planned into writes, then laid out starting from the selected path.
  preview.Paths = LayOutCompleteWrites(selected, PlanCompleteWrites(solution.Pieces));
  return preview;
}

TPathEdit MakeCompletePathEdit(TPathList& paths, int& selection, const TPathMarker& marker,
                               bool reverseTarget) {
  if (!IsSelected(paths, selection)) return {};
  TCompletePreview preview = PreviewComplete(paths, selection, marker, reverseTarget);
  if (preview.Paths.empty()) return Refused(std::move(preview.Error));
  TPathList next = paths;
  // Extra pieces go to the end of the list, not directly after the selection, so no existing path
  // changes its number.
  next[selection] = preview.Paths.front();
  next.insert(next.end(), preview.Paths.begin() + 1, preview.Paths.end());
  // A single piece keeps the selection; more pieces select the last appended path.
  const int last = preview.Paths.size() > 1 ? static_cast<int>(next.size()) - 1 : selection;
  return Edit("Complete Path", paths, selection, std::move(next), last);
}

TPathEdit MakeApplyFieldsEdit(TPathList& paths, int& selection, const TPathFields& fields) {
  if (!IsSelected(paths, selection)) return {};
  // StoreFields may stop partway. If it stopped before anything changed, its error, possibly
  // empty, comes back without a command.
  TFieldStore store = StoreFields(paths[selection], fields);
  // An apply that changes nothing (a box picked again, a bad first number) is no edit.
  if (SamePath(store.Path, paths[selection])) return Refused(std::move(store.Error));
  TPathList next = paths;
  next[selection] = std::move(store.Path);
  TPathEdit edit = Edit("Edit Path", paths, selection, std::move(next), selection);
  // A partial store still becomes a command, carrying the error of the field that stopped it.
  edit.Error = std::move(store.Error);
  return edit;
}

TPathEdit MakeAngleEdit(TPathList& paths, int& selection, const std::string& angleText) {
  if (!IsSelected(paths, selection)) return {};
  // The shown angle is rounded: writing it back unchanged would move the length.
  if (!FieldChanged(paths[selection], TPathNumberField::Angle, angleText)) return {};
  float angle = 0;
  try {
    angle = StrToFloat32(angleText);
  } catch (const EConvertError& error) {
    return Refused(error.what());
  }
  TPathList next = paths;
  // Changes go to the copy only, so a refused angle leaves the path's radius at 0.
  TObjectPathInfo& path = next[selection];
  // The angle's sign is ignored: the radius says which way the path turns.
  if (path.Radius == 0) path.Radius = 100;
  // Example: 90 degrees on radius 100 gives 157.080 m, and -90 gives the same. An angle of 0 gives
  // length 0, which the range check refuses.
  path.Length = std::fabs(DegToRad(angle) * path.Radius);
  const std::string rangeError =
      PathFieldRangeError(TPathNumberField::Length, path.Length, FloatToStrFixed(path.Length, 3));
  if (!rangeError.empty()) return Refused("Angle: " + angleText + " gives " + rangeError);
  return Edit("Set Angle", paths, selection, std::move(next), selection);
}

}  // namespace zarv::tools::objedit
