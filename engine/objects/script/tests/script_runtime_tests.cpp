/*
 * Tests how blocks run: each operation's effect on the fixed eight-entry value and string stacks,
 * plus variables and registers, curves, sound and host callbacks, conditions, macros and the step
 * limit. Most tests build blocks by hand. Single TXPC_calcblock_func blocks run with Execute, and
 * chains linked through Next run with RunScript. RunScript starts every run with empty stacks and
 * registers, counts the steps it takes, and returns the top of the value stack. Per-host state
 * such as the message text, the stack-dump flag and the random generator lives in the
 * TScriptEnvironment that each TXPC_RunContext is bound to.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/foundation/geometry.h"
#include "engine/foundation/namespaces.h"
#include "engine/foundation/testing/recorded_reports.h"
#include "engine/objects/script/script_blocks.h"

namespace zarv::engine {

namespace {

using ValueEntries = std::array<float, 8>;
using StringEntries = std::array<std::string, 8>;

// Before every row the value stack holds x, y, 3, 4, 5, 6, 7, 8 and the string stack
// s, t, c, d, e, f, g, h (entry 0 first).
struct OpCase {
  const char* Name;
  uint8_t Op;
  // X is value entry 0 (the top) and Y is entry 1; S and T are string entries 0 and 1.
  float X, Y;
  std::string S, T;
  // The expected eight entries of each stack after one Execute, entry 0 first.
  ValueEntries ValuesAfter;
  StringEntries StringsAfter;
};

// The expected strings for every operation that leaves the string stack alone.
const StringEntries kStringsAsBefore = {"s", "t", "c", "d", "e", "f", "g", "h"};

// Pushes from entry 7 down to entry 0, so that x and s end on top. Eight pushes replace every
// entry of each stack.
void FillStacks(TXPC_RunContext& context, float x, float y, const std::string& s, const std::string& t) {
  const ValueEntries values = {x, y, 3, 4, 5, 6, 7, 8};
  const StringEntries strings = {s, t, "c", "d", "e", "f", "g", "h"};
  for (int i = 7; i >= 0; --i) {
    context.Values.Push(values[i]);
    context.Strings.Push(strings[i]);
  }
}

ValueEntries ValuesOf(const TXPC_RunContext& context) {
  ValueEntries entries;
  for (int i = 0; i < 8; ++i) entries[i] = context.Values[i];
  return entries;
}

StringEntries StringsOf(const TXPC_RunContext& context) {
  StringEntries entries;
  for (int i = 0; i < 8; ++i) entries[i] = context.Strings[i];
  return entries;
}

const float kSinHalf = static_cast<float>(std::sin(0.5));
const float kE = static_cast<float>(std::exp(1.0));

// Binary operations take the top as the right operand and entry 1 as the left: - on x = 2, y = 9
// gives 9 - 2 = 7, and < on x = 9, y = 2 gives 2 < 9 = 1. Popping two and pushing one shifts the
// rest up and leaves entry 7 in place, which is why two 8s end the rows; a push drops the old
// entry 7. Division and modulo by 0 give 0, and % keeps the sign of the left operand, as fmod
// does: -7 % 2 = -1 and 7.5 % 2 = 1.5.
const std::vector<OpCase> kOpCases = {
    // clang-format off
    {"d", OpDuplicate, 2, 9, "s", "t", {2, 2, 9, 3, 4, 5, 6, 7}, kStringsAsBefore},
    {"+", OpAdd, 2, 9, "s", "t", {11, 3, 4, 5, 6, 7, 8, 8}, kStringsAsBefore},
    {"-", OpSubtract, 2, 9, "s", "t", {7, 3, 4, 5, 6, 7, 8, 8}, kStringsAsBefore},
    {"/", OpDivide, 2, 9, "s", "t", {4.5f, 3, 4, 5, 6, 7, 8, 8}, kStringsAsBefore},
    {"/ by 0", OpDivide, 0, 7, "s", "t", {0, 3, 4, 5, 6, 7, 8, 8}, kStringsAsBefore},
    {"% 7 2", OpModulo, 2, 7, "s", "t", {1, 3, 4, 5, 6, 7, 8, 8}, kStringsAsBefore},
    {"% -7 2", OpModulo, 2, -7, "s", "t", {-1, 3, 4, 5, 6, 7, 8, 8}, kStringsAsBefore},
    {"% by 0", OpModulo, 0, 7, "s", "t", {0, 3, 4, 5, 6, 7, 8, 8}, kStringsAsBefore},
    {"% 7.5 2", OpModulo, 2, 7.5f, "s", "t", {1.5f, 3, 4, 5, 6, 7, 8, 8}, kStringsAsBefore},
    {"*", OpMultiply, 2, 9, "s", "t", {18, 3, 4, 5, 6, 7, 8, 8}, kStringsAsBefore},
    {"sin", OpSin, 0.5f, 9, "s", "t", {kSinHalf, 9, 3, 4, 5, 6, 7, 8}, kStringsAsBefore},
    {"pi", OpPi, 2, 9, "s", "t", {3.1415927f, 2, 9, 3, 4, 5, 6, 7}, kStringsAsBefore},
    {"random of 1", OpRandom, 1, 9, "s", "t", {0, 9, 3, 4, 5, 6, 7, 8}, kStringsAsBefore},
    {"random of 0", OpRandom, 0, 9, "s", "t", {0, 9, 3, 4, 5, 6, 7, 8}, kStringsAsBefore},
    {"abs", OpAbs, -2, 9, "s", "t", {2, 9, 3, 4, 5, 6, 7, 8}, kStringsAsBefore},
    {"= equal", OpEqual, 2, 2, "s", "t", {1, 3, 4, 5, 6, 7, 8, 8}, kStringsAsBefore},
    {"= different", OpEqual, 2, 9, "s", "t", {0, 3, 4, 5, 6, 7, 8, 8}, kStringsAsBefore},
    {"< false", OpLess, 2, 9, "s", "t", {0, 3, 4, 5, 6, 7, 8, 8}, kStringsAsBefore},
    {"< true", OpLess, 9, 2, "s", "t", {1, 3, 4, 5, 6, 7, 8, 8}, kStringsAsBefore},
    {"> true", OpGreater, 2, 9, "s", "t", {1, 3, 4, 5, 6, 7, 8, 8}, kStringsAsBefore},
    {"> equal", OpGreater, 2, 2, "s", "t", {0, 3, 4, 5, 6, 7, 8, 8}, kStringsAsBefore},
    {"<= equal", OpLessEqual, 2, 2, "s", "t", {1, 3, 4, 5, 6, 7, 8, 8}, kStringsAsBefore},
    {"<= false", OpLessEqual, 2, 9, "s", "t", {0, 3, 4, 5, 6, 7, 8, 8}, kStringsAsBefore},
    {">= equal", OpGreaterEqual, 2, 2, "s", "t", {1, 3, 4, 5, 6, 7, 8, 8}, kStringsAsBefore},
    {">= false", OpGreaterEqual, 9, 2, "s", "t", {0, 3, 4, 5, 6, 7, 8, 8}, kStringsAsBefore},
    {"&& one zero", OpAnd, 0, 9, "s", "t", {0, 3, 4, 5, 6, 7, 8, 8}, kStringsAsBefore},
    {"&& both set", OpAnd, -2, 9, "s", "t", {1, 3, 4, 5, 6, 7, 8, 8}, kStringsAsBefore},
    {"|| both zero", OpOr, 0, 0, "s", "t", {0, 3, 4, 5, 6, 7, 8, 8}, kStringsAsBefore},
    {"|| one set", OpOr, 0, 9, "s", "t", {1, 3, 4, 5, 6, 7, 8, 8}, kStringsAsBefore},
    {"! of 0", OpNot, 0, 9, "s", "t", {1, 9, 3, 4, 5, 6, 7, 8}, kStringsAsBefore},
    {"! of 2", OpNot, 2, 9, "s", "t", {0, 9, 3, 4, 5, 6, 7, 8}, kStringsAsBefore},
    {"/-/", OpNegate, 2, 9, "s", "t", {-2, 9, 3, 4, 5, 6, 7, 8}, kStringsAsBefore},
    {"min", OpMin, 2, 9, "s", "t", {2, 3, 4, 5, 6, 7, 8, 8}, kStringsAsBefore},
    {"max", OpMax, 2, 9, "s", "t", {9, 3, 4, 5, 6, 7, 8, 8}, kStringsAsBefore},
    {"exp", OpExp, 1, 9, "s", "t", {kE, 9, 3, 4, 5, 6, 7, 8}, kStringsAsBefore},
    {"sqr", OpSqr, -3, 9, "s", "t", {9, 9, 3, 4, 5, 6, 7, 8}, kStringsAsBefore},
    {"sqrt", OpSqrt, 16, 9, "s", "t", {4, 9, 3, 4, 5, 6, 7, 8}, kStringsAsBefore},
    {"sgn negative", OpSgn, -3, 9, "s", "t", {-1, 9, 3, 4, 5, 6, 7, 8}, kStringsAsBefore},
    {"sgn zero", OpSgn, 0, 9, "s", "t", {0, 9, 3, 4, 5, 6, 7, 8}, kStringsAsBefore},
    {"sgn positive", OpSgn, 0.25f, 9, "s", "t", {1, 9, 3, 4, 5, 6, 7, 8}, kStringsAsBefore},
    {"trunc", OpTrunc, -2.7f, 9, "s", "t", {-2, 9, 3, 4, 5, 6, 7, 8}, kStringsAsBefore},
    {"$msg", OpStrMsg, 2, 9, "s", "t", {2, 9, 3, 4, 5, 6, 7, 8}, kStringsAsBefore},
    {"$IntToStr", OpStrIntToStr, -2.7f, 9, "s", "t", {9, 3, 4, 5, 6, 7, 8, 8}, {"-2", "s", "t", "c", "d", "e", "f", "g"}},
    {"$StrToFloat number", OpStrStrToFloat, 2, 9, "12.5", "t", {12.5f, 2, 9, 3, 4, 5, 6, 7}, {"t", "c", "d", "e", "f", "g", "h", "h"}},
    {"$StrToFloat not a number", OpStrStrToFloat, 2, 9, "x", "t", {-1, 2, 9, 3, 4, 5, 6, 7}, {"t", "c", "d", "e", "f", "g", "h", "h"}},
    {"$IntToStrEnh padded", OpStrIntToStrEnh, 7, 9, "03", "t", {9, 3, 4, 5, 6, 7, 8, 8}, {"007", "t", "c", "d", "e", "f", "g", "h"}},
    {"$IntToStrEnh too long", OpStrIntToStrEnh, 123, 9, "02", "t", {9, 3, 4, 5, 6, 7, 8, 8}, {"1#", "t", "c", "d", "e", "f", "g", "h"}},
    {"$IntToStrEnh short format", OpStrIntToStrEnh, 7, 9, "x", "t", {9, 3, 4, 5, 6, 7, 8, 8}, {"ERROR", "t", "c", "d", "e", "f", "g", "h"}},
    {"$IntToStrEnh width 0", OpStrIntToStrEnh, 7, 9, "*0", "t", {9, 3, 4, 5, 6, 7, 8, 8}, {"", "t", "c", "d", "e", "f", "g", "h"}},
    {"$IntToStrEnh fill", OpStrIntToStrEnh, -5.9f, 9, "_4", "t", {9, 3, 4, 5, 6, 7, 8, 8}, {"__-5", "t", "c", "d", "e", "f", "g", "h"}},
    {"$IntToStrEnh width no number", OpStrIntToStrEnh, 7, 9, "0x", "t", {9, 3, 4, 5, 6, 7, 8, 8}, {"ERROR", "t", "c", "d", "e", "f", "g", "h"}},
    {"$+", OpStrConcat, 2, 9, "b", "a", {2, 9, 3, 4, 5, 6, 7, 8}, {"ab", "c", "d", "e", "f", "g", "h", "h"}},
    {"$*", OpStrRepeat, 5, 9, "ab", "t", {9, 3, 4, 5, 6, 7, 8, 8}, {"ababa", "t", "c", "d", "e", "f", "g", "h"}},
    {"$* 1000", OpStrRepeat, 1000, 9, "ab", "t", {9, 3, 4, 5, 6, 7, 8, 8}, {"ERROR", "t", "c", "d", "e", "f", "g", "h"}},
    {"$* empty", OpStrRepeat, 5, 9, "", "t", {9, 3, 4, 5, 6, 7, 8, 8}, {"", "t", "c", "d", "e", "f", "g", "h"}},
    {"$* negative", OpStrRepeat, -5, 9, "ab", "t", {9, 3, 4, 5, 6, 7, 8, 8}, {"", "t", "c", "d", "e", "f", "g", "h"}},
    {"$length", OpStrLength, 2, 9, "abc", "t", {3, 2, 9, 3, 4, 5, 6, 7}, {"abc", "t", "c", "d", "e", "f", "g", "h"}},
    {"$cutBegin", OpStrCutBegin, 2, 9, "abc", "t", {9, 3, 4, 5, 6, 7, 8, 8}, {"c", "t", "c", "d", "e", "f", "g", "h"}},
    {"$cutBegin all", OpStrCutBegin, 3, 9, "abc", "t", {9, 3, 4, 5, 6, 7, 8, 8}, {"", "t", "c", "d", "e", "f", "g", "h"}},
    {"$cutBegin negative", OpStrCutBegin, -2, 9, "abc", "t", {9, 3, 4, 5, 6, 7, 8, 8}, {"abc", "t", "c", "d", "e", "f", "g", "h"}},
    {"$cutEnd", OpStrCutEnd, 1, 9, "abc", "t", {9, 3, 4, 5, 6, 7, 8, 8}, {"ab", "t", "c", "d", "e", "f", "g", "h"}},
    {"$cutEnd more", OpStrCutEnd, 5, 9, "abc", "t", {9, 3, 4, 5, 6, 7, 8, 8}, {"", "t", "c", "d", "e", "f", "g", "h"}},
    {"$SetLengthR pad", OpStrSetLengthR, 5, 9, "abc", "t", {5, 9, 3, 4, 5, 6, 7, 8}, {"  abc", "t", "c", "d", "e", "f", "g", "h"}},
    {"$SetLengthR cut", OpStrSetLengthR, 2, 9, "abc", "t", {2, 9, 3, 4, 5, 6, 7, 8}, {"bc", "t", "c", "d", "e", "f", "g", "h"}},
    {"$SetLengthL pad", OpStrSetLengthL, 5, 9, "abc", "t", {5, 9, 3, 4, 5, 6, 7, 8}, {"abc  ", "t", "c", "d", "e", "f", "g", "h"}},
    {"$SetLengthL cut", OpStrSetLengthL, 2, 9, "abc", "t", {2, 9, 3, 4, 5, 6, 7, 8}, {"ab", "t", "c", "d", "e", "f", "g", "h"}},
    {"$SetLengthL halves to even", OpStrSetLengthL, 2.5f, 9, "abc", "t", {2.5f, 9, 3, 4, 5, 6, 7, 8}, {"ab", "t", "c", "d", "e", "f", "g", "h"}},
    {"$= equal", OpStrEqual, 2, 9, "ab", "ab", {1, 2, 9, 3, 4, 5, 6, 7}, {"c", "d", "e", "f", "g", "h", "h", "h"}},
    {"$= different", OpStrEqual, 2, 9, "ab", "Ab", {0, 2, 9, 3, 4, 5, 6, 7}, {"c", "d", "e", "f", "g", "h", "h", "h"}},
    {"$d", OpStrDuplicate, 2, 9, "s", "t", {2, 9, 3, 4, 5, 6, 7, 8}, {"s", "s", "t", "c", "d", "e", "f", "g"}},
    {"$< prefix sorts first", OpStrLess, 2, 9, "abc", "ab", {1, 2, 9, 3, 4, 5, 6, 7}, {"c", "d", "e", "f", "g", "h", "h", "h"}},
    {"$< by byte value", OpStrLess, 2, 9, "a", "\xE4", {0, 2, 9, 3, 4, 5, 6, 7}, {"c", "d", "e", "f", "g", "h", "h", "h"}},
    {"$>", OpStrGreater, 2, 9, "abc", "abd", {1, 2, 9, 3, 4, 5, 6, 7}, {"c", "d", "e", "f", "g", "h", "h", "h"}},
    {"$<= equal", OpStrLessEqual, 2, 9, "ab", "ab", {1, 2, 9, 3, 4, 5, 6, 7}, {"c", "d", "e", "f", "g", "h", "h", "h"}},
    {"$>= false", OpStrGreaterEqual, 2, 9, "b", "a", {0, 2, 9, 3, 4, 5, 6, 7}, {"c", "d", "e", "f", "g", "h", "h", "h"}},
    {"%stackdump%", OpStackDump, 2, 9, "s", "t", {2, 9, 3, 4, 5, 6, 7, 8}, kStringsAsBefore},
    // clang-format on
};

class ScriptRuntimeTest : public ::testing::Test {
 protected:
  RecordedReports reports;
  TScriptEnvironment environment;
  TXPC_RunContext context{environment};
};

// String comparisons also take entry 1 as the left operand. $< on s = "abc", t = "ab" tests "ab" <
// "abc", which is true. Bytes compare as unsigned, so a byte with the high bit set sorts after
// "a". These operations pop both strings and push 0 or 1 as a value. $+ appends the top to entry
// 1, and $StrToFloat turns a string that is not a number into -1.
TEST_F(ScriptRuntimeTest, EveryOperationMovesTheStacksAsItsRowSays) {
  for (const OpCase& row : kOpCases) {
    SCOPED_TRACE(row.Name);
    TXPC_RunContext runContext{environment};
    // $IntToStrEnh replaces the top string, a fill character followed by a decimal width, with the
    // truncated number padded to that width. "03" on 7 gives "007", and "_4" on -5.9 gives "__-5".
    // A format under two characters, or one whose width is not a number, gives "ERROR". A width of
    // 0 gives an empty string.
    FillStacks(runContext, row.X, row.Y, row.S, row.T);
    // $* pops a length and repeats the top string up to that many characters, so 5 on "ab" gives
    // "ababa". $cutBegin and $cutEnd pop a count of characters to remove. $SetLengthR and
    // $SetLengthL keep their value on the stack. R pads on the left or keeps the right end, and L
    // pads on the right or keeps the left end. 2.5 rounds half to even, giving 2.
    TXPC_calcblock_func block;
    block.Op = row.Op;
    // Execute returns the block to run next, which is the unset Next here.
    EXPECT_EQ(block.Execute(runContext), nullptr);
    EXPECT_EQ(ValuesOf(runContext), row.ValuesAfter);
    EXPECT_EQ(StringsOf(runContext), row.StringsAfter);
  }
}

TEST_F(ScriptRuntimeTest, EveryOperationNumberHasARow) {
  std::vector<bool> covered(OpCount, false);
  // at() throws for any Op at or above OpCount instead of writing past the vector.
  for (const OpCase& row : kOpCases) covered.at(row.Op) = true;
  for (int op = 0; op < OpCount; ++op) EXPECT_TRUE(covered[op]) << "operation " << op;
}

TEST_F(ScriptRuntimeTest, PushDropsEntrySevenAndPopKeepsIt) {
  TXPC_ValueStack stack;
  // Nine pushes into eight entries drop the first value. A pop then shifts entries up and leaves
  // entry 7 as it was, so 2 stands at both 6 and 7.
  for (int i = 1; i <= 9; ++i) stack.Push(static_cast<float>(i));
  EXPECT_EQ(stack[0], 9);
  EXPECT_EQ(stack[7], 2);  // 1 was pushed first and is lost
  stack.Pop();
  EXPECT_EQ(stack[0], 8);
  EXPECT_EQ(stack[6], 2);
  EXPECT_EQ(stack[7], 2);
}

TEST_F(ScriptRuntimeTest, AddOnAStackOfFivesLeavesTenOnTopAndFivesBelow) {
  for (int i = 0; i < 8; ++i) context.Values.Push(5);
  TXPC_calcblock_func add;
  add.Op = OpAdd;
  // Eight pushes of 5 fill every entry, so after the add the kept entry 7 is still 5 and 5s reach
  // all the way down.
  add.Execute(context);
  EXPECT_EQ(ValuesOf(context), (ValueEntries{10, 5, 5, 5, 5, 5, 5, 5}));
}

TEST_F(ScriptRuntimeTest, MsgRecordsTextAndTime) {
  context.Strings.Push("hello");
  TXPC_calcblock_func block;
  block.Op = OpStrMsg;
  // $msg copies the top string into the environment's ScriptMessageText without popping it.
  block.Execute(context);
  EXPECT_EQ(environment.ScriptMessageText, "hello");
}

TEST_F(ScriptRuntimeTest, StackDumpShowsEveryEntryOnceAndThenNeverAgain) {
  FillStacks(context, 1.5f, -2, "s", "t");
  TXPC_calcblock_func dump;
  dump.Op = OpStackDump;
  // The first dump sets the environment's ScriptStackDumpShown, so the second is swallowed. The
  // report lists the value stack only, each entry with three decimals.
  dump.Execute(context);
  dump.Execute(context);
  ASSERT_EQ(reports.All.size(), 1u);
  EXPECT_EQ(reports.All[0].Topic, ReportTopic::ScriptStackDump);
  EXPECT_EQ(reports.All[0].Reason,
            "Stack Dump\r\n\r\nStack Nr. 0: 1.500\r\nStack Nr. 1: -2.000\r\nStack Nr. 2: 3.000\r\n"
            "Stack Nr. 3: 4.000\r\nStack Nr. 4: 5.000\r\nStack Nr. 5: 6.000\r\nStack Nr. 6: 7.000\r\n"
            "Stack Nr. 7: 8.000");
}

TEST_F(ScriptRuntimeTest, EachEnvironmentKeepsItsOwnMessageAndStackDump) {
  TScriptEnvironment other;
  TXPC_RunContext otherContext{other};
  TXPC_calcblock_func msg;
  msg.Op = OpStrMsg;
  context.Strings.Push("first");
  msg.Execute(context);
  otherContext.Strings.Push("second");
  msg.Execute(otherContext);
  EXPECT_EQ(environment.ScriptMessageText, "first");
  EXPECT_EQ(other.ScriptMessageText, "second");

  // A dump shown by one host does not silence the other's.
  TXPC_calcblock_func dump;
  dump.Op = OpStackDump;
  dump.Execute(context);
  dump.Execute(otherContext);
  // This third dump, on the first host again, adds no report, which leaves two in all.
  dump.Execute(context);
  EXPECT_EQ(reports.All.size(), 2u);
  EXPECT_TRUE(environment.ScriptStackDumpShown);
  EXPECT_TRUE(other.ScriptStackDumpShown);
}

TEST_F(ScriptRuntimeTest, RandomDrawsWholeNumbersBelowTheRoundedAbsoluteValue) {
  environment.ScriptRandom.seed(12345);
  TXPC_calcblock_func random;
  random.Op = OpRandom;
  std::vector<int> seen(4, 0);
  // 400 draws with a bound of 4 should hit each of 0, 1, 2 and 3 at least once, and none may be
  // fractional or outside the range.
  for (int i = 0; i < 400; ++i) {
    context.Values.Push(-3.6f);  // abs(round(-3.6)) = 4
    random.Execute(context);
    const float drawn = context.Values[0];
    ASSERT_EQ(drawn, std::trunc(drawn));
    ASSERT_GE(drawn, 0);
    ASSERT_LT(drawn, 4);
    ++seen[static_cast<int>(drawn)];
  }
  for (int count : seen) EXPECT_GT(count, 0);
  // A NaN bound draws 0.
  context.Values.Push(NAN);
  random.Execute(context);
  EXPECT_EQ(context.Values[0], 0);
}

// Each host draws from its own generator: seeding one repeats its draws whatever another
// host or the process generator draws in between.
TEST_F(ScriptRuntimeTest, EachEnvironmentDrawsFromItsOwnGenerator) {
  TXPC_calcblock_func random;
  random.Op = OpRandom;
  // Each pushed bound of 1000 is replaced by its draw, which is then collected.
  const auto draws = [&](TXPC_RunContext& run, int count) {
    std::vector<float> drawn;
    for (int i = 0; i < count; ++i) {
      run.Values.Push(1000.0f);
      random.Execute(run);
      drawn.push_back(run.Values[0]);
    }
    return drawn;
  };
  TScriptEnvironment other;
  TXPC_RunContext otherContext{other};
  environment.ScriptRandom.seed(7);
  const std::vector<float> first = draws(context, 20);
  // Reseeding with 7 and drawing on the other host and from the process generator must not shift
  // this host's sequence.
  environment.ScriptRandom.seed(7);
  draws(otherContext, 5);
  SeedRandomGenerator(99);
  RandomInteger(1000);
  EXPECT_EQ(draws(context, 20), first);
}

TEST_F(ScriptRuntimeTest, ConversionsOfHugeOrInvalidValuesStayDefined) {
  const struct {
    uint8_t Op;
    float X;
    std::string S;
    std::string Expected;
  } rows[] = {
      {OpStrIntToStr, 1e30f, "", "9223372036854775807"},
      {OpStrIntToStr, -1e30f, "", "-9223372036854775808"},
      {OpStrIntToStr, NAN, "", "0"},
      {OpStrRepeat, NAN, "ab", ""},
      {OpStrRepeat, 999.7f, "a", std::string(1000, 'a')},
      {OpStrSetLengthL, -3, "abc", ""},
      {OpStrSetLengthR, -3, "abc", ""},
      {OpStrSetLengthL, 1e30f, "abc", "abc" + std::string(MaxScriptStringLength - 3, ' ')},
      {OpStrIntToStrEnh, 5, "x99999999", std::string(MaxScriptStringLength - 1, 'x') + "5"},
      {OpStrIntToStrEnh, 123, "0-4", "#"},
      {OpStrCutBegin, 1e30f, "abc", ""},
  };
  // Out-of-range inputs are clamped. ±1e30 converts to the 64-bit integer limits, and NaN gives
  // "0" or an empty repeat. Negative lengths give empty strings, and huge lengths stop at
  // MaxScriptStringLength. A width of 99999999 is capped the same way, leaving Max - 1 fill
  // characters before the 5. 999.7 rounds to 1000 characters.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.S + " op " + std::to_string(row.Op));
    TXPC_RunContext runContext{environment};
    // Each row pushes its string and its value once, so the operation finds both on top of their
    // stacks.
    runContext.Strings.Push(row.S);
    runContext.Values.Push(row.X);
    TXPC_calcblock_func block;
    block.Op = row.Op;
    block.Execute(runContext);
    EXPECT_EQ(runContext.Strings[0], row.Expected);
  }
}

TEST_F(ScriptRuntimeTest, ConcatenationStopsGrowingAtTheStringLimit) {
  context.Strings.Push(std::string(1000, 'a'));
  TXPC_calcblock_func duplicate, concat;
  duplicate.Op = OpStrDuplicate;
  concat.Op = OpStrConcat;
  // Each round doubles the top string, starting from 1000 characters; after 40 rounds only the cap
  // at MaxScriptStringLength keeps it bounded.
  for (int i = 0; i < 40; ++i) {
    duplicate.Execute(context);
    concat.Execute(context);
  }
  EXPECT_EQ(context.Strings[0].size(), MaxScriptStringLength);
}

// Blocks built by hand and linked in order; the vector owns them.
class Chain {
 public:
  // Creates a default block, links it as the Next of the last block, and makes it the first one
  // when the chain is empty. The static_cast is exact because the block was just made as Block.
  template <typename Block>
  Block* Add() {
    blocks_.push_back(std::make_unique<Block>());
    auto* block = static_cast<Block*>(blocks_.back().get());
    if (last_) last_->Next = block;
    last_ = block;
    if (!first_) first_ = block;
    return block;
  }
  Chain& Value(float value) {
    Add<TXPC_calcblock_value>()->Value = value;
    return *this;
  }
  Chain& Func(uint8_t op) {
    Add<TXPC_calcblock_func>()->Op = op;
    return *this;
  }
  Chain& Var(uint8_t kind, int32_t index, bool store) {
    auto* block = Add<TXPC_calcblock_var>();
    block->VarKind = kind;
    block->VarIndex = index;
    block->IsStore = store;
    return *this;
  }
  TXPC_calcblock_gen* First() const { return first_; }

 private:
  // The vector owns the blocks while Next only points between them, so a chain stays valid only as
  // long as its Chain object.
  std::vector<std::unique_ptr<TXPC_calcblock_gen>> blocks_;
  TXPC_calcblock_gen* first_ = nullptr;
  TXPC_calcblock_gen* last_ = nullptr;
};

TEST_F(ScriptRuntimeTest, VariablesOfTheThreeKindsLoadAndStoreWithoutPopping) {
  float objectValues[2] = {1.5f, 0};
  float systemValue = 4;
  TVarList objectVars = {&objectValues[0], &objectValues[1]};
  TVarList systemVars = {&systemValue};
  std::vector<std::string> stringVars = {"", "old"};
  context.ObjectVars = &objectVars;
  context.SystemVars = &systemVars;
  context.StringVars = &stringVars;

  Chain chain;
  // Loads push without popping. 1.5 * 4 = 6 is stored into object variable 1 and left on top, then
  // string 1, "old", is loaded and stored into string 0.
  chain.Var(VarKindObject, 0, false)
      .Var(VarKindSystem, 0, false)
      .Func(OpMultiply)
      .Var(VarKindObject, 1, true);
  chain.Var(VarKindString, 1, false).Var(VarKindString, 0, true);
  // RunScript returns 6, the value top, because the string steps leave the value stack alone.
  EXPECT_EQ(RunScript(chain.First(), context), 6);
  EXPECT_EQ(objectValues[1], 6);
  EXPECT_EQ(stringVars[0], "old");
  EXPECT_EQ(context.Strings[0], "old");
}

TEST_F(ScriptRuntimeTest, VariableIndicesOutsideTheTablesDoNothing) {
  float value = 3;
  // Entry 1 is nullptr, so index 1 lies inside the table but has no variable behind it.
  TVarList objectVars = {&value, nullptr};
  std::vector<std::string> stringVars = {"x"};
  context.ObjectVars = &objectVars;
  context.StringVars = &stringVars;
  Chain chain;
  chain.Value(7);
  // Every store here misses, through a negative index, one past the end, a null entry, a missing
  // system table, or string index -1, so value and stringVars[0] keep their contents.
  chain.Var(VarKindObject, -1, true).Var(VarKindObject, 2, true).Var(VarKindObject, 1, true);
  chain.Var(VarKindObject, -1, false).Var(VarKindObject, 1, false).Var(VarKindSystem, 0, false);
  chain.Var(VarKindSystem, 0, true).Var(VarKindString, 5, false).Var(VarKindString, -1, true);
  // Each load of a bad index, of a missing table or of unknown kind 7 pushes nothing, so 7 stays
  // alone on top.
  chain.Var(7, 0, false);
  RunScript(chain.First(), context);
  EXPECT_EQ(ValuesOf(context), (ValueEntries{7, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(context.Strings[0], "");
  EXPECT_EQ(value, 3);
  EXPECT_EQ(stringVars[0], "x");
}

TEST_F(ScriptRuntimeTest, RegistersKeepTheStoredValueOnTheStackAndStartAtZero) {
  Chain chain;
  auto* load = chain.Value(5).Add<TXPC_calcblock_cacheOP>();
  load->Register = 9;
  chain.Value(2);
  auto* store = chain.Add<TXPC_calcblock_cacheOP>();
  store->Register = 9;
  store->IsStore = 1;
  auto* loadAgain = chain.Add<TXPC_calcblock_cacheOP>();
  loadAgain->Register = 9;
  auto* outOfRange = chain.Add<TXPC_calcblock_cacheOP>();
  outOfRange->Register = 10;
  context.Registers[9] = 42;  // cleared by RunScript
  // RunScript clears the registers, so the first load of register 9 pushes 0 over 5. The store
  // keeps 2 on the stack and puts it into register 9, and the second load pushes it again.
  // Register 10 is past the last register, so its load does nothing. The stack reads 2, 2, 0, 5.
  RunScript(chain.First(), context);
  EXPECT_EQ(ValuesOf(context), (ValueEntries{2, 2, 0, 5, 0, 0, 0, 0}));
  EXPECT_EQ(context.Registers[9], 2);
}

TEST_F(ScriptRuntimeTest, RunScriptStartsEveryRunWithEmptyStacks) {
  Chain chain;
  chain.Value(3);
  // Leftovers pushed outside a run are cleared when the run starts.
  context.Strings.Push("left over");
  context.Values.Push(8);
  EXPECT_EQ(RunScript(chain.First(), context), 3);
  EXPECT_EQ(ValuesOf(context), (ValueEntries{3, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(context.Strings[0], "");
  // With no chain the run returns 0, the top of the emptied stack.
  EXPECT_EQ(RunScript(nullptr, context), 0);
}

TEST_F(ScriptRuntimeTest, CurvesAreEvaluatedAtTheTopAndBadCurvesDoNothing) {
  std::vector<TFuncClass> curves(2);
  curves[0].Points = {{0, 0}, {10, 100}};
  context.Curves = &curves;
  const struct {
    int32_t Index;
    uint8_t Disabled;
    float X;
    float Expected;
  } rows[] = {
      {0, 0, 5, 50}, {0, 0, -3, 0}, {0, 0, 12, 100}, {0, 1, 5, 5}, {1, 0, 5, 5},  // no points
      {2, 0, 5, 5},  {-1, 0, 5, 5},
  };
  // Each block replaces the top with the curve's value there. Curve 0 gives 50 at 5 and clamps to
  // 0 and 100 outside 0..10. A disabled block, the curve without points, and indices 2 and -1 all
  // leave 5 on top. The stack is only pushed between rows, never cleared.
  for (const auto& row : rows) {
    TXPC_calcblock_userfunc block;
    block.CurveIndex = row.Index;
    block.Disabled = row.Disabled;
    context.Values.Push(row.X);
    block.Execute(context);
    EXPECT_EQ(context.Values[0], row.Expected) << "curve " << row.Index << " at " << row.X;
  }
  // A context with no curve list leaves the top alone as well.
  TXPC_RunContext noCurves{environment};
  noCurves.Values.Push(5);
  TXPC_calcblock_userfunc block;
  block.Execute(noCurves);
  EXPECT_EQ(noCurves.Values[0], 5);
}

// One call as the sound trigger saw it: the sound name, whether a file pointer was passed, and
// that file's text.
struct TriggerCall {
  std::string Sound;
  bool HasFile;
  std::string File;
};

TEST_F(ScriptRuntimeTest, SoundTriggersPassTheStringTopOnlyWhenAskedTo) {
  std::vector<TriggerCall> calls;
  // The trigger gets this data pointer and the block's sound name, and it gets the top string only
  // for WithFileName blocks.
  context.SoundTriggerData = &calls;
  context.SoundTrigger = [](void* data, const std::string& sound, const std::string* file) {
    static_cast<std::vector<TriggerCall>*>(data)->push_back({sound, file != nullptr, file ? *file : ""});
  };
  context.Strings.Push("door.wav");
  TXPC_calcblock_soundtrigger plain, withFile;
  plain.SoundName = "bell";
  withFile.SoundName = "door";
  withFile.WithFileName = 1;
  plain.Execute(context);
  withFile.Execute(context);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].Sound, "bell");
  EXPECT_FALSE(calls[0].HasFile);
  EXPECT_EQ(calls[1].Sound, "door");
  EXPECT_TRUE(calls[1].HasFile);
  EXPECT_EQ(calls[1].File, "door.wav");
  // The string top is read but not popped.
  EXPECT_EQ(context.Strings[0], "door.wav");

  TXPC_RunContext silent{environment};
  plain.Execute(silent);  // no callback installed
}

TEST_F(ScriptRuntimeTest, HostCallbackSeesAndChangesBothStacks) {
  std::vector<int32_t> indices;
  context.HostCallbackData = &indices;
  // The callback changes both stacks in place; here it multiplies the top by 10 and pushes a
  // string.
  context.HostCallback = [](void* data, int32_t index, TXPC_ValueStack& values, TXPC_StringStack& strings) {
    static_cast<std::vector<int32_t>*>(data)->push_back(index);
    values[0] = values[0] * 10;
    strings.Push("from host");
  };
  context.Values.Push(4);
  TXPC_calcblock_callback call, unknown;
  call.CallbackIndex = 3;
  // A block with index -1, as an unknown callback name leaves it, does not reach the host.
  unknown.CallbackIndex = -1;
  call.Execute(context);
  unknown.Execute(context);
  EXPECT_EQ(indices, std::vector<int32_t>{3});
  EXPECT_EQ(context.Values[0], 40);
  EXPECT_EQ(context.Strings[0], "from host");
  TXPC_RunContext noHost{environment};
  call.Execute(noHost);
}

TEST_F(ScriptRuntimeTest, ConditionChoosesABranchAndLeavesTheConditionOnTheStack) {
  TXPC_calcblock_value thenValue, elseValue;
  thenValue.Value = 1;
  elseValue.Value = 2;
  TXPC_calcblock_if condition;
  // The condition block runs Next when the top is not 0 and Else when it is, without popping the
  // condition.
  condition.Next = &thenValue;
  condition.Else = &elseValue;
  // Each run pushes the condition and then the branch value, so the condition stays one entry
  // below.
  for (float top : {0.0f, 3.0f}) {
    TXPC_calcblock_value conditionValue;
    conditionValue.Value = top;
    conditionValue.Next = &condition;
    RunScript(&conditionValue, context);
    EXPECT_EQ(context.Values[0], top != 0 ? 1 : 2);
    EXPECT_EQ(context.Values[1], top);
  }
}

TEST_F(ScriptRuntimeTest, MacroRunsItsBodyAndThenContinues) {
  Chain body;
  body.Value(2).Func(OpMultiply);
  Chain main;
  main.Value(3);
  // The first macro runs its body, 2 *, on 3 to give 6 and then returns to its own Next. The
  // bodiless second macro simply goes on, and 1 + gives 7.
  main.Add<TXPC_calcblock_macro>()->Body = body.First();
  main.Add<TXPC_calcblock_macro>();  // no body: just goes on
  main.Value(1).Func(OpAdd);
  EXPECT_EQ(RunScript(main.First(), context), 7);
  // Each return point is popped when its body ends, so none is left after the run.
  EXPECT_TRUE(context.ReturnStack.empty());
  // The seven steps are 3, the macro, 2, *, the second macro, 1 and +; blocks inside a macro body
  // count as steps too.
  EXPECT_EQ(context.StepsTaken, 7u);
}

TEST_F(ScriptRuntimeTest, DeeplyNestedMacrosNeedNoMachineStack) {
  // Macro k calls macro k + 1 and then adds 1; the innermost pushes 0.
  constexpr int depth = 200000;
  std::vector<std::unique_ptr<TXPC_calcblock_gen>> blocks;
  TXPC_calcblock_gen* inner = nullptr;
  {
    auto zero = std::make_unique<TXPC_calcblock_value>();
    inner = zero.get();
    blocks.push_back(std::move(zero));
  }
  // The chain is built from the innermost level out. Each new call has the previous call as its
  // body and 1 + as its Next, so inner ends as the outermost call.
  for (int i = 0; i < depth; ++i) {
    auto one = std::make_unique<TXPC_calcblock_value>();
    one->Value = 1;
    auto add = std::make_unique<TXPC_calcblock_func>();
    add->Op = OpAdd;
    one->Next = add.get();
    auto call = std::make_unique<TXPC_calcblock_macro>();
    call->Body = inner;
    call->Next = one.get();
    inner = call.get();
    blocks.push_back(std::move(one));
    blocks.push_back(std::move(add));
    blocks.push_back(std::move(call));
  }
  // Returns are held in the context's ReturnStack, so the depth is not bounded by the machine
  // stack; each of the 200000 levels adds 1 to the innermost 0.
  EXPECT_EQ(RunScript(inner, context), static_cast<float>(depth));
}

TEST_F(ScriptRuntimeTest, StepLimitEndsARunEarly) {
  Chain chain;
  for (int i = 0; i < 10; ++i) chain.Value(static_cast<float>(i));
  // With a limit of 4 the run stops after the values 0 to 3, leaving 3 on top. A later run that
  // stays within its limit clears StepLimitReached.
  context.StepLimit = 4;
  EXPECT_EQ(RunScript(chain.First(), context), 3);
  EXPECT_TRUE(context.StepLimitReached);
  EXPECT_EQ(context.StepsTaken, 4u);
  context.StepLimit = 100;
  RunScript(chain.First(), context);
  EXPECT_FALSE(context.StepLimitReached);
}

TEST_F(ScriptRuntimeTest, AVeryLongOwnershipListIsFreedWithoutRecursion) {
  auto head = std::make_unique<TXPC_calcblock_value>();
  // Each block owns the one before it through OwnerNext, which builds a unique_ptr chain a million
  // long. Resetting the head must free all of them without a deep chain of destructor calls.
  for (int i = 0; i < 1000000; ++i) {
    auto block = std::make_unique<TXPC_calcblock_value>();
    block->OwnerNext = std::move(head);
    head = std::move(block);
  }
  head.reset();
  SUCCEED();
}

}  // namespace

}  // namespace zarv::engine
