// What the mouse does on the view while the "Path Edit" tab shows, without Qt: a left click
// completes towards, or snaps onto, the hovered marker, or picks a path by its strip; while
// "Complete to..." is armed, hovering a marker shows what Complete would build. Edits come
// back as commands for the document's history; the selection and the armed mode are view
// state and change directly.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tools/objedit/core/editor_document.h"
#include "tools/objedit/core/editor_overlay.h"
#include "tools/objedit/core/orbit_camera.h"
#include "tools/objedit/core/path_edits.h"
#include "tools/objedit/core/pick.h"

namespace zarv::tools::objedit {

// Where the pointer was at the click: the hovered marker (an entry of the document's
// PathDisplays.Markers) and the pick ray.
struct TPathPointer {
  std::optional<size_t> HoveredMarker;
  std::optional<TPickRay> Ray;
};

struct TPathClick {
  // Complete or snap: to be executed on the document's history.
  std::unique_ptr<TEditCommand> Command;
  // Why a Complete could not be made; empty otherwise.
  std::string Failure;
  // A path was picked: the document's selection is already moved to it.
  bool SelectionChanged = false;
  // The complete mode was switched off by this click.
  bool CompleteModeEnded = false;
};

// The status line's prefix for a Complete that could not be made.
constexpr const char* CompleteFailurePrefix = "Complete to...: ";
// A click beside every marker while "Complete to..." is armed: nothing is picked, the mode
// stays on.
constexpr const char* CompleteMissedText =
    "Complete to...: no path end under the pointer; click a marker, or Complete to... again to stop";

// Told with a Complete that fails only in the orientation asked for: the end markers of a
// path point out of it, so arriving at a path's end needs Shift.
constexpr const char* HoldShiftHint = "hold Shift to arrive against the marker's direction";
constexpr const char* ReleaseShiftHint = "release Shift to arrive along the marker's direction";
// The ghost's colour when it shows the path the other orientation would build: a click now
// would fail, a click with Shift toggled builds what is shown.
constexpr platform::D3DCOLOR OtherOrientationGhostColor = platform::D3DCOLOR_XRGB(200, 60, 255);

// The status text of a Complete towards `marker` that failed with `error`, with the Shift
// hint when the other orientation would succeed.
std::string CompleteFailureText(const TEditorDocument& document, const TPathMarker& marker, bool shift,
                                const std::string& error);

// The left button on the view with the path tab showing. With a marker hovered and a path
// selected: in the complete mode, Complete towards it (Shift: arriving against the marker's
// heading) and the mode goes off whether or not it worked; else with Ctrl, snap the
// selected path's start onto it (Shift: keep the marker's heading). In the complete mode a
// click beside every marker picks nothing and keeps the mode (CompleteMissedText). Otherwise
// the nearest other path under the pointer becomes the selection; a click on the selected
// path keeps it, and a click on empty ground clears it.
TPathClick PathLeftClick(TEditorDocument& document, const TPathPointer& pointer,
                         const TKeyModifiers& modifiers);

// The marker the pointer hovers, if it names one of the document's markers.
const TPathMarker* HoveredPathMarker(const TEditorDocument& document, const std::optional<size_t>& hovered);

// The ghost of "Complete to...": while the mode is on, a path is selected and a marker is
// hovered, the strips Complete would write (at true width) or, when it cannot, the reason in
// the status text. When only the other orientation works, the ghost shows what it would
// write, in OtherOrientationGhostColor, and the status text says to hold or release Shift.
// Otherwise no ghost, and the status text is `idleText`. Only the ghost, its colour and the
// status text of the overlay are touched.
void ShowCompletePreview(const TEditorDocument& document, const std::optional<size_t>& hovered, bool shift,
                         const std::string& idleText, TEditorOverlay& overlay);

}  // namespace zarv::tools::objedit
