/*
 * Runs compiled script programs. Each block's Execute acts on a shared run context (value stack,
 * string stack, registers, variable tables and return stack) and returns the block to run next.
 * RunBlocks follows that chain, counts steps against the context's limit and, when a macro body
 * ends, carries on from the return stack. RunScript clears the context before a run and answers
 * with the top of the value stack. The arithmetic helpers give a defined result for any float, NaN
 * and infinities included, and the string helpers cut or pad to at most MaxScriptStringLength.
 */
#include "engine/objects/script/script_blocks.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/foundation/geometry.h"
#include "engine/foundation/log.h"
#include "engine/foundation/namespaces.h"
#include "engine/foundation/numbers.h"

namespace zarv::engine {

namespace {

// Milliseconds of a monotonic clock, wrapping at 32 bits like the system tick counter.
uint32_t TickCountMs() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// Whole numbers from floats never overflow here: values beyond 64 bits saturate and
// NaN counts as 0, so no script value can make a conversion undefined.
int64_t SaturatedInt64(double whole) {
  // two63 is 2^63; casting a double at or beyond it into int64 would be undefined.
  constexpr double two63 = 9223372036854775808.0;
  if (std::isnan(whole)) return 0;
  if (whole >= two63) return std::numeric_limits<int64_t>::max();
  if (whole <= -two63) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(whole);
}

int64_t TruncToInt64(double x) {
  return SaturatedInt64(std::trunc(x));
}

// Halves to even (the default rounding mode).
int64_t RoundToInt64(double x) {
  return SaturatedInt64(std::nearbyint(x));
}

// Non-positive lengths become 0 and large ones stop at MaxScriptStringLength, so -3 gives 0.
size_t ClampedLength(int64_t length) {
  if (length <= 0) return 0;
  return static_cast<size_t>(std::min<int64_t>(length, static_cast<int64_t>(MaxScriptStringLength)));
}

// The draw comes from the host's generator; counts beyond 32 bits are drawn from the
// largest 32-bit range.
float RandomBelow(std::mt19937& generator, float x) {
  // Rounds half to even and drops the sign, so -4.6 draws with 5.
  const double n = std::fabs(std::nearbyint(static_cast<double>(x)));
  if (!(n >= 1)) return 0;  // also NaN
  const double largest = std::numeric_limits<int32_t>::max();
  return static_cast<float>(RandomInteger(generator, static_cast<int32_t>(std::min(n, largest))));
}

float Sign(float x) {
  if (x > 0) return 1;
  if (x < 0) return -1;
  return 0;
}

// The remainder takes the sign of y and is worked out in double: Modulo(-7, 3) = -7 - trunc(-2.33)
// * 3 = -7 + 6 = -1. An x of 0 gives 0 instead of NaN.
float Modulo(float y, float x) {
  if (x == 0) return 0;
  const double dy = y, dx = x;
  return static_cast<float>(dy - std::trunc(dy / dx) * dx);
}

float Truth(bool condition) {
  return condition ? 1.0f : 0.0f;
}

// Values beyond float range give -1 like text that does not parse, so the result -1 also comes
// from the text "-1".
float StringToFloatOrMinusOne(const std::string& text) {
  double value = 0;
  if (!TryStrToFloat(text, value) || std::fabs(value) > std::numeric_limits<float>::max()) return -1;
  return static_cast<float>(value);
}

// The format's first character fills, the rest is the width. A width that is not a
// number is treated like a format that is too short.
std::string IntToStrEnh(float x, const std::string& format) {
  if (format.size() < 2) return "ERROR";
  int width = 0;
  if (!TryStrToInt(std::string_view(format).substr(1), width)) return "ERROR";
  if (width == 0) return {};
  std::string digits = IntToStr(TruncToInt64(x));
  // Too many digits keeps width - 1 of them and adds '#': 12345 at width 3 gives "12#", and a
  // negative width gives "#".
  if (static_cast<int64_t>(digits.size()) > width) {
    digits.resize(static_cast<size_t>(std::max(width - 1, 0)));
    return digits + "#";
  }
  const size_t length = ClampedLength(width);
  // Otherwise it pads on the left with the fill character: format "05" with 42 gives "00042".
  return std::string(length - digits.size(), format[0]) + digits;
}

std::string RepeatToLength(const std::string& text, float x) {
  // Counts of 1000 or more give ERROR before any rounding.
  if (x >= 1000) return "ERROR";
  const size_t length = ClampedLength(RoundToInt64(x));
  if (text.empty() || length == 0) return {};
  // Copies are added until the length is reached, then cut: "ab" to 5 takes three copies,
  // "ababab", and is cut to "ababa".
  const int64_t times = TruncToInt64(static_cast<double>(x) / static_cast<double>(text.size())) + 1;
  std::string result;
  for (int64_t i = 0; i < times && result.size() < length; ++i) result += text;
  result.resize(std::min(result.size(), length));
  return result;
}

void CutBegin(std::string& text, float x) {
  if (!(x > 0)) return;
  const size_t count = ClampedLength(RoundToInt64(x));
  if (count >= text.size()) {
    text.clear();
  } else {
    text.erase(0, count);
  }
}

void CutEnd(std::string& text, float x) {
  if (!(x > 0)) return;
  const size_t count = ClampedLength(RoundToInt64(x));
  text.resize(count >= text.size() ? 0 : text.size() - count);
}

// Keeps the last n characters, or pads on the left with spaces to n.
void SetLengthRight(std::string& text, float x) {
  // For example, "abcdef" with 3 keeps "def", "ab" with 4 gives "  ab", and a negative n empties
  // the text.
  const int64_t n = RoundToInt64(x);
  if (n < static_cast<int64_t>(text.size())) {
    text.erase(0, text.size() - ClampedLength(n));
  } else {
    text.insert(0, ClampedLength(n) - std::min(text.size(), ClampedLength(n)), ' ');
  }
}

// Keeps the first n characters, or pads on the right with spaces to n.
void SetLengthLeft(std::string& text, float x) {
  // For example, "abcdef" with 3 gives "abc" and "ab" with 4 gives "ab  ".
  const int64_t n = RoundToInt64(x);
  if (n < static_cast<int64_t>(text.size())) {
    text.resize(ClampedLength(n));
  } else {
    text.resize(std::max(text.size(), ClampedLength(n)), ' ');
  }
}

void AppendCut(std::string& text, const std::string& tail) {
  // room is 0 when the text is already at or over the limit, so the subtraction cannot wrap.
  const size_t room = MaxScriptStringLength - std::min(text.size(), MaxScriptStringLength);
  text.append(tail, 0, std::min(room, tail.size()));
}

void ShowStackDump(TScriptEnvironment& environment, const TXPC_ValueStack& values) {
  // Shown once per environment: the flag stays set, and later dumps return at once.
  if (environment.ScriptStackDumpShown) return;
  environment.ScriptStackDumpShown = true;
  std::string text = "Stack Dump\r\n\r\n";
  for (int i = 0; i < TXPC_ValueStack::Depth; ++i) {
    if (i > 0) text += "\r\n";
    text += "Stack Nr. " + std::to_string(i) + ": " + FloatToStrFixed(values[i], 3);
  }
  ReportToUser({ReportTopic::ScriptStackDump, ReportSeverity::Information, "", 0, text});
}

// For the binary operations: x is dropped and y is overwritten, so two operands become one result.
void PopAndSetTop(TXPC_ValueStack& values, float result) {
  values.Pop();
  values.Top() = result;
}

// Operations 26 to 43: the string operations and the stack dump.
void ExecuteStringOp(uint8_t op, TXPC_RunContext& context) {
  TXPC_ValueStack& values = context.Values;
  TXPC_StringStack& strings = context.Strings;
  // x is read before the switch, so operations that pop still use the number that was on top.
  const float x = values[0];
  switch (op) {
    case OpStrMsg:
      context.Environment.ScriptMessageText = strings[0];
      context.Environment.ScriptMessageTime = TickCountMs();
      break;
    case OpStrIntToStr:
      values.Pop();
      strings.Push(IntToStr(TruncToInt64(x)));
      break;
    case OpStrStrToFloat: {
      const float result = StringToFloatOrMinusOne(strings[0]);
      strings.Pop();
      values.Push(result);
      break;
    }
    case OpStrIntToStrEnh:
      values.Pop();
      // The format is the string on top, and it is replaced by the formatted number.
      strings[0] = IntToStrEnh(x, strings[0]);
      break;
    case OpStrConcat:
      AppendCut(strings[1], strings[0]);
      strings.Pop();
      break;
    case OpStrRepeat:
      values.Pop();
      strings[0] = RepeatToLength(strings[0], x);
      break;
    case OpStrLength:
      // The length is pushed as a value and the string stays.
      values.Push(static_cast<float>(strings[0].size()));
      break;
    case OpStrCutBegin:
      values.Pop();
      CutBegin(strings[0], x);
      break;
    case OpStrCutEnd:
      values.Pop();
      CutEnd(strings[0], x);
      break;
    case OpStrSetLengthR:
      // Unlike the cut operations, the set-length operations read x but leave it on the value
      // stack.
      SetLengthRight(strings[0], x);
      break;
    case OpStrSetLengthL:
      SetLengthLeft(strings[0], x);
      break;
    case OpStrDuplicate:
      strings.Push(strings[0]);
      break;
    case OpStrEqual:
    case OpStrLess:
    case OpStrGreater:
    case OpStrLessEqual:
    case OpStrGreaterEqual: {
      // t (entry 1) on the left, s (entry 0) on the right; byte-wise, like ordinal order.
      const int order = strings[1].compare(strings[0]);
      bool result = false;
      if (op == OpStrEqual) result = order == 0;
      if (op == OpStrLess) result = order < 0;
      if (op == OpStrGreater) result = order > 0;
      if (op == OpStrLessEqual) result = order <= 0;
      if (op == OpStrGreaterEqual) result = order >= 0;
      strings.Pop();
      strings.Pop();
      values.Push(Truth(result));
      break;
    }
    case OpStackDump:
      ShowStackDump(context.Environment, values);
      break;
    default:
      break;
  }
}

// A missing table or an out-of-range index gives nullptr, and the var block then does nothing.
float* NumericSlot(const TVarList* table, int32_t index) {
  if (!table || index < 0 || static_cast<size_t>(index) >= table->size()) return nullptr;
  return (*table)[static_cast<size_t>(index)];
}

std::string* StringSlot(std::vector<std::string>* table, int32_t index) {
  if (!table || index < 0 || static_cast<size_t>(index) >= table->size()) return nullptr;
  return &(*table)[static_cast<size_t>(index)];
}

}  // namespace

void TXPC_RunContext::ClearStacksAndRegisters() {
  Values.Clear();
  Strings.Clear();
  Registers.fill(0);
}

TXPC_calcblock_gen::~TXPC_calcblock_gen() {
  // Unlinked one by one: a recursive release would need one machine-stack frame per
  // block of the program.
  std::unique_ptr<TXPC_calcblock_gen> rest = std::move(OwnerNext);
  while (rest) {
    // after is taken out before rest is overwritten, so each block is destroyed with an empty
    // OwnerNext and the chain never releases recursively.
    std::unique_ptr<TXPC_calcblock_gen> after = std::move(rest->OwnerNext);
    rest = std::move(after);
  }
}

const TXPC_calcblock_gen* TXPC_calcblock_value::Execute(TXPC_RunContext& context) const {
  context.Values.Push(Value);
  return Next;
}

const TXPC_calcblock_gen* TXPC_calcblock_string::Execute(TXPC_RunContext& context) const {
  context.Strings.Push(Text);
  return Next;
}

const TXPC_calcblock_gen* TXPC_calcblock_soundtrigger::Execute(TXPC_RunContext& context) const {
  if (context.SoundTrigger) {
    // With WithFileName the top string is passed as the file name and stays on the stack.
    context.SoundTrigger(context.SoundTriggerData, SoundName, WithFileName ? &context.Strings[0] : nullptr);
  }
  return Next;
}

const TXPC_calcblock_gen* TXPC_calcblock_cacheOP::Execute(TXPC_RunContext& context) const {
  // A register index outside the array is skipped and nothing is read or written.
  if (Register < 0 || Register >= static_cast<int32_t>(context.Registers.size())) return Next;
  float& cell = context.Registers[static_cast<size_t>(Register)];
  if (IsStore) {
    cell = context.Values[0];
    if (PopAfterStore) context.Values.Pop();
  } else {
    context.Values.Push(cell);
  }
  return Next;
}

const TXPC_calcblock_gen* TXPC_calcblock_var::Execute(TXPC_RunContext& context) const {
  if (VarKind == VarKindString) {
    std::string* slot = StringSlot(context.StringVars, VarIndex);
    if (!slot) return Next;
    if (IsStore) {
      *slot = context.Strings[0];
    } else {
      context.Strings.Push(*slot);
    }
    return Next;
  }
  float* slot = nullptr;
  if (VarKind == VarKindObject) slot = NumericSlot(context.ObjectVars, VarIndex);
  if (VarKind == VarKindSystem) slot = NumericSlot(context.SystemVars, VarIndex);
  if (!slot) return Next;
  if (IsStore) {
    *slot = context.Values[0];
  } else {
    context.Values.Push(*slot);
  }
  return Next;
}

const TXPC_calcblock_gen* TXPC_calcblock_func::Execute(TXPC_RunContext& context) const {
  TXPC_ValueStack& values = context.Values;
  const float x = values[0];
  const float y = values[1];
  switch (Op) {
    case OpDuplicate:
      values.Push(x);
      break;
    case OpAdd:
      PopAndSetTop(values, y + x);
      break;
    case OpSubtract:
      PopAndSetTop(values, y - x);
      break;
    case OpDivide:
      // Division by zero gives 0 rather than an infinity or NaN.
      PopAndSetTop(values, x == 0 ? 0.0f : y / x);
      break;
    case OpModulo:
      PopAndSetTop(values, Modulo(y, x));
      break;
    case OpMultiply:
      PopAndSetTop(values, y * x);
      break;
    case OpSin:
      values[0] = static_cast<float>(std::sin(static_cast<double>(x)));
      break;
    case OpPi:
      values.Push(3.1415927f);
      break;
    case OpRandom:
      values[0] = RandomBelow(context.Environment.ScriptRandom, x);
      break;
    case OpAbs:
      values[0] = std::fabs(x);
      break;
    case OpEqual:
      PopAndSetTop(values, Truth(y == x));
      break;
    case OpLess:
      PopAndSetTop(values, Truth(y < x));
      break;
    case OpGreater:
      PopAndSetTop(values, Truth(y > x));
      break;
    case OpLessEqual:
      PopAndSetTop(values, Truth(y <= x));
      break;
    case OpGreaterEqual:
      PopAndSetTop(values, Truth(y >= x));
      break;
    case OpAnd:
      PopAndSetTop(values, Truth(y != 0 && x != 0));
      break;
    case OpOr:
      PopAndSetTop(values, Truth(y != 0 || x != 0));
      break;
    case OpNot:
      values[0] = Truth(x == 0);
      break;
    case OpNegate:
      values[0] = -x;
      break;
    case OpMin:
      PopAndSetTop(values, y < x ? y : x);
      break;
    case OpMax:
      PopAndSetTop(values, y > x ? y : x);
      break;
    case OpExp:
      values[0] = static_cast<float>(std::exp(static_cast<double>(x)));
      break;
    case OpSqr:
      values[0] = x * x;
      break;
    case OpSqrt:
      values[0] = static_cast<float>(std::sqrt(static_cast<double>(x)));
      break;
    case OpSgn:
      values[0] = Sign(x);
      break;
    case OpTrunc:
      values[0] = std::trunc(x);
      break;
    default:
      ExecuteStringOp(Op, context);
      break;
  }
  return Next;
}

const TXPC_calcblock_gen* TXPC_calcblock_if::Execute(TXPC_RunContext& context) const {
  // The condition is tested without being popped. A null Else ends this chain, so RunBlocks
  // carries on from the return stack.
  return context.Values[0] != 0 ? Next : Else;
}

const TXPC_calcblock_gen* TXPC_calcblock_macro::Execute(TXPC_RunContext& context) const {
  if (!Body) return Next;
  // Next is saved so the run resumes after the body ends. A null Next is not pushed, so the body's
  // end returns straight to the caller's saved block.
  if (Next) context.ReturnStack.push_back(Next);
  return Body;
}

const TXPC_calcblock_gen* TXPC_calcblock_userfunc::Execute(TXPC_RunContext& context) const {
  if (Disabled || !context.Curves || CurveIndex < 0) return Next;
  if (static_cast<size_t>(CurveIndex) >= context.Curves->size()) return Next;
  const TFuncClass& curve = (*context.Curves)[static_cast<size_t>(CurveIndex)];
  // A curve without points has no value; the top stays as it is.
  if (curve.Points.empty()) return Next;
  // The curve is applied to the top in place, so the stack depth stays the same.
  context.Values[0] = curve.Value(context.Values[0]);
  return Next;
}

const TXPC_calcblock_gen* TXPC_calcblock_callback::Execute(TXPC_RunContext& context) const {
  if (context.HostCallback && CallbackIndex >= 0) {
    context.HostCallback(context.HostCallbackData, CallbackIndex, context.Values, context.Strings);
  }
  return Next;
}

void RunBlocks(const TXPC_calcblock_gen* first, TXPC_RunContext& context) {
  // Return-stack entries up to outerDepth belong to whoever called. Only entries above it are
  // resumed here, and on the step limit they are dropped, so the stack is left as it was found.
  const size_t outerDepth = context.ReturnStack.size();
  const TXPC_calcblock_gen* block = first;
  for (;;) {
    while (block) {
      // The limit is checked before each step, so StepsTaken never passes StepLimit.
      if (context.StepsTaken >= context.StepLimit) {
        context.StepLimitReached = true;
        context.ReturnStack.resize(outerDepth);
        return;
      }
      ++context.StepsTaken;
      block = block->Execute(context);
    }
    // Nothing of this run's is left on the return stack, so the run ends.
    if (context.ReturnStack.size() <= outerDepth) return;
    block = context.ReturnStack.back();
    context.ReturnStack.pop_back();
  }
}

float RunScript(const TXPC_calcblock_gen* first, TXPC_RunContext& context) {
  // Stacks, registers, return stack and step count from an earlier run are all reset, so nothing
  // carries over between runs.
  context.ClearStacksAndRegisters();
  context.ReturnStack.clear();
  context.StepsTaken = 0;
  context.StepLimitReached = false;
  RunBlocks(first, context);
  return context.Values[0];
}

}  // namespace zarv::engine
