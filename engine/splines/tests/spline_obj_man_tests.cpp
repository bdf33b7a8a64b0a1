#include "engine/splines/spline_obj_man.h"

#include <gtest/gtest.h>

#include "engine/splines/tests/spline_test_support.h"

namespace zarv::engine {

using splinetest::SplineFolderTest;

namespace {

const char* const SmallSpline = "[profile]\n0\n[profilepnt]\n0\n0\n0\n1\n[profilepnt]\n1\n0\n1\n1\n";

class SplineObjManTest : public SplineFolderTest {};

}  // namespace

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
  EXPECT_EQ(list.GetSpline(list.IndexOfSpline("Splines\\road.sli")), first);
  EXPECT_TRUE(list.Items[0].Loaded);
  EXPECT_FALSE(list.AnyFailed);
  EXPECT_TRUE(LogMessages().empty());
}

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

TEST_F(SplineObjManTest, BrokenDefinitionFailsLikeAMissingOne) {
  WriteFile("broken.sli", "[length]\ntwenty\n");
  TSplineObjMan list;
  list.Context = &context_;
  EXPECT_EQ(list.GetSpline(list.IndexOfSpline("broken.sli")), nullptr);
  EXPECT_EQ(list.GetSpline(0), nullptr);
  EXPECT_TRUE(list.Items[0].Failed);
  const std::vector<std::string> messages = LogMessages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], "Spline type \"broken.sli\" could not be loaded!");
}

TEST_F(SplineObjManTest, PositionsOutsideTheListGiveNothing) {
  TSplineObjMan list;
  list.Context = &context_;
  EXPECT_EQ(list.GetSpline(0), nullptr);
  EXPECT_EQ(list.GetSpline(-1), nullptr);
  EXPECT_FALSE(list.AnyFailed);
}

}  // namespace zarv::engine
