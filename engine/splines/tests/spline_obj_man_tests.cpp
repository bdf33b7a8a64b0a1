/*
 * Checks TSplineObjMan, the list that maps spline file names to definitions that are loaded on
 * first use and then shared. IndexOfSpline returns the position of an exact name or appends it,
 * FindSpline only searches, and AddSpline always appends. GetSpline loads an entry the first time
 * it is asked for and caches either the object or the failure, so each test sets Context before
 * calling it and passes a position from IndexOfSpline. A failed load logs one notice and sets the
 * list-wide AnyFailed flag. Content, when set, gives the folder that relative names are read from
 * and the decimal separator used for numbers.
 */
#include "engine/splines/spline_obj_man.h"

#include <gtest/gtest.h>

#include "engine/foundation/content_context.h"
#include "engine/splines/tests/spline_test_support.h"
#include "platform/fs/content_path.h"

namespace zarv::engine {

using splinetest::SplineFolderTest;

namespace {

// One profile with texture index 0 and two points, each given as X, Y, U and VPerMetre, so a
// successful load has exactly one profile.
const char* const SmallSpline = "[profile]\n0\n[profilepnt]\n0\n0\n0\n1\n[profilepnt]\n1\n0\n1\n1\n";

class SplineObjManTest : public SplineFolderTest {};

}  // namespace

// FindSpline returns -1 for an unknown name and adds nothing. IndexOfSpline appends at the end and
// returns the existing position when the name repeats. New entries start not loaded, not failed
// and with a null Spline.
TEST_F(SplineObjManTest, NamesAreFoundExactlyAndAddedInOrder) {
  TSplineObjMan list;
  list.Context = &context_;
  EXPECT_EQ(list.FindSpline("a.sli"), -1);
  EXPECT_EQ(list.IndexOfSpline("a.sli"), 0);
  EXPECT_EQ(list.IndexOfSpline("b.sli"), 1);
  EXPECT_EQ(list.IndexOfSpline("a.sli"), 0);
  // Letter case makes another entry.
  EXPECT_EQ(list.IndexOfSpline("A.sli"), 2);
  EXPECT_EQ(list.FindSpline("A.sli"), 2);
  // AddSpline does not check for duplicates, so "a.sli" gets a second entry at 3 while FindSpline
  // still returns the first match, 0.
  EXPECT_EQ(list.AddSpline("a.sli"), 3);
  EXPECT_EQ(list.FindSpline("a.sli"), 0);
  ASSERT_EQ(list.Items.size(), 4u);
  EXPECT_EQ(list.Items[1].FileName, "b.sli");
  EXPECT_FALSE(list.Items[1].Loaded);
  EXPECT_FALSE(list.Items[1].Failed);
  EXPECT_EQ(list.Items[1].Spline, nullptr);
}

TEST_F(SplineObjManTest, TemplatesOfOneFileShareOneDefinition) {
  WriteFile("Splines\\road.sli", SmallSpline);
  TSplineObjMan list;
  list.Context = &context_;
  TSplineObject* first = list.GetSpline(list.IndexOfSpline("Splines\\road.sli"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Profiles.size(), 1u);
  // A second lookup gets position 0 again and GetSpline returns the cached pointer instead of
  // parsing the file again.
  EXPECT_EQ(list.GetSpline(list.IndexOfSpline("Splines\\road.sli")), first);
  EXPECT_TRUE(list.Items[0].Loaded);
  EXPECT_FALSE(list.AnyFailed);
  EXPECT_TRUE(LogMessages().empty());
}

// List names are compared with case, but the file lookup still finds road.sli for ROAD.sli, so the
// two entries are two separate objects built from one file.
TEST_F(SplineObjManTest, NamesDifferingInCaseAreLoadedSeparately) {
  WriteFile("Splines\\road.sli", SmallSpline);
  TSplineObjMan list;
  list.Context = &context_;
  TSplineObject* lower = list.GetSpline(list.IndexOfSpline("Splines\\road.sli"));
  TSplineObject* upper = list.GetSpline(list.IndexOfSpline("Splines\\ROAD.sli"));
  ASSERT_NE(lower, nullptr);
  ASSERT_NE(upper, nullptr);
  EXPECT_NE(lower, upper);
  EXPECT_EQ(upper->Profiles.size(), 1u);
}

TEST_F(SplineObjManTest, MissingFileWarnsOnce) {
  TSplineObjMan list;
  list.Context = &context_;
  const int32_t position = list.IndexOfSpline("Splines\\none.sli");
  EXPECT_EQ(list.GetSpline(position), nullptr);
  // The second call returns null from the remembered Failed flag and logs nothing, so the log
  // below holds exactly one notice.
  EXPECT_EQ(list.GetSpline(list.IndexOfSpline("Splines\\none.sli")), nullptr);
  EXPECT_TRUE(list.Items[0].Failed);
  EXPECT_FALSE(list.Items[0].Loaded);
  EXPECT_TRUE(list.AnyFailed);
  EXPECT_EQ(LogMessages(),
            std::vector<std::string>{"Spline type \"Splines\\none.sli\" could not be loaded!"});
  // A later good file does not clear the flag.
  WriteFile("good.sli", SmallSpline);
  EXPECT_NE(list.GetSpline(list.IndexOfSpline("good.sli")), nullptr);
  EXPECT_TRUE(list.AnyFailed);
}

// "twenty" cannot be read as a number, and the load fails like a missing file.
TEST_F(SplineObjManTest, BrokenDefinitionFailsLikeAMissingOne) {
  WriteFile("broken.sli", "[length]\ntwenty\n");
  TSplineObjMan list;
  list.Context = &context_;
  EXPECT_EQ(list.GetSpline(list.IndexOfSpline("broken.sli")), nullptr);
  EXPECT_EQ(list.GetSpline(0), nullptr);
  EXPECT_TRUE(list.Items[0].Failed);
  const std::vector<std::string> messages = LogMessages();
  // After both calls there are exactly two messages, the last being the same notice a missing file
  // gets, so the repeated GetSpline(0) adds none.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], "Spline type \"broken.sli\" could not be loaded!");
}

// Positions outside an empty list return null without counting as a failed load.
TEST_F(SplineObjManTest, PositionsOutsideTheListGiveNothing) {
  TSplineObjMan list;
  list.Context = &context_;
  EXPECT_EQ(list.GetSpline(0), nullptr);
  EXPECT_EQ(list.GetSpline(-1), nullptr);
  EXPECT_FALSE(list.AnyFailed);
}

}  // namespace zarv::engine

namespace zarv::engine {

// Two contents in one process, neither in the working folder: each list reads a relative
// name from its own main folder, with its own number separator.
TEST_F(SplineObjManTest, EachContentReadsItsOwnRelativeDefinitions) {
  WriteFile("first\\Splines\\road.sli", "[profile]\n0\n[profilepnt]\n0.5\n0\n0\n1\n");
  // The two files differ in separator and in profile count, so each assertion shows which folder
  // and which separator a list used: "0,25" is read as 0.25 only under ','.
  WriteFile("second\\Splines\\road.sli", "[profile]\n0\n[profilepnt]\n0,25\n0\n0\n1\n[profile]\n0\n");
  TContentContext first(platform::ToContentPath((root_ / "first").string()));
  TContentContext second(platform::ToContentPath((root_ / "second").string()));
  second.DecimalSeparator = ',';
  TSplineObjMan firstList;
  TSplineObjMan secondList;
  // Both lists share one engine context; only Content differs, and Content alone decides the
  // folder and the separator.
  firstList.Context = &context_;
  secondList.Context = &context_;
  firstList.Content = &first;
  secondList.Content = &second;

  const TSplineObject* a = firstList.GetSpline(firstList.IndexOfSpline("Splines\\road.sli"));
  // The name differs in case from the file on disk, and the load still succeeds.
  const TSplineObject* b = secondList.GetSpline(secondList.IndexOfSpline("splines\\ROAD.sli"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(a->Profiles.size(), 1u);
  ASSERT_EQ(b->Profiles.size(), 2u);
  EXPECT_EQ(a->Profiles[0].Points.at(0).X, 0.5f);
  EXPECT_EQ(b->Profiles[0].Points.at(0).X, 0.25f);
  EXPECT_TRUE(LogMessages().empty());
  // The working folder has no such file: a list without content finds nothing.
  TSplineObjMan working;
  working.Context = &context_;
  EXPECT_EQ(working.GetSpline(working.IndexOfSpline("Splines\\road.sli")), nullptr);
}

}  // namespace zarv::engine
