/*
 * Turns left clicks and hovering on the path tab into document changes. A marker click with a
 * selected path becomes a Complete or snap command, while other clicks pick a path by its strip
 * and move the selection directly. Failure texts and the preview both use FailureTextWithHint,
 * which tries the other Shift orientation to decide whether to offer the hint.
 */
#include "tools/objedit/core/path_tab_state.h"

#include "tools/objedit/core/path_picking.h"

namespace zarv::tools::objedit {
namespace {

// True only when SelectedPath names an existing crossing path of a loaded object. It is false for
// -1 and for an index past the list.
bool HasSelectedPath(const TEditorDocument& document) {
  return document.HasObject() && document.SelectedPath >= 0 &&
         static_cast<size_t>(document.SelectedPath) < document.Object->CrossingPaths.size();
}

TPathClick ClickOnMarker(TEditorDocument& document, const TPathMarker& marker,
                         const TKeyModifiers& modifiers) {
  TPathClick click;
  TPathList& paths = document.Object->CrossingPaths;
  // The mode is switched off before anything is built, so it ends whether the Complete succeeds or
  // not.
  if (document.CompleteMode) {
    document.CompleteMode = false;
    click.CompleteModeEnded = true;
    TPathEdit edit = MakeCompletePathEdit(paths, document.SelectedPath, marker, modifiers.Shift);
    click.Command = std::move(edit.Command);
    if (!edit.Error.empty())
      click.Failure = CompleteFailureText(document, marker, modifiers.Shift, edit.Error);
    return click;
  }
  // Outside the complete mode the click snaps, and only the command of the snap edit is taken.
  click.Command = MakeSnapPathEdit(paths, document.SelectedPath, marker, modifiers.Shift).Command;
  return click;
}

std::string FailureTextWithHint(const std::string& error, bool shift, bool otherOrientationWorks) {
  std::string text = CompleteFailurePrefix + error;
  // For example, a failure without Shift that Shift would fix reads the prefix, the error, then ";
  // " and HoldShiftHint.
  if (otherOrientationWorks) text += std::string("; ") + (shift ? ReleaseShiftHint : HoldShiftHint);
  return text;
}

}  // namespace

std::string CompleteFailureText(const TEditorDocument& document, const TPathMarker& marker, bool shift,
                                const std::string& error) {
  // Without a selected path there is no other orientation to try, so no hint is added.
  if (!HasSelectedPath(document)) return CompleteFailurePrefix + error;
  const TCompletePreview other =
      PreviewComplete(document.Object->CrossingPaths, document.SelectedPath, marker, !shift);
  return FailureTextWithHint(error, shift, !other.Paths.empty());
}

const TPathMarker* HoveredPathMarker(const TEditorDocument& document, const std::optional<size_t>& hovered) {
  // An absent or out-of-range hover index gives null.
  if (!hovered || *hovered >= document.PathDisplays.Markers.size()) return nullptr;
  return &document.PathDisplays.Markers[*hovered];
}

TPathClick PathLeftClick(TEditorDocument& document, const TPathPointer& pointer,
                         const TKeyModifiers& modifiers) {
  if (!document.HasObject()) return {};
  const TPathMarker* marker = HoveredPathMarker(document, pointer.HoveredMarker);
  // A marker click needs Ctrl to snap, but in the complete mode any marker click completes.
  if (marker && HasSelectedPath(document) && (document.CompleteMode || modifiers.Ctrl)) {
    // A copy: the command's build must not see the display list it is about to change.
    return ClickOnMarker(document, TPathMarker(*marker), modifiers);
  }
  TPathClick click;
  if (document.CompleteMode && HasSelectedPath(document)) {
    // A missed marker must not move the selection the mode completes from.
    click.Failure = CompleteMissedText;
    return click;
  }
  if (!pointer.Ray) return click;
  const TPathList& paths = document.Object->CrossingPaths;
  const std::optional<int> picked =
      PickPathStrip(paths, document.PathDisplays, *pointer.Ray, document.SelectedPath);
  if (picked) {
    document.SelectedPath = *picked;
  } else if (document.SelectedPath < 0 || PickPathStrip(paths, document.PathDisplays, *pointer.Ray, -1)) {
    return click;  // nothing selected, or a click on the selected path itself
  } else {
    document.SelectedPath = -1;
  }
  // The path displays are rebuilt only when the selection actually changed.
  document.RebuildPathDisplays();
  click.SelectionChanged = true;
  return click;
}

void ShowCompletePreview(const TEditorDocument& document, const std::optional<size_t>& hovered, bool shift,
                         const std::string& idleText, TEditorOverlay& overlay) {
  // Ghost, colour and status text are reset first, so each early return leaves the idle state.
  overlay.GhostStrips.clear();
  overlay.GhostColor.reset();
  overlay.StatusText = idleText;
  const TPathMarker* marker = HoveredPathMarker(document, hovered);
  if (!document.CompleteMode || !marker || !HasSelectedPath(document)) return;
  const TPathList& paths = document.Object->CrossingPaths;
  const TCompletePreview preview = PreviewComplete(paths, document.SelectedPath, *marker, shift);
  if (!preview.Paths.empty()) {
    overlay.GhostStrips = BuildPathDisplays(preview.Paths, -1, true, {}).Strips;
    overlay.StatusText.clear();
    return;
  }
  // Show the path Shift would build, so the hint below has something to point at.
  const TCompletePreview other = PreviewComplete(paths, document.SelectedPath, *marker, !shift);
  overlay.StatusText = FailureTextWithHint(preview.Error, shift, !other.Paths.empty());
  if (other.Paths.empty()) return;
  overlay.GhostStrips = BuildPathDisplays(other.Paths, -1, true, {}).Strips;
  // The distinct colour marks this ghost as what a click with Shift toggled would build, not what
  // a click now does.
  overlay.GhostColor = OtherOrientationGhostColor;
}

}  // namespace zarv::tools::objedit
