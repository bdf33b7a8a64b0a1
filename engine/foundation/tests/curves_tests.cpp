/*
 * Checks two types. TFuncClass is a curve of points read at an x, with optional zeroing below the
 * first point and above the last. TBoolClass combines flag, integer and float conditions over a
 * TVarList. Each test runs a table of inputs with expected results, picked to show where segments
 * meet and how the ends behave. The TBoolClass fixture builds its variable list from the addresses
 * of its own members, so assigning to a member changes what later evaluations read.
 */
#include "engine/foundation/curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zarv::engine {

namespace {

// Builds a curve from the given points and end flags, so each table row can get a fresh one.
TFuncClass Curve(std::vector<Vector2f> points, bool zeroBelow = false, bool zeroAbove = false) {
  TFuncClass curve;
  curve.Points = std::move(points);
  curve.ZeroBelow = zeroBelow;
  curve.ZeroAbove = zeroAbove;
  return curve;
}

// Between (0, 1) and (10, 3) the value rises 0.2 per unit, so x = 9.5 gives 2.9. Without flags the
// ends clamp: x = 11 gives 3 and x = -1 gives 1. zeroAbove already zeroes x = 10 itself, while
// zeroBelow keeps x = 0 at 1.
TEST(TFuncClass, TwoPointCurve) {
  const struct {
    bool zeroBelow, zeroAbove;
    float x, expected;
  } cases[] = {
      {false, false, 5, 2},      {false, false, 0, 1},     {false, false, 10, 3}, {false, true, 10, 0},
      {false, true, 9.5f, 2.9f}, {false, false, 11, 3},    {false, false, -1, 1}, {true, false, -1, 0},
      {true, false, 0, 1},       {true, true, 2.5f, 1.5f},
  };
  for (const auto& c : cases) {
    const TFuncClass curve = Curve({{0, 1}, {10, 3}}, c.zeroBelow, c.zeroAbove);
    EXPECT_FLOAT_EQ(c.expected, curve.Value(c.x))
        << "x=" << c.x << " below=" << c.zeroBelow << " above=" << c.zeroAbove;
  }
}

TEST(TFuncClass, InnerPointStartsTheNextSegment) {
  // A step: at x = 5 both (5, 0) and (5, 10) exist; the later segment wins.
  const TFuncClass step = Curve({{0, 0}, {5, 0}, {5, 10}, {10, 10}});
  EXPECT_FLOAT_EQ(0.0f, step.Value(4.999f));
  EXPECT_FLOAT_EQ(10.0f, step.Value(5.0f));
  // Both segments of the peak give 10 at the shared x = 10, and the points 5 on either side both
  // read 5.
  const TFuncClass peak = Curve({{0, 0}, {10, 10}, {20, 0}});
  EXPECT_FLOAT_EQ(10.0f, peak.Value(10.0f));
  EXPECT_FLOAT_EQ(5.0f, peak.Value(15.0f));
  EXPECT_FLOAT_EQ(5.0f, peak.Value(5.0f));
}

// A single point is constant at every x, yet zeroAbove still zeroes its own x. An empty curve
// reads 0.
TEST(TFuncClass, SinglePointAndEmptyCurves) {
  const TFuncClass single = Curve({{2, 7}});
  EXPECT_FLOAT_EQ(7.0f, single.Value(-100));
  EXPECT_FLOAT_EQ(7.0f, single.Value(2));
  EXPECT_FLOAT_EQ(7.0f, single.Value(100));
  EXPECT_FLOAT_EQ(0.0f, Curve({{2, 7}}, false, true).Value(2));
  EXPECT_FLOAT_EQ(0.0f, Curve({}).Value(1));
  // Not-a-number falls through to the first segment instead of running off the end.
  EXPECT_TRUE(std::isnan(Curve({{0, 0}, {1, 1}, {2, 0}}).Value(std::numeric_limits<float>::quiet_NaN())));
}

// Variable 0 is 0, variable 1 is 2 and variable 2 is 0.5. The list holds their addresses, so later
// assignments to these members are seen.
class TBoolClassTest : public ::testing::Test {
 protected:
  float zero = 0.0f;
  float two = 2.0f;
  float half = 0.5f;
  TVarList vars{&zero, &two, &half};
};

TEST_F(TBoolClassTest, EmptyIsTrue) {
  EXPECT_TRUE(TBoolClass{}.Evaluate());
}

// Any non-zero value counts as set. Index 0 (value 0) holds only without mustBeSet, while index 1
// (value 2) and index 2 (value 0.5) hold with it.
TEST_F(TBoolClassTest, Flags) {
  const struct {
    int32_t index;
    bool mustBeSet, holds;
  } cases[] = {{0, false, true}, {0, true, false}, {1, true, true}, {1, false, false}, {2, true, true}};
  for (const auto& c : cases) {
    TBoolClass conditions;
    conditions.Flags.push_back({&vars, c.index, c.mustBeSet});
    EXPECT_EQ(c.holds, conditions.Evaluate()) << c.index << " " << c.mustBeSet;
  }
}

// Each comparison code is tried against variable 1 (value 2) with constants on both sides of it.
// Codes 4 and -1 hold whatever the constant.
TEST_F(TBoolClassTest, IntConditions) {
  const struct {
    int32_t index, constant, op;
    bool holds;
  } cases[] = {
      {1, 2, 0, false},
      {1, 3, 0, true},
      {1, 2, 1, true},
      {1, 3, 1, false},
      {1, 3, 2, true},
      {1, 2, 2, false},
      {1, 1, 3, true},
      {1, 2, 3, false},
      {1, 99, 4, true},
      {1, 99, -1, true},
      // 0.5 is compared as it is, not rounded.
      {2, 0, 1, false},
      {2, 0, 3, true},
      {2, 1, 2, true},
  };
  for (const auto& c : cases) {
    TBoolClass conditions;
    conditions.IntConditions.push_back({&vars, c.index, c.constant, c.op});
    EXPECT_EQ(c.holds, conditions.Evaluate())
        << "var " << c.index << " op " << c.op << " const " << c.constant;
  }
}

// Every row reads variable 2 (value 0.5), with constants just below, at and above it for each
// code. Code 6 holds even against -7.
TEST_F(TBoolClassTest, FloatConditions) {
  const struct {
    float constant;
    int32_t op;
    bool holds;
  } cases[] = {
      {0.5f, 0, false}, {0.6f, 0, true},  {0.5f, 1, true},  {0.6f, 1, false}, {0.6f, 2, true},
      {0.5f, 2, false}, {0.4f, 3, true},  {0.5f, 3, false}, {0.5f, 4, true},  {0.4f, 4, false},
      {0.5f, 5, true},  {0.6f, 5, false}, {-7.0f, 6, true},
  };
  for (const auto& c : cases) {
    TBoolClass conditions;
    conditions.FloatConditions.push_back({&vars, 2, c.constant, c.op});
    EXPECT_EQ(c.holds, conditions.Evaluate()) << "op " << c.op << " const " << c.constant;
  }
}

// Each list starts with one condition that holds: flag 1 must be set, value 2 is tested with code
// 1 against 2, and value 0.5 with code 2 against 1.0.
TEST_F(TBoolClassTest, AllListsMustHold) {
  TBoolClass conditions;
  conditions.Flags.push_back({&vars, 1, true});
  conditions.IntConditions.push_back({&vars, 1, 2, 1});
  conditions.FloatConditions.push_back({&vars, 2, 1.0f, 2});
  EXPECT_TRUE(conditions.Evaluate());
  // Once false it stays false, whatever follows.
  conditions.Flags.insert(conditions.Flags.begin(), {&vars, 0, true});
  EXPECT_FALSE(conditions.Evaluate());
  conditions.Flags.erase(conditions.Flags.begin());
  // Value 0.5 with code 2 against 0.0 fails, so the whole set fails although the first float
  // condition still holds.
  conditions.FloatConditions.push_back({&vars, 2, 0.0f, 2});
  EXPECT_FALSE(conditions.Evaluate());
  // The conditions read the variables when evaluated, not when added.
  conditions.FloatConditions.pop_back();
  // Variable 1 now reads 5, so the integer condition (code 1 against 2) no longer holds.
  two = 5.0f;
  EXPECT_FALSE(conditions.Evaluate());
}

// Out-of-range, negative, null-list and null-entry lookups must all read 0. Each condition is
// picked to hold for 0: the flag is not required, and code 1 against 0 held in the tables above
// whenever the variable equalled the constant. A non-zero read therefore fails the case.
TEST_F(TBoolClassTest, MissingVariablesReadAsZero) {
  TVarList withHole{nullptr};
  const struct {
    const TVarList* list;
    int32_t index;
  } cases[] = {{&vars, 3}, {&vars, -1}, {nullptr, 0}, {&withHole, 0}};
  for (const auto& c : cases) {
    TBoolClass conditions;
    conditions.Flags.push_back({c.list, c.index, false});
    conditions.IntConditions.push_back({c.list, c.index, 0, 1});
    conditions.FloatConditions.push_back({c.list, c.index, 0.0f, 1});
    EXPECT_TRUE(conditions.Evaluate()) << c.index;
  }
}

}  // namespace

}  // namespace zarv::engine
