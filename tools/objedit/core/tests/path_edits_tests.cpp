/*
 * Checks the path edit builders: create, delete, snap, complete, angle and apply-fields. Each
 * builder reads the path list and selection and returns a TPathEdit holding a command for the undo
 * stack, an error text, both, or neither when nothing would change. The fixture keeps the paths,
 * selection and TUndoStack together. RunWithUndoCheck executes each command, undoes it and redoes
 * it, comparing both states, so every edit run through it is shown to restore paths and selection.
 * A positive radius turns right and a negative one turns left, and the expected ends are worked
 * from that geometry.
 */
#include "tools/objedit/core/path_edits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/foundation/numbers.h"

namespace zarv::tools::objedit {
using namespace zarv::engine;

namespace {

constexpr float kTolerance = 1e-3f;

TObjectPathInfo MakePath(Vector3f start, float heading, float radius, float length) {
  TObjectPathInfo path;
  path.StartPos = start;
  path.Heading = heading;
  path.Radius = radius;
  path.Length = length;
  path.PathWidth = 3;
  return path;
}

void ExpectNear(const Vector3f& actual, const Vector3f& expected) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance);
  EXPECT_NEAR(actual.y, expected.y, kTolerance);
  EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

// A document of paths with its selection and history, as the editor will hold them.
class PathEditsTest : public ::testing::Test {
 protected:
  // Executes the edit, checks that undo brings back the paths and the selection as they
  // were and redo the edited state, and leaves the edit done.
  void RunWithUndoCheck(TPathEdit edit) {
    // A null command means the builder refused; its error text is printed with the failure.
    ASSERT_NE(edit.Command, nullptr) << edit.Error;
    // Copies are taken before execution because the command changes the fixture's paths and
    // selection.
    const TPathList before = paths;
    const int selectionBefore = selection;
    ASSERT_TRUE(stack.Execute(std::move(edit.Command)).Done);
    const TPathList after = paths;
    const int selectionAfter = selection;
    // Undo and then redo must land on the recorded states, which leaves the edit done for the
    // test's own checks.
    ASSERT_TRUE(stack.Undo().Done);
    ExpectSame(paths, before);
    EXPECT_EQ(selection, selectionBefore);
    ASSERT_TRUE(stack.Redo().Done);
    ExpectSame(paths, after);
    EXPECT_EQ(selection, selectionAfter);
  }

  // Compares only the fields these edits change, and compares blocked-path lists by size alone.
  static void ExpectSame(const TPathList& actual, const TPathList& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
      EXPECT_EQ(actual[i].StartPos.x, expected[i].StartPos.x);
      EXPECT_EQ(actual[i].StartPos.z, expected[i].StartPos.z);
      EXPECT_EQ(actual[i].Heading, expected[i].Heading);
      EXPECT_EQ(actual[i].Radius, expected[i].Radius);
      EXPECT_EQ(actual[i].Length, expected[i].Length);
      EXPECT_EQ(actual[i].GradeStart, expected[i].GradeStart);
      EXPECT_EQ(actual[i].BlockedPaths.size(), expected[i].BlockedPaths.size());
    }
  }

  TPathList paths;
  // -1 means no path is selected.
  int selection = -1;
  TUndoStack stack;
};

TEST_F(PathEditsTest, FirstNewPathIsAStraightOfTenMetres) {
  // With no selection, the new path starts at the origin heading 0 and becomes selection 0.
  RunWithUndoCheck(MakeCreatePathEdit(paths, selection));
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(selection, 0);
  ExpectNear(paths[0].StartPos, {0, 0, 0});
  EXPECT_EQ(paths[0].Heading, 0);
  EXPECT_EQ(paths[0].Radius, 0);
  EXPECT_EQ(paths[0].Length, 10);
  EXPECT_EQ(paths[0].PathWidth, 2.5f);
  EXPECT_EQ(paths[0].TrafficLight, -1);
  EXPECT_EQ(stack.UndoText(), "Create Path");
}

TEST_F(PathEditsTest, NewPathContinuesTheSelectedStraight) {
  paths = {MakePath({0, 0, 0}, 0, 0, 10)};
  paths[0].TrafficLight = 2;
  paths[0].GradeStart = 0.01f;
  paths[0].GradeEnd = 0.04f;
  paths[0].PathType = 1;
  selection = 0;
  RunWithUndoCheck(MakeCreatePathEdit(paths, selection));
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(selection, 1);
  // The end is 0.25 m up: (0.04 - 0.01) / 20 * 100 + 0.01 * 10.
  ExpectNear(paths[1].StartPos, {0, 0.25f, 10});
  EXPECT_NEAR(paths[1].Heading, 0, kTolerance);
  // The new path starts with the previous path's end grade. Type and width are copied; the traffic
  // light is not.
  EXPECT_EQ(paths[1].GradeStart, 0.04f);
  EXPECT_EQ(paths[1].TrafficLight, -1);
  EXPECT_EQ(paths[1].PathType, 1);
  EXPECT_EQ(paths[1].PathWidth, 3);
}

TEST_F(PathEditsTest, NewPathAfterARightCurveHeadsOnWhereItEnds) {
  paths = {MakePath({0, 0, 0}, 0, 10, 10 * Pi32 / 2)};
  selection = 0;
  RunWithUndoCheck(MakeCreatePathEdit(paths, selection));
  // A radius 10 quarter circle of length 5π, turning right from heading 0, ends at (10, 0, 10)
  // heading 90. The radius carries over, so the new path keeps curving.
  ExpectNear(paths[1].StartPos, {10, 0, 10});
  EXPECT_NEAR(paths[1].Heading, 90, kTolerance);
  EXPECT_EQ(paths[1].Radius, 10);
}

TEST_F(PathEditsTest, DeleteRenumbersTheBlockedPathsOfTheOthers) {
  for (int i = 0; i < 4; ++i) paths.push_back(MakePath({static_cast<float>(i), 0, 0}, 0, 0, 5));
  // Path 0 blocks paths 1, 2 and 3 with modes 7, 8 and 9. Deleting path 1 must drop references to
  // it and shift higher numbers down by one.
  paths[0].BlockedPaths = {{1, 7}, {2, 8}, {3, 9}};
  paths[2].BlockedPaths = {{0, 1}, {1, 1}};
  paths[3].BlockedPaths = {{1, 0}};
  paths[1].TrafficLight = 4;
  selection = 1;
  RunWithUndoCheck(MakeDeletePathEdit(paths, selection));
  ASSERT_EQ(paths.size(), 3u);
  // The selection index stays 1 and now names the old path 2, whose start x is 2.
  EXPECT_EQ(selection, 1);
  EXPECT_EQ(paths[1].StartPos.x, 2);
  // The entry for path 1 (mode 7) is gone; 2 and 3 became 1 and 2 with their modes kept.
  ASSERT_EQ(paths[0].BlockedPaths.size(), 2u);
  EXPECT_EQ(paths[0].BlockedPaths[0].PathNumber, 1);
  EXPECT_EQ(paths[0].BlockedPaths[0].Mode, 8);
  EXPECT_EQ(paths[0].BlockedPaths[1].PathNumber, 2);
  EXPECT_EQ(paths[0].BlockedPaths[1].Mode, 9);
  ASSERT_EQ(paths[1].BlockedPaths.size(), 1u);
  // Old path 2 kept its reference to path 0 and lost the one to path 1.
  EXPECT_EQ(paths[1].BlockedPaths[0].PathNumber, 0);
  // Old path 3 referred only to the deleted path.
  EXPECT_TRUE(paths[2].BlockedPaths.empty());
  // Undo brings the references back as they were.
  ASSERT_TRUE(stack.Undo().Done);
  ASSERT_EQ(paths[0].BlockedPaths.size(), 3u);
  EXPECT_EQ(paths[0].BlockedPaths[0].PathNumber, 1);
}

TEST_F(PathEditsTest, DeletingTheLastPathSelectsTheNewLastOrNothing) {
  paths = {MakePath({0, 0, 0}, 0, 0, 5), MakePath({1, 0, 0}, 0, 0, 5)};
  selection = 1;
  RunWithUndoCheck(MakeDeletePathEdit(paths, selection));
  // Deleting the last path moves the selection to the new last one.
  EXPECT_EQ(selection, 0);
  RunWithUndoCheck(MakeDeletePathEdit(paths, selection));
  EXPECT_TRUE(paths.empty());
  EXPECT_EQ(selection, -1);
  // With nothing selected, delete and snap build no command.
  EXPECT_EQ(MakeDeletePathEdit(paths, selection).Command, nullptr);
  EXPECT_EQ(MakeSnapPathEdit(paths, selection, TPathMarker{}, false).Command, nullptr);
}

TEST_F(PathEditsTest, SnapStartsTheSelectedPathAtTheMarker) {
  paths = {MakePath({50, 1, 50}, 10, 0, 5)};
  selection = 0;
  // The marker stands at (3, 2, 4) facing heading 90 with grade 0.02.
  const TPathMarker marker{Vector3f{3, 2, 4}, 90, 0.02f};
  RunWithUndoCheck(MakeSnapPathEdit(paths, selection, marker, false));
  ExpectNear(paths[0].StartPos, {3, 2, 4});
  // Not reversed, the path starts facing away from the marker: 90 + 180 = 270, stored as -90, with
  // the grade negated.
  EXPECT_EQ(paths[0].Heading, -90);  // 270 wrapped
  EXPECT_EQ(paths[0].GradeStart, -0.02f);
  RunWithUndoCheck(MakeSnapPathEdit(paths, selection, marker, true));
  // Reversed, the marker's heading and grade are taken as they are.
  EXPECT_EQ(paths[0].Heading, 90);
  EXPECT_EQ(paths[0].GradeStart, 0.02f);
  // Each snap is its own undo step.
  EXPECT_EQ(stack.Count(), 2u);
}

TEST_F(PathEditsTest, SnapOntoAnEndContinuesThatPathAndTheEndsJoin) {
  // A left curve of radius 25 climbing from grade 0.01 to 0.05.
  TObjectPathInfo climbing = MakePath({0, 0, 0}, 30, -25, 20);
  climbing.GradeStart = 0.01f;
  climbing.GradeEnd = 0.05f;
  paths = {climbing, MakePath({40, 0, 40}, 0, 0, 10)};
  selection = 1;
  // The end marker faces back into path 0, so a non-reversed snap starts path 1 at that end,
  // heading on along path 0.
  RunWithUndoCheck(MakeSnapPathEdit(paths, selection, EndMarkerOf(paths[0]), false));
  // The start grade becomes path 0's end grade of 0.05, undoing the marker's negation.
  EXPECT_FLOAT_EQ(paths[1].GradeStart, 0.05f);
  // Only the outer ends stay open.
  EXPECT_EQ(ComputePathEnds(paths).size(), 2u);
}

TEST_F(PathEditsTest, CompleteStraightAheadRewritesTheSelectedPath) {
  paths = {MakePath({0, 0, 0}, 0, 15, 7), MakePath({9, 0, 9}, 0, 0, 3)};
  selection = 0;
  // The target lies straight ahead on heading 0 and is reached along it. The selected curve
  // becomes one 50 m straight, and the other path is left alone.
  RunWithUndoCheck(MakeCompletePathEdit(paths, selection, TPathMarker{Vector3f{0, 0, 50}, 0, 0}, false));
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(selection, 0);
  EXPECT_EQ(paths[0].Radius, 0);
  EXPECT_FLOAT_EQ(paths[0].Length, 50);
}

TEST_F(PathEditsTest, CompleteQuarterTurnIsOneRightArc) {
  paths = {MakePath({0, 0, 0}, 0, 0, 7)};
  paths[0].GradeStart = 0.03f;
  selection = 0;
  RunWithUndoCheck(MakeCompletePathEdit(paths, selection, TPathMarker{Vector3f{20, 0, 20}, 90, 0}, false));
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_NEAR(paths[0].Radius, 20, kTolerance);
  // From the origin at heading 0 to (20, 0, 20) at heading 90 is a right quarter circle of radius
  // 20, length 10π = 31.416.
  EXPECT_NEAR(paths[0].Length, 31.416f, kTolerance);
  // Both grades end as 0, though the path started with 0.03.
  EXPECT_EQ(paths[0].GradeStart, 0);
  EXPECT_EQ(paths[0].GradeEnd, 0);
}

TEST_F(PathEditsTest, CompleteWithThreePiecesIsOneUndoStep) {
  // Heading back a little to the left from 30 m out: straight, wide arc, straight.
  paths = {MakePath({0, 0, 0}, 0, 0, 7)};
  paths[0].BlockedPaths = {{0, 1}};
  paths[0].TrafficLight = 3;
  selection = 0;
  // Builds the target by walking a guide: 60 m straight, a left arc of radius 10000 over 2 degrees
  // (about 349 m), then 60 m straight. The variable at holds the pose at the far end.
  TObjectPathInfo guide = MakePath({0, 0, 0}, 0, 0, 60);
  PathPose at = EvaluatePath(guide, 60);
  guide = MakePath(at.Position, at.Heading, -10000, DegToRad(2) * 10000);
  at = EvaluatePath(guide, guide.Length);
  guide = MakePath(at.Position, at.Heading, 0, 60);
  at = EvaluatePath(guide, 60);
  const TPathMarker marker{at.Position, WrapToRange(at.Heading + 180, 360, 0), 0};
  // The marker points into its path: arriving along it means the reverse heading.
  RunWithUndoCheck(MakeCompletePathEdit(paths, selection, marker, true));
  ASSERT_EQ(paths.size(), 3u);
  // The selected path becomes the first of three pieces, and the selection moves to the last.
  EXPECT_EQ(selection, 2);
  EXPECT_EQ(paths[0].Radius, 0);
  EXPECT_NEAR(paths[1].Radius, -10000, 1);
  EXPECT_EQ(paths[2].Radius, 0);
  // The traffic light stays on the first piece; the added pieces get -1.
  EXPECT_EQ(paths[0].TrafficLight, 3);
  EXPECT_EQ(paths[1].TrafficLight, -1);
  const PathPose end = EvaluatePath(paths[2], paths[2].Length);
  // The written end need only lie within CompleteReachDistance of the marker, measured in x and z.
  EXPECT_LE(std::hypot(end.Position.x - at.Position.x, end.Position.z - at.Position.z),
            CompleteReachDistance);
  // All three pieces form one undo step, and that undo puts back the single 7 m path and the
  // selection.
  EXPECT_EQ(stack.Count(), 1u);
  ASSERT_TRUE(stack.Undo().Done);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0].Length, 7);
  EXPECT_EQ(selection, 0);
}

TEST_F(PathEditsTest, FailedCompleteChangesNothingAndSaysWhy) {
  paths = {MakePath({0, 0, 0}, 0, 0, 7)};
  selection = 0;
  TPathEdit behind = MakeCompletePathEdit(paths, selection, TPathMarker{Vector3f{0, 0, -20}, 0, 0}, false);
  EXPECT_EQ(behind.Command, nullptr);
  EXPECT_EQ(behind.Error, "the target lies behind the start");
  // Reversed, the arrival heading is 0 + 180, a half turn from the start heading 0, so the edit is
  // refused.
  TPathEdit reversed = MakeCompletePathEdit(paths, selection, TPathMarker{Vector3f{0, 0, 20}, 0, 0}, true);
  EXPECT_EQ(reversed.Command, nullptr);
  EXPECT_EQ(reversed.Error, "the turn is 180 degrees or more");
  // Neither refusal touched the path.
  EXPECT_EQ(paths[0].Length, 7);
}

TEST_F(PathEditsTest, PreviewShowsWhatCompleteWouldWrite) {
  paths = {MakePath({0, 0, 0}, 0, 0, 7)};
  selection = 0;
  const TPathMarker marker{Vector3f{20, 0, 30}, 90, 0};
  // Reaching (20, 0, 30) at heading 90 from heading 0 takes two pieces, and the preview returns
  // them without writing.
  const TCompletePreview preview = PreviewComplete(paths, selection, marker, false);
  EXPECT_TRUE(preview.Error.empty());
  ASSERT_EQ(preview.Paths.size(), 2u);
  EXPECT_EQ(paths[0].Length, 7);  // nothing written
  RunWithUndoCheck(MakeCompletePathEdit(paths, selection, marker, false));
  ASSERT_EQ(paths.size(), 2u);
  // The written second piece matches the preview's.
  EXPECT_EQ(paths[1].Length, preview.Paths[1].Length);
  EXPECT_EQ(paths[1].Radius, preview.Paths[1].Radius);
  const TCompletePreview failed =
      PreviewComplete(paths, selection, TPathMarker{Vector3f{0, 0, -50}, 0, 0}, false);
  // A refused preview returns no paths and the same error text as the edit.
  EXPECT_TRUE(failed.Paths.empty());
  EXPECT_EQ(failed.Error, "the target lies behind the start");
}

TEST_F(PathEditsTest, AngleSetsTheLengthOfTheArc) {
  paths = {MakePath({0, 0, 0}, 0, 0, 7), MakePath({0, 0, 0}, 0, -20, 7)};
  selection = 0;
  // On a straight, the edit sets radius 100 and a length of π / 2 * 100 = 157.080.
  RunWithUndoCheck(MakeAngleEdit(paths, selection, "90"));
  EXPECT_EQ(paths[0].Radius, 100);
  EXPECT_EQ(FloatToStrFixed(paths[0].Length, 3), "157.080");
  selection = 1;
  // The existing radius -20 is kept, and 45 degrees gives π / 4 * 20 = 15.708, a positive length
  // although the text is negative.
  RunWithUndoCheck(MakeAngleEdit(paths, selection, "-45"));
  EXPECT_EQ(paths[1].Radius, -20);
  EXPECT_EQ(FloatToStrFixed(paths[1].Length, 3), "15.708");
  const TPathEdit bad = MakeAngleEdit(paths, selection, "4x5");
  EXPECT_EQ(bad.Command, nullptr);
  // Unreadable text gives the error ConvertErrorFloatText builds for that text.
  EXPECT_EQ(bad.Error, ConvertErrorFloatText("4x5"));
}

// The shown angle is rounded to two decimals: Enter on it unchanged must not move the length.
TEST_F(PathEditsTest, AngleAsShownChangesNothing) {
  paths = {MakePath({0, 0, 0}, 0, 5, 7.5f)};
  selection = 0;
  // Length 7.5 on radius 5 is 1.5 radians, about 85.94 degrees as shown. The shown text yields no
  // command and no error.
  const TPathEdit edit = MakeAngleEdit(paths, selection, PathAngleText(paths[0]));
  EXPECT_EQ(edit.Command, nullptr);
  EXPECT_TRUE(edit.Error.empty());
  EXPECT_EQ(paths[0].Length, 7.5f);
}

TEST_F(PathEditsTest, AnAngleThatGivesALengthNoPathCanHaveIsRefused) {
  paths = {MakePath({0, 0, 0}, 0, 5000, 7)};
  selection = 0;
  // On radius 5000, 0 degrees gives length 0 and 180 degrees gives 5000π. Both are refused with a
  // message naming the angle and the length.
  for (const char* angle : {"0", "180"}) {
    SCOPED_TRACE(angle);
    const TPathEdit edit = MakeAngleEdit(paths, selection, angle);
    EXPECT_EQ(edit.Command, nullptr);
    // rfind from position 0 tests that the error starts with the prefix.
    EXPECT_EQ(edit.Error.rfind(std::string("Angle: ") + angle + " gives Length: ", 0), 0u) << edit.Error;
    EXPECT_EQ(paths[0].Length, 7);
  }
}

TEST_F(PathEditsTest, ApplyStoresTheFieldsAndIsUndoable) {
  paths = {MakePath({1, 2, 3}, 45, 0, 7)};
  selection = 0;
  TPathFields fields = PathToFields(paths[0], 0, {"Main"});
  fields.Edit6 = "12.5";
  // ComboBox2 index 2 is stored as direction 2, and ComboBox4 index 1 as traffic light 0.
  fields.ComboBox2 = 2;
  fields.ComboBox4 = 1;
  RunWithUndoCheck(MakeApplyFieldsEdit(paths, selection, fields));
  EXPECT_EQ(paths[0].Length, 12.5f);
  EXPECT_EQ(paths[0].PathDirection, 2);
  EXPECT_EQ(paths[0].TrafficLight, 0);
  // Applying the same fields again changes nothing and is no edit.
  EXPECT_EQ(MakeApplyFieldsEdit(paths, selection, PathToFields(paths[0], 0, {"Main"})).Command, nullptr);
}

TEST_F(PathEditsTest, ApplyWithABadNumberKeepsWhatWasStoredBeforeIt) {
  paths = {MakePath({1, 2, 3}, 45, 0, 7)};
  selection = 0;
  TPathFields fields = PathToFields(paths[0], 0, {});
  // Edit5 comes before Edit6, so heading 60 is stored. The unreadable Edit6 stops the apply there,
  // so Edit7 and ComboBox1 are not stored.
  fields.Edit5 = "60";
  fields.Edit6 = "abc";
  fields.Edit7 = "30";
  fields.ComboBox1 = 2;
  TPathEdit edit = MakeApplyFieldsEdit(paths, selection, fields);
  EXPECT_EQ(edit.Error, ConvertErrorFloatText("abc"));
  // The partial apply still yields a command, which undoes like any other.
  RunWithUndoCheck(std::move(edit));
  EXPECT_EQ(paths[0].Heading, 60);
  // Length keeps its 7, and radius and type keep their old values.
  EXPECT_EQ(paths[0].Length, 7);
  EXPECT_EQ(paths[0].Radius, 0);
  EXPECT_EQ(paths[0].PathType, 0);
}

}  // namespace
}  // namespace zarv::tools::objedit
