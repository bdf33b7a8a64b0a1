#include "engine/foundation/curves.h"

#include <cstddef>

namespace zarv::engine {

namespace {

// A condition that names a variable its list does not have reads it as 0, like a variable
// that was never set, instead of reading past the list.
float VariableValue(const TVarList* vars, int32_t index) {
  if (vars == nullptr || index < 0 || static_cast<std::size_t>(index) >= vars->size()) return 0.0f;
  const float* variable = (*vars)[index];
  return variable != nullptr ? *variable : 0.0f;
}

bool FlagHolds(const TBoolClass::FlagCondition& flag) {
  const bool isSet = VariableValue(flag.Vars, flag.Index) != 0.0f;
  return isSet == flag.MustBeSet;
}

// Operator codes 0 to 5: <>, =, <, >, <=, >= (variable on the left). Codes past
// `lastOperator`, and unknown ones, leave the result as it is, i.e. count as holding.
template <typename T>
bool Compare(T value, T constant, int32_t op, int32_t lastOperator) {
  if (op > lastOperator) return true;
  switch (op) {
    case 0:
      return value != constant;
    case 1:
      return value == constant;
    case 2:
      return value < constant;
    case 3:
      return value > constant;
    case 4:
      return value <= constant;
    case 5:
      return value >= constant;
    default:
      return true;
  }
}

// Integer conditions know the first four operators only.
bool IntConditionHolds(const TBoolClass::IntCondition& condition) {
  return Compare<double>(VariableValue(condition.Vars, condition.Index), condition.Constant,
                         condition.Operator, 3);
}

bool FloatConditionHolds(const TBoolClass::FloatCondition& condition) {
  return Compare<float>(VariableValue(condition.Vars, condition.Index), condition.Constant,
                        condition.Operator, 5);
}

}  // namespace

float TFuncClass::Value(float x) const {
  // The loaders always store a point; an empty curve reads as 0 rather than crashing.
  if (Points.empty()) return 0.0f;
  const Vector2f& first = Points.front();
  const Vector2f& last = Points.back();
  if (x < first.x) return ZeroBelow ? 0.0f : first.y;
  if (x >= last.x) return ZeroAbove ? 0.0f : last.y;
  std::size_t i = 1;
  while (Points[i].x <= x) ++i;
  return static_cast<float>(LinearInterpolate(Points[i - 1].x, Points[i].x, Points[i - 1].y, Points[i].y, x));
}

bool TBoolClass::Evaluate() const {
  bool result = true;
  for (const FlagCondition& flag : Flags) result = result && FlagHolds(flag);
  for (const IntCondition& condition : IntConditions) result = result && IntConditionHolds(condition);
  for (const FloatCondition& condition : FloatConditions) result = result && FloatConditionHolds(condition);
  return result;
}

}  // namespace zarv::engine
