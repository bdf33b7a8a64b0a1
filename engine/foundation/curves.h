// TFuncClass: a piecewise-linear curve y = f(x). TBoolClass: a conjunction of conditions
// on model variables. Filled by the model, script and sound loaders.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundation/geometry.h"

namespace zarv::engine {

class TFuncClass {
 public:
  std::vector<Vector2f> Points;  // ascending x; at least one point before evaluation
  bool ZeroBelow = false;
  bool ZeroAbove = false;

  float Value(float x) const;
};

// A list of model variables; conditions refer to one entry by index.
using TVarList = std::vector<float*>;

class TBoolClass {
 public:
  struct FlagCondition {
    const TVarList* Vars = nullptr;
    int32_t Index = 0;
    bool MustBeSet = false;
  };
  struct IntCondition {
    const TVarList* Vars = nullptr;
    int32_t Index = 0;
    int32_t Constant = 0;
    int32_t Operator = 0;  // 0 <>, 1 =, 2 <, 3 >
  };
  struct FloatCondition {
    const TVarList* Vars = nullptr;
    int32_t Index = 0;
    float Constant = 0;
    int32_t Operator = 0;  // 0 <>, 1 =, 2 <, 3 >, 4 <=, 5 >=
  };

  std::vector<FlagCondition> Flags;
  std::vector<IntCondition> IntConditions;
  std::vector<FloatCondition> FloatConditions;

  bool Evaluate() const;
};

}  // namespace zarv::engine
