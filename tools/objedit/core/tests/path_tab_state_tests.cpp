#include "tools/objedit/core/path_tab_state.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tools/objedit/core/near_miss_overlay.h"

namespace zarv::tools::objedit {
using namespace zarv::platform;

using namespace zarv::engine;

namespace {

TObjectPathInfo MakePath(Vector3f start, float heading, float radius, float length, float width = 3) {
  TObjectPathInfo path;
  path.StartPos = start;
  path.Heading = heading;
  path.Radius = radius;
  path.Length = length;
  path.PathWidth = width;
  path.TrafficLight = -1;
  return path;
}

// Where a straight of 60 m, a right arc of the solver's largest radius turning 2 degrees and
// another straight of 60 m lead from the origin heading north: the solver needs all three
// pieces for it (a sharper turn takes the widest arc that fits and one straight).
PathPose ThreePieceTarget() {
  TObjectPathInfo guide = MakePath({0, 0, 0}, 0, 0, 60);
  PathPose at = EvaluatePath(guide, 60);
  guide = MakePath(at.Position, at.Heading, CompleteMaxRadius, DegToRad(2) * CompleteMaxRadius);
  at = EvaluatePath(guide, guide.Length);
  guide = MakePath(at.Position, at.Heading, 0, 60);
  return EvaluatePath(guide, 60);
}

TObjectPathInfo PathStartingAt(const PathPose& pose) {
  return MakePath(pose.Position, pose.Heading, 0, 10);
}

TPickRay RayDownAt(float x, float z) {
  return TPickRay{Vector3f{x, 100, z}, Vector3f{0, -200, 0}};
}

// A document holding only crossing paths, as the path tab sees it.
class PathTabStateTest : public ::testing::Test {
 protected:
  void Open(TPathList paths, int selection) {
    document.Object = std::make_unique<TComplMapObj>(document.Content);
    document.Object->CrossingPaths = std::move(paths);
    document.SelectedPath = selection;
    document.RebuildPathDisplays();
  }
  TPathList& Paths() { return document.Object->CrossingPaths; }

  // Runs the click's command as the window does; true when there was one and it ran.
  bool Execute(TPathClick& click) {
    if (!click.Command) return false;
    const bool done = document.UndoStack.Execute(std::move(click.Command)).Done;
    document.RebuildPathDisplays();
    return done;
  }
  bool Undo() {
    const bool done = document.UndoStack.Undo().Done;
    document.RebuildPathDisplays();
    return done;
  }

  TEditorDocument document;
};

TEST_F(PathTabStateTest, ClickWithoutObjectDoesNothing) {
  TPathClick click = PathLeftClick(document, {0, RayDownAt(0, 0)}, {});
  EXPECT_EQ(click.Command, nullptr);
  EXPECT_FALSE(click.SelectionChanged);
}

TEST_F(PathTabStateTest, AClickOnAStripSelectsItsPath) {
  Open({MakePath({0, 0, 0}, 0, 0, 20), MakePath({10, 0, 0}, 0, 0, 20)}, 0);
  TPathClick click = PathLeftClick(document, {std::nullopt, RayDownAt(10, 5)}, {});
  EXPECT_TRUE(click.SelectionChanged);
  EXPECT_EQ(click.Command, nullptr);
  EXPECT_EQ(document.SelectedPath, 1);
  // The new selection is drawn at its true width at once.
  EXPECT_EQ(document.PathDisplays.Strips[1].LateralScale, 3);
  EXPECT_EQ(document.PathDisplays.Strips[0].LateralScale, NarrowPathWidth);
  // A click on the selected path keeps it; one beside every path clears the selection.
  click = PathLeftClick(document, {std::nullopt, RayDownAt(10, 5)}, {});
  EXPECT_FALSE(click.SelectionChanged);
  EXPECT_EQ(document.SelectedPath, 1);
  click = PathLeftClick(document, {std::nullopt, RayDownAt(5, 5)}, {});
  EXPECT_TRUE(click.SelectionChanged);
  EXPECT_EQ(document.SelectedPath, -1);
  EXPECT_EQ(document.PathDisplays.Strips[1].LateralScale, NarrowPathWidth);
  // Nothing is recorded either way.
  EXPECT_EQ(document.UndoStack.Count(), 0u);
}

TEST_F(PathTabStateTest, CtrlClickOnAMarkerSnapsTheSelectedPath) {
  // Path 0 ends at (0, 0, 20) heading north; path 1 lies elsewhere, heading east.
  Open({MakePath({0, 0, 0}, 0, 0, 20), MakePath({30, 0, 5}, 90, 0, 10)}, 1);
  const size_t endOfPath0 = 1;
  struct Case {
    bool Shift;
    float Heading;
  };
  // Ctrl: the selected path continues path 0 (heading on north); Ctrl+Shift: it keeps the
  // marker's heading (back into path 0).
  for (const Case& c : {Case{false, 0}, Case{true, 180}}) {
    TPathClick click = PathLeftClick(document, {endOfPath0, RayDownAt(30, 5)}, {c.Shift, true, false});
    ASSERT_TRUE(Execute(click));
    EXPECT_FLOAT_EQ(Paths()[1].StartPos.z, 20);
    EXPECT_NEAR(Paths()[1].StartPos.x, 0, 1e-5);
    EXPECT_NEAR(std::fabs(Paths()[1].Heading), c.Heading, 1e-4) << c.Shift;
    EXPECT_EQ(document.SelectedPath, 1);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Paths()[1].StartPos.x, 30);
  }
  // Without Ctrl the click on a marker picks as any other click.
  TPathClick plain = PathLeftClick(document, {endOfPath0, RayDownAt(0, 19)}, {});
  EXPECT_EQ(plain.Command, nullptr);
  EXPECT_TRUE(plain.SelectionChanged);
  EXPECT_EQ(document.SelectedPath, 0);
}

TEST_F(PathTabStateTest, CompleteOnAMarkerIsOneUndoStepAndEndsTheMode) {
  const PathPose target = ThreePieceTarget();
  Open({MakePath({0, 0, 0}, 0, 0, 5), PathStartingAt(target)}, 0);
  document.CompleteMode = true;
  const size_t startOfPath1 = 2;
  TPathClick click = PathLeftClick(document, {startOfPath1, std::nullopt}, {});
  EXPECT_TRUE(click.CompleteModeEnded);
  EXPECT_FALSE(document.CompleteMode);
  EXPECT_TRUE(click.Failure.empty());
  ASSERT_TRUE(Execute(click));
  ASSERT_EQ(Paths().size(), 4u);
  EXPECT_EQ(document.UndoStack.Count(), 1u);
  EXPECT_EQ(document.SelectedPath, 3);
  // The last piece ends at path 1's start, heading into it.
  const PathPose end = EvaluatePath(Paths()[3], Paths()[3].Length);
  EXPECT_NEAR(end.Position.x, target.Position.x, CompleteReachDistance);
  EXPECT_NEAR(end.Position.z, target.Position.z, CompleteReachDistance);
  EXPECT_NEAR(WrapToRange(end.Heading, 360, 0), 2, 0.01);
  EXPECT_NEAR(Paths()[2].Radius, CompleteMaxRadius, 1);
  // The ends now join: no open end between them, no near miss.
  EXPECT_TRUE(NearMissEntries(Paths()).empty());
  ASSERT_TRUE(Undo());
  EXPECT_EQ(Paths().size(), 2u);
  EXPECT_EQ(document.SelectedPath, 0);
}

TEST_F(PathTabStateTest, AFailedCompleteChangesNothingButEndsTheMode) {
  // A target behind the start; Shift turns the heading of one ahead by 180 degrees.
  Open({MakePath({0, 0, 0}, 0, 0, 5), MakePath({0, 0, -30}, 0, 0, 10), MakePath({0, 0, 30}, 0, 0, 10)}, 0);
  struct Case {
    size_t Marker;
    bool Shift;
    const char* Failure;
  };
  for (const Case& c : {Case{2, false, "Complete to...: the target lies behind the start"},
                        Case{4, true,
                             "Complete to...: the turn is 180 degrees or more; release Shift to arrive along "
                             "the marker's direction"},
                        Case{5, false,
                             "Complete to...: the turn is 180 degrees or more; hold Shift to arrive against "
                             "the marker's direction"}}) {
    document.CompleteMode = true;
    TPathClick click = PathLeftClick(document, {c.Marker, std::nullopt}, {c.Shift, false, false});
    EXPECT_EQ(click.Command, nullptr);
    EXPECT_EQ(click.Failure, c.Failure);
    EXPECT_TRUE(click.CompleteModeEnded);
    EXPECT_FALSE(document.CompleteMode);
  }
  EXPECT_EQ(Paths().size(), 3u);
  EXPECT_EQ(Paths()[0].Length, 5);
  EXPECT_EQ(document.UndoStack.Count(), 0u);
}

TEST_F(PathTabStateTest, TheCompleteModeStaysOnForClicksBesideMarkers) {
  Open({MakePath({0, 0, 0}, 0, 0, 5), MakePath({10, 0, 0}, 0, 0, 10)}, 0);
  document.CompleteMode = true;
  // A missed marker does not pick the path beneath: the mode completes from the selection.
  TPathClick click = PathLeftClick(document, {std::nullopt, RayDownAt(10, 5)}, {});
  EXPECT_FALSE(click.SelectionChanged);
  EXPECT_EQ(click.Failure, CompleteMissedText);
  EXPECT_EQ(document.SelectedPath, 0);
  EXPECT_TRUE(document.CompleteMode);
}

TEST_F(PathTabStateTest, HoveringInTheCompleteModeShowsTheGhostOrWhyNot) {
  Open({MakePath({0, 0, 0}, 0, 0, 5), PathStartingAt(ThreePieceTarget()), MakePath({0, 0, -30}, 0, 0, 10)},
       0);
  TEditorOverlay overlay;
  // Not armed: nothing but the idle text.
  ShowCompletePreview(document, size_t{2}, false, "idle", overlay);
  EXPECT_TRUE(overlay.GhostStrips.empty());
  EXPECT_EQ(overlay.StatusText, "idle");

  document.CompleteMode = true;
  ShowCompletePreview(document, size_t{2}, false, "idle", overlay);
  ASSERT_EQ(overlay.GhostStrips.size(), 3u);
  EXPECT_EQ(overlay.StatusText, "");
  EXPECT_EQ(overlay.GhostStrips[0].Position.x, 0);
  EXPECT_NEAR(overlay.GhostStrips[1].CoordSystem.Radius, CompleteMaxRadius, 1);
  // Ghosts are drawn at the true width of the path they would write.
  EXPECT_EQ(overlay.GhostStrips[2].LateralScale, 3);

  ShowCompletePreview(document, size_t{4}, false, "idle", overlay);
  EXPECT_TRUE(overlay.GhostStrips.empty());
  EXPECT_EQ(overlay.StatusText, "Complete to...: the target lies behind the start");
  // A hover that names no marker shows nothing.
  ShowCompletePreview(document, size_t{99}, false, "idle", overlay);
  EXPECT_TRUE(overlay.GhostStrips.empty());
  EXPECT_EQ(overlay.StatusText, "idle");
  // Nothing was written.
  EXPECT_EQ(Paths().size(), 3u);
  EXPECT_EQ(document.UndoStack.Count(), 0u);
}

TEST_F(PathTabStateTest, WhenOnlyTheOtherOrientationWorksTheGhostShowsItInItsOwnColour) {
  // Path 2 runs ahead of path 0: its start (marker 4) is reached along its heading, its end
  // (marker 5) only against the end marker's heading, that is with Shift.
  Open({MakePath({0, 0, 0}, 0, 0, 5), MakePath({0, 0, -30}, 0, 0, 10), MakePath({0, 0, 30}, 0, 0, 10)}, 0);
  document.CompleteMode = true;
  struct Case {
    size_t Marker;
    bool Shift;
    size_t Strips;
    std::optional<D3DCOLOR> Colour;
    const char* Status;
  };
  for (const Case& c :
       {Case{4, false, 1, std::nullopt, ""}, Case{5, true, 1, std::nullopt, ""},
        Case{5, false, 1, OtherOrientationGhostColor,
             "Complete to...: the turn is 180 degrees or more; hold Shift to arrive against the marker's "
             "direction"},
        Case{4, true, 1, OtherOrientationGhostColor,
             "Complete to...: the turn is 180 degrees or more; release Shift to arrive along the marker's "
             "direction"},
        Case{2, false, 0, std::nullopt, "Complete to...: the target lies behind the start"},
        Case{2, true, 0, std::nullopt, "Complete to...: the turn is 180 degrees or more"}}) {
    SCOPED_TRACE(testing::Message() << "marker " << c.Marker << " shift " << c.Shift);
    TEditorOverlay overlay;
    ShowCompletePreview(document, c.Marker, c.Shift, "idle", overlay);
    EXPECT_EQ(overlay.GhostStrips.size(), c.Strips);
    EXPECT_EQ(overlay.GhostColor, c.Colour);
    EXPECT_EQ(overlay.StatusText, c.Status);
  }
  // The coloured ghost is what the toggled click builds: a straight to the end of path 2.
  TEditorOverlay overlay;
  ShowCompletePreview(document, size_t{5}, false, "idle", overlay);
  TEditorOverlay shifted;
  ShowCompletePreview(document, size_t{5}, true, "idle", shifted);
  ASSERT_EQ(overlay.GhostStrips.size(), 1u);
  ASSERT_EQ(shifted.GhostStrips.size(), 1u);
  EXPECT_NEAR(overlay.GhostStrips[0].Length, 40, 0.01);
  EXPECT_EQ(overlay.GhostStrips[0].Length, shifted.GhostStrips[0].Length);
  EXPECT_EQ(overlay.GhostStrips[0].Position.z, shifted.GhostStrips[0].Position.z);
  EXPECT_EQ(overlay.GhostStrips[0].Heading, shifted.GhostStrips[0].Heading);
  // Leaving the marker takes the colour away with the ghost.
  ShowCompletePreview(document, std::nullopt, false, "idle", overlay);
  EXPECT_TRUE(overlay.GhostStrips.empty());
  EXPECT_FALSE(overlay.GhostColor);
  EXPECT_EQ(document.UndoStack.Count(), 0u);
}

}  // namespace
}  // namespace zarv::tools::objedit
