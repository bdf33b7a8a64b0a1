/*
 * Tests the two-way conversion between a path record and the path editor's text fields and boxes.
 * PathToFields formats each number with a fixed count of decimals and turns type, direction,
 * blinker and traffic light into box indices. StoreFields reads the fields back in a fixed order
 * and stops at the first text that does not parse or lies out of range. It keeps the stored value
 * of any field whose text still matches what was shown. FieldChanged, FieldStillToApply and
 * StoredFieldText judge a single field's text against the stored path.
 */
#include "tools/objedit/core/path_fields.h"

#include <gtest/gtest.h>

#include "engine/foundation/numbers.h"

namespace zarv::tools::objedit {
using namespace zarv::engine;

namespace {

// The sample has values that the field formats round: the heading has more decimals than are
// shown, the radius is negative, and length over radius gives an angle of about 45 degrees.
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

// The 4 passed in is shown as Edit4. Edit17 is the derived angle, length over the absolute radius
// in degrees: 15.708 / 20 = 0.7854 rad, shown as 45.00.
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
  // With a radius of zero no angle is derived, and the field shows a bare 0 rather than a
  // two-decimal angle.
  EXPECT_EQ(PathToFields(path, 0, {}).Edit17, "0");
}

// Every text here differs from the shown one, so each field is parsed; Edit2 feeds z and Edit3
// feeds y, as on the refresh side.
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

// Only Edit14 is edited. The heading and length texts still equal what PathToFields produced, so
// StoreFields keeps the exact stored floats instead of reparsing their rounded text.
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
  // Each case makes one field unparseable; StoredBefore is that field's position in the store
  // order.
  const BadFieldCase cases[] = {
      {&TPathFields::Edit1, 0},  {&TPathFields::Edit2, 1},  {&TPathFields::Edit3, 2},
      {&TPathFields::Edit5, 3},  {&TPathFields::Edit6, 4},  {&TPathFields::Edit7, 5},
      {&TPathFields::Edit14, 6}, {&TPathFields::Edit15, 7}, {&TPathFields::Edit16, 8}};
  std::string TPathFields::*order[] = {&TPathFields::Edit1,  &TPathFields::Edit2,  &TPathFields::Edit3,
                                       &TPathFields::Edit5,  &TPathFields::Edit6,  &TPathFields::Edit7,
                                       &TPathFields::Edit14, &TPathFields::Edit15, &TPathFields::Edit16};
  for (const BadFieldCase& c : cases) {
    SCOPED_TRACE(c.StoredBefore);
    // On a zero path, a value of 1 shows a field was stored, and a 0 shows the store stopped
    // before reaching it.
    TPathFields fields = PathToFields(TObjectPathInfo{}, 0, {});
    for (auto field : order) fields.*field = "1";
    // A decimal comma yields the same error as ConvertErrorFloatText gives for this text.
    fields.*(c.Field) = "1,5";
    // These box and checkbox settings differ from the zero path, and they must stay unstored
    // because the boxes come after every number field.
    fields.ComboBox1 = 2;
    fields.CheckBox2 = true;
    const TFieldStore store = StoreFields(TObjectPathInfo{}, fields);
    EXPECT_EQ(store.Error, ConvertErrorFloatText("1,5"));
    // These are listed in store order, matching the order array, where Edit2 maps to z and Edit3
    // to y.
    const float values[] = {store.Path.StartPos.x, store.Path.StartPos.z, store.Path.StartPos.y,
                            store.Path.Heading,    store.Path.Length,     store.Path.Radius,
                            store.Path.PathWidth,  store.Path.GradeStart, store.Path.GradeEnd};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(values[i], i < c.StoredBefore ? 1.0f : 0.0f) << i;
    EXPECT_EQ(store.Path.PathType, 0);
    EXPECT_FALSE(store.Path.CrossingProblem);
  }
}

// Values outside a box's list show as index -1, and storing index -1 keeps the path's own value
// rather than writing -1.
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
  // The width edit gives the store a real change to write, while all four boxes stay at -1.
  fields.Edit14 = "1";
  const TFieldStore store = StoreFields(path, fields);
  EXPECT_EQ(store.Path.PathType, 3);
  EXPECT_EQ(store.Path.PathDirection, 7);
  EXPECT_EQ(store.Path.Blinker, 200);
  EXPECT_EQ(store.Path.TrafficLight, 5);
  EXPECT_EQ(store.Path.PathWidth, 1);
}

struct RangeCase {
  const char* Name;
  std::string TPathFields::*Field;
  const char* Text;
  const char* Error;  // empty: stored
};

// Typed values a path cannot have are refused like a bad number, naming the field; the
// fields before it are stored, the ones after it are not.
TEST(PathFieldsTest, TypedValuesAPathCannotHaveAreRefusedNamingTheField) {
  // A length must be above 0 and at most 10000. A radius must be 0 or at least 0.01 in absolute
  // size. A negative height is accepted.
  const RangeCase cases[] = {
      {"NegativeLength", &TPathFields::Edit6, "-5",
       "Length: -5 is not a length a path can have (above 0, at most 10000 m)."},
      {"ZeroLength", &TPathFields::Edit6, "0",
       "Length: 0 is not a length a path can have (above 0, at most 10000 m)."},
      {"HugeLength", &TPathFields::Edit6, "99999999",
       "Length: 99999999 is not a length a path can have (above 0, at most 10000 m)."},
      {"LongestLength", &TPathFields::Edit6, "10000", ""},
      {"TinyRadius", &TPathFields::Edit7, "0.005",
       "Radius: 0.005 is not a radius a path can have (0 for a straight path, else at least 0.01 m either "
       "way)."},
      {"TinyLeftRadius", &TPathFields::Edit7, "-0.001",
       "Radius: -0.001 is not a radius a path can have (0 for a straight path, else at least 0.01 m either "
       "way)."},
      {"StraightRadius", &TPathFields::Edit7, "0", ""},
      {"SmallestRadius", &TPathFields::Edit7, "-0.01", ""},
      {"NegativeHeight", &TPathFields::Edit3, "-5", ""},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPathFields fields = PathToFields(SamplePath(), 0, {});
    fields.Edit1 = "2";   // before every tested field
    fields.Edit16 = "0";  // after every tested field
    fields.*(c.Field) = c.Text;
    const TFieldStore store = StoreFields(SamplePath(), fields);
    EXPECT_EQ(store.Error, c.Error);
    EXPECT_EQ(store.Path.StartPos.x, 2);
    // GradeEnd comes after every tested field. It becomes 0 only when the tested text was
    // accepted; otherwise it keeps the sample's -0.045.
    EXPECT_EQ(store.Path.GradeEnd, std::string(c.Error).empty() ? 0.0f : SamplePath().GradeEnd);
  }
}

// Length 0 and radius 0.001 would fail the typed-value checks. Their texts are unchanged, though,
// so they are not reparsed and the store reports no error.
TEST(PathFieldsTest, AFileMayHoldWhatTheFieldsRefuse) {
  TObjectPathInfo path = SamplePath();
  path.Length = 0;
  path.Radius = 0.001f;
  TPathFields fields = PathToFields(path, 0, {});
  fields.Edit14 = "5";
  const TFieldStore store = StoreFields(path, fields);
  EXPECT_TRUE(store.Error.empty()) << store.Error;
  EXPECT_EQ(store.Path.Length, 0);
  EXPECT_EQ(store.Path.Radius, 0.001f);
  EXPECT_EQ(store.Path.PathWidth, 5);
}

struct FieldStateCase {
  const char* Name;
  TPathNumberField Field;
  const char* Text;
  bool Changed;
  bool StillToApply;
};

// Against the sample path (length 15.708, radius -20, angle 45.00).
TEST(PathFieldsTest, AFieldIsChangedWhileItsTextIsNotTheStoredOne) {
  // Changed compares texts, while StillToApply compares values. So "15.7080" and "45" count as
  // changed but match what is stored, whereas a bad or refused text is both changed and still to
  // apply.
  const FieldStateCase cases[] = {
      {"AsShown", TPathNumberField::Length, "15.708", false, false},
      {"SameValueOtherText", TPathNumberField::Length, "15.7080", true, false},
      {"OtherValue", TPathNumberField::Length, "7.5", true, true},
      {"BadNumber", TPathNumberField::Radius, "2x", true, true},
      {"OutOfRange", TPathNumberField::Length, "-5", true, true},
      {"AngleAsShown", TPathNumberField::Angle, "45.00", false, false},
      {"AngleSameValue", TPathNumberField::Angle, "45", true, false},
      {"AngleOther", TPathNumberField::Angle, "90", true, true},
      {"HeadingAsShown", TPathNumberField::Heading, "-33.33", false, false},
  };
  for (const FieldStateCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(FieldChanged(SamplePath(), c.Field, c.Text), c.Changed);
    EXPECT_EQ(FieldStillToApply(SamplePath(), c.Field, c.Text), c.StillToApply);
  }
  // StoredFieldText must return exactly the text a refresh writes into each field, which is
  // reached through FieldText's member pointer.
  for (const TPathNumberField field : PathNumberFields) {
    EXPECT_EQ(StoredFieldText(SamplePath(), field), PathToFields(SamplePath(), 0, {}).*FieldText(field));
  }
}

}  // namespace
}  // namespace zarv::tools::objedit
