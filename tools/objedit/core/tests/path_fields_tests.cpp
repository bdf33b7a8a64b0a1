#include "tools/objedit/core/path_fields.h"

#include <gtest/gtest.h>

#include "engine/foundation/numbers.h"

namespace zarv::tools::objedit {
namespace {

TObjectPathInfo SamplePath() {
  TObjectPathInfo path;
  path.StartPos = Vector3f{1.5f, -0.25f, 12.0f};
  path.Heading = -33.333333f;
  path.Radius = -20;
  path.Length = 15.708f;
  path.PathWidth = 3.25f;
  path.GradeStart = 0.01f;
  path.GradeEnd = -0.045f;
  path.PathType = 1;
  path.PathDirection = 2;
  path.Blinker = 3;
  path.TrafficLight = 1;
  path.CrossingProblem = true;
  return path;
}

TEST(PathFieldsTest, RefreshShowsThePathWithItsNumberFormats) {
  const TPathFields fields = PathToFields(SamplePath(), 4, {"North", "South"});
  EXPECT_EQ(fields.Edit4, "4");
  EXPECT_EQ(fields.Edit1, "1.500");
  EXPECT_EQ(fields.Edit2, "12.000");  // the file's y: horizontal
  EXPECT_EQ(fields.Edit3, "-0.250");  // the height
  EXPECT_EQ(fields.Edit5, "-33.33");
  EXPECT_EQ(fields.Edit6, "15.708");
  EXPECT_EQ(fields.Edit7, "-20.000");
  EXPECT_EQ(fields.Edit17, "45.00");
  EXPECT_EQ(fields.Edit14, "3.250");
  EXPECT_EQ(fields.Edit15, "0.010");
  EXPECT_EQ(fields.Edit16, "-0.045");
  EXPECT_EQ(fields.ComboBox1, 1);
  EXPECT_EQ(fields.ComboBox2, 2);
  EXPECT_EQ(fields.ComboBox3, 3);
  EXPECT_EQ(fields.ComboBox4, 2);
  EXPECT_EQ(fields.ComboBox4Items, (std::vector<std::string>{"<none>", "North", "South"}));
  EXPECT_TRUE(fields.CheckBox2);
}

TEST(PathFieldsTest, AStraightPathShowsAngleZero) {
  TObjectPathInfo path = SamplePath();
  path.Radius = 0;
  EXPECT_EQ(PathToFields(path, 0, {}).Edit17, "0");
}

TEST(PathFieldsTest, StoreReadsEveryFieldBack) {
  TPathFields fields = PathToFields(SamplePath(), 0, {"North", "South"});
  fields.Edit1 = "7";
  fields.Edit2 = "8";
  fields.Edit3 = "9";
  fields.Edit5 = "10.5";
  fields.Edit6 = "11";
  fields.Edit7 = "0";
  fields.Edit14 = "2";
  fields.Edit15 = "0.03";
  fields.Edit16 = "0.04";
  fields.ComboBox1 = 2;
  fields.ComboBox2 = 0;
  fields.ComboBox3 = 1;
  fields.ComboBox4 = 0;
  fields.CheckBox2 = false;
  const TFieldStore store = StoreFields(SamplePath(), fields);
  EXPECT_TRUE(store.Error.empty());
  const TObjectPathInfo& path = store.Path;
  EXPECT_EQ(path.StartPos.x, 7);
  EXPECT_EQ(path.StartPos.z, 8);
  EXPECT_EQ(path.StartPos.y, 9);
  EXPECT_EQ(path.Heading, 10.5f);
  EXPECT_EQ(path.Length, 11);
  EXPECT_EQ(path.Radius, 0);
  EXPECT_EQ(path.PathWidth, 2);
  EXPECT_EQ(path.GradeStart, 0.03f);
  EXPECT_EQ(path.GradeEnd, 0.04f);
  EXPECT_EQ(path.PathType, 2);
  EXPECT_EQ(path.PathDirection, 0);
  EXPECT_EQ(path.Blinker, 1);
  EXPECT_EQ(path.TrafficLight, -1);
  EXPECT_FALSE(path.CrossingProblem);
}

TEST(PathFieldsTest, FieldsLeftAsShownKeepTheirExactValues) {
  TPathFields fields = PathToFields(SamplePath(), 0, {});
  fields.Edit14 = "4";
  const TFieldStore store = StoreFields(SamplePath(), fields);
  EXPECT_EQ(store.Path.Heading, -33.333333f);  // shown as -33.33
  EXPECT_EQ(store.Path.Length, 15.708f);
  EXPECT_EQ(store.Path.PathWidth, 4);
}

struct BadFieldCase {
  std::string TPathFields::*Field;
  int StoredBefore;  // how many number fields are stored before the bad one
};

// The store order: Edit1, Edit2, Edit3, Edit5, Edit6, Edit7, Edit14, Edit15, Edit16, boxes.
TEST(PathFieldsTest, TheFirstBadNumberStopsTheStore) {
  const BadFieldCase cases[] = {
      {&TPathFields::Edit1, 0},  {&TPathFields::Edit2, 1},  {&TPathFields::Edit3, 2},
      {&TPathFields::Edit5, 3},  {&TPathFields::Edit6, 4},  {&TPathFields::Edit7, 5},
      {&TPathFields::Edit14, 6}, {&TPathFields::Edit15, 7}, {&TPathFields::Edit16, 8}};
  std::string TPathFields::*order[] = {&TPathFields::Edit1,  &TPathFields::Edit2,  &TPathFields::Edit3,
                                       &TPathFields::Edit5,  &TPathFields::Edit6,  &TPathFields::Edit7,
                                       &TPathFields::Edit14, &TPathFields::Edit15, &TPathFields::Edit16};
  for (const BadFieldCase& c : cases) {
    SCOPED_TRACE(c.StoredBefore);
    TPathFields fields = PathToFields(TObjectPathInfo{}, 0, {});
    for (auto field : order) fields.*field = "1";
    fields.*(c.Field) = "1,5";
    fields.ComboBox1 = 2;
    fields.CheckBox2 = true;
    const TFieldStore store = StoreFields(TObjectPathInfo{}, fields);
    EXPECT_EQ(store.Error, ConvertErrorFloatText("1,5"));
    const float values[] = {store.Path.StartPos.x, store.Path.StartPos.z, store.Path.StartPos.y,
                            store.Path.Heading,    store.Path.Length,     store.Path.Radius,
                            store.Path.PathWidth,  store.Path.GradeStart, store.Path.GradeEnd};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(values[i], i < c.StoredBefore ? 1.0f : 0.0f) << i;
    EXPECT_EQ(store.Path.PathType, 0);
    EXPECT_FALSE(store.Path.CrossingProblem);
  }
}

TEST(PathFieldsTest, ValuesTheBoxesDoNotListAreKept) {
  TObjectPathInfo path = SamplePath();
  path.PathType = 3;
  path.PathDirection = 7;
  path.Blinker = 200;
  path.TrafficLight = 5;  // the object has two
  TPathFields fields = PathToFields(path, 0, {"North", "South"});
  EXPECT_EQ(fields.ComboBox1, -1);
  EXPECT_EQ(fields.ComboBox2, -1);
  EXPECT_EQ(fields.ComboBox3, -1);
  EXPECT_EQ(fields.ComboBox4, -1);
  fields.Edit14 = "1";
  const TFieldStore store = StoreFields(path, fields);
  EXPECT_EQ(store.Path.PathType, 3);
  EXPECT_EQ(store.Path.PathDirection, 7);
  EXPECT_EQ(store.Path.Blinker, 200);
  EXPECT_EQ(store.Path.TrafficLight, 5);
  EXPECT_EQ(store.Path.PathWidth, 1);
}

}  // namespace
}  // namespace zarv::tools::objedit
