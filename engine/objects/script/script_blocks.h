// The compiled form of a scenery object's scripts and the machine that runs it.
//
// A program is a set of chains of blocks. Each block does one thing to the run context
// (push a value, store a variable, add two numbers, choose a branch) and names the block
// to run next. Chains are shared by every instance of an object; all per-run state lives
// in TXPC_RunContext.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/curves.h"
#include "engine/objects/script/script_environment.h"

namespace zarv::engine {

// A stack of exactly eight entries, entry 0 on top. Nothing ever overflows or runs dry:
// a push drops entry 7, a pop leaves entry 7 where it was (so it then shows in 6 and 7).
// Kept as a ring so that pushing and popping strings moves no characters.
template <typename T>
class TXPC_Stack {
 public:
  static constexpr int Depth = 8;

  T& operator[](int entry) { return entries_[(top_ + entry) & 7u]; }
  const T& operator[](int entry) const { return entries_[(top_ + entry) & 7u]; }
  T& Top() { return entries_[top_]; }

  void Push(T value) {
    top_ = (top_ + 7u) & 7u;
    entries_[top_] = std::move(value);
  }
  void Pop() {
    entries_[top_] = entries_[(top_ + 7u) & 7u];
    top_ = (top_ + 1u) & 7u;
  }
  void Clear() {
    entries_.fill(T());
    top_ = 0;
  }

 private:
  std::array<T, 8> entries_{};
  unsigned top_ = 0;
};

using TXPC_ValueStack = TXPC_Stack<float>;
using TXPC_StringStack = TXPC_Stack<std::string>;

// fileName is null when the trigger names no file.
using TXPC_SoundTriggerProc = void (*)(void* userData, const std::string& soundName,
                                       const std::string* fileName);
using TXPC_HostCallbackProc = void (*)(void* userData, int32_t callbackIndex, TXPC_ValueStack& values,
                                       TXPC_StringStack& strings);

class TXPC_calcblock_gen;

// Everything one run works on. A host keeps one per instance and hands it to RunScript,
// which clears the stacks and registers at the start of every run.
struct TXPC_RunContext {
  explicit TXPC_RunContext(TScriptEnvironment& environment) : Environment(environment) {}

  // Where $msg leaves its text and whether a stack dump was shown; the host's.
  TScriptEnvironment& Environment;
  TXPC_ValueStack Values;
  std::array<float, 10> Registers{};
  const TVarList* ObjectVars = nullptr;             // kind 0: the instance's slot table
  const TVarList* SystemVars = nullptr;             // kind 1: the host's slot table
  std::vector<std::string>* StringVars = nullptr;   // kind 2: the instance's string values
  const std::vector<TFuncClass>* Curves = nullptr;  // the object's curves
  TXPC_SoundTriggerProc SoundTrigger = nullptr;
  void* SoundTriggerData = nullptr;
  TXPC_HostCallbackProc HostCallback = nullptr;
  void* HostCallbackData = nullptr;
  TXPC_StringStack Strings;

  // A run stops after this many blocks (scripts can call macros that call macros many
  // times over; fuzzing and careful hosts bound the work of one run).
  uint64_t StepLimit = std::numeric_limits<uint64_t>::max();
  // Blocks executed by the last run, and whether it stopped at StepLimit.
  uint64_t StepsTaken = 0;
  bool StepLimitReached = false;

  // Where to continue when the chain of a called macro ends. Macros run on this stack
  // rather than on the machine stack, so deep nesting cannot overflow it.
  std::vector<const TXPC_calcblock_gen*> ReturnStack;

  void ClearStacksAndRegisters();
};

// The base of every block. Blocks are owned through OwnerNext, a list in creation order
// that the compiled program frees in one go; Next is the successor in execution order.
class TXPC_calcblock_gen {
 public:
  TXPC_calcblock_gen() = default;
  TXPC_calcblock_gen(const TXPC_calcblock_gen&) = delete;
  TXPC_calcblock_gen& operator=(const TXPC_calcblock_gen&) = delete;
  // Frees the blocks after this one in the ownership list too, one at a time.
  virtual ~TXPC_calcblock_gen();

  // Performs the block and returns the block to run next (none at the end of a chain).
  virtual const TXPC_calcblock_gen* Execute(TXPC_RunContext& context) const = 0;

  std::unique_ptr<TXPC_calcblock_gen> OwnerNext;
  TXPC_calcblock_gen* Next = nullptr;
};

class TXPC_calcblock_value : public TXPC_calcblock_gen {
 public:
  const TXPC_calcblock_gen* Execute(TXPC_RunContext& context) const override;
  float Value = 0;
};

class TXPC_calcblock_string : public TXPC_calcblock_gen {
 public:
  const TXPC_calcblock_gen* Execute(TXPC_RunContext& context) const override;
  std::string Text;
};

class TXPC_calcblock_soundtrigger : public TXPC_calcblock_gen {
 public:
  const TXPC_calcblock_gen* Execute(TXPC_RunContext& context) const override;
  std::string SoundName;
  uint8_t WithFileName = 0;  // pass the string top as the sound's file
};

class TXPC_calcblock_cacheOP : public TXPC_calcblock_gen {
 public:
  const TXPC_calcblock_gen* Execute(TXPC_RunContext& context) const override;
  int32_t Register = 0;  // 0 .. 9
  uint8_t IsStore = 0;
  uint8_t PopAfterStore = 0;  // the compiler never sets it
};

enum TXPC_VarKind : uint8_t { VarKindObject = 0, VarKindSystem = 1, VarKindString = 2 };

class TXPC_calcblock_var : public TXPC_calcblock_gen {
 public:
  const TXPC_calcblock_gen* Execute(TXPC_RunContext& context) const override;
  int32_t VarIndex = -1;
  uint8_t VarKind = VarKindObject;
  uint8_t IsStore = 0;
};

// Operation numbers of TXPC_calcblock_func.
enum TXPC_Op : uint8_t {
  OpDuplicate = 0,
  OpAdd = 1,
  OpSubtract = 2,
  OpDivide = 3,
  OpModulo = 4,
  OpMultiply = 5,
  OpSin = 6,
  OpPi = 7,
  OpRandom = 8,
  OpAbs = 9,
  OpEqual = 10,
  OpLess = 11,
  OpGreater = 12,
  OpLessEqual = 13,
  OpGreaterEqual = 14,
  OpAnd = 15,
  OpOr = 16,
  OpNot = 17,
  OpNegate = 18,
  OpMin = 19,
  OpMax = 20,
  OpExp = 21,
  OpSqr = 22,
  OpSqrt = 23,
  OpSgn = 24,
  OpTrunc = 25,
  OpStrMsg = 26,
  OpStrIntToStr = 27,
  OpStrStrToFloat = 28,
  OpStrIntToStrEnh = 29,
  OpStrConcat = 30,
  OpStrRepeat = 31,
  OpStrLength = 32,
  OpStrCutBegin = 33,
  OpStrCutEnd = 34,
  OpStrSetLengthR = 35,
  OpStrSetLengthL = 36,
  OpStrEqual = 37,
  OpStrDuplicate = 38,
  OpStrLess = 39,
  OpStrGreater = 40,
  OpStrLessEqual = 41,
  OpStrGreaterEqual = 42,
  OpStackDump = 43,
};
constexpr int OpCount = 44;

class TXPC_calcblock_func : public TXPC_calcblock_gen {
 public:
  const TXPC_calcblock_gen* Execute(TXPC_RunContext& context) const override;
  uint8_t Op = OpDuplicate;
};

// Next is the then-branch: taken when the value on top is not 0.
class TXPC_calcblock_if : public TXPC_calcblock_gen {
 public:
  const TXPC_calcblock_gen* Execute(TXPC_RunContext& context) const override;
  TXPC_calcblock_gen* Else = nullptr;
};

class TXPC_calcblock_macro : public TXPC_calcblock_gen {
 public:
  const TXPC_calcblock_gen* Execute(TXPC_RunContext& context) const override;
  TXPC_calcblock_gen* Body = nullptr;
};

class TXPC_calcblock_userfunc : public TXPC_calcblock_gen {
 public:
  const TXPC_calcblock_gen* Execute(TXPC_RunContext& context) const override;
  int32_t CurveIndex = 0;
  uint8_t Disabled = 0;
};

class TXPC_calcblock_callback : public TXPC_calcblock_gen {
 public:
  const TXPC_calcblock_gen* Execute(TXPC_RunContext& context) const override;
  int32_t CallbackIndex = -1;
};

// Clears the stacks and registers, runs the chain from `first` (macros included) to its
// end or to the step limit, and returns value stack entry 0.
float RunScript(const TXPC_calcblock_gen* first, TXPC_RunContext& context);
// The same without clearing anything first: the chain sees the stacks as they are.
void RunBlocks(const TXPC_calcblock_gen* first, TXPC_RunContext& context);

// Strings that scripts build never grow past this many characters; longer results are
// cut. Without a bound, a few doubling concatenations would exhaust memory.
constexpr size_t MaxScriptStringLength = 65536;

}  // namespace zarv::engine
