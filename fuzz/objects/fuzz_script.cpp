// Compiles arbitrary script text against name lists chosen by the input, with constants
// read from the input too, and runs every entry point under a step budget.
//
// Input: four bytes choosing the numeric, system, callback and string variable names
// (one bit per name of a small vocabulary), then constant file text, a NUL byte and the
// script text (without a NUL byte all of it is script text).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/numbers.h"
#include "engine/objects/script/const_block.h"
#include "engine/objects/script/script_compiler.h"
#include "engine/objects/script/script_messages.h"

using namespace zarv::engine;

namespace {

const char* const kVocabulary[8] = {"a", "b", "Speed", "text", "name", "Time", "Open", ""};

TArrayOfString NamesFromBits(uint8_t bits) {
  TArrayOfString names;
  for (int i = 0; i < 8; ++i) {
    if (bits & (1u << i)) names.push_back(kVocabulary[i]);
  }
  return names;
}

void IgnoreSound(void*, const std::string&, const std::string*) {}

// A host that reads and changes both stacks, as hosts may.
void EchoCallback(void*, int32_t index, TXPC_ValueStack& values, TXPC_StringStack& strings) {
  values.Push(static_cast<float>(index));
  strings[0] += "!";
  if (strings[0].size() > MaxScriptStringLength) strings[0].resize(MaxScriptStringLength);
}

constexpr uint64_t kStepBudget = 10000;

void RunEntry(const TXPC_calcblock_gen* entry, TXPC_RunContext& context, uint64_t& budget) {
  if (!entry || budget == 0) return;
  context.StepLimit = budget;
  RunScript(entry, context);
  if (context.StepsTaken > budget || !context.ReturnStack.empty()) __builtin_trap();
  for (int i = 0; i < TXPC_StringStack::Depth; ++i) {
    if (context.Strings[i].size() > MaxScriptStringLength) __builtin_trap();
  }
  budget -= context.StepsTaken;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The process's log sink has no listener: the compiler's reports reach nobody.
  if (size < 4) return 0;
  TScriptEnvironment environment;
  environment.SuppressScriptMessages = (size % 2) == 0;
  const TArrayOfString varNames = NamesFromBits(data[0]);
  const TArrayOfString systemNames = NamesFromBits(data[1]);
  const TArrayOfString callbackNames = NamesFromBits(data[2]);
  const TArrayOfString stringNames = NamesFromBits(data[3]);
  const std::string rest(reinterpret_cast<const char*>(data) + 4, size - 4);
  const size_t split = rest.find('\0');
  const std::string constText = split == std::string::npos ? std::string() : rest.substr(0, split);
  const std::string scriptText = split == std::string::npos ? rest : rest.substr(split + 1);

  const auto constants = LoadConstBlockFromTexts(environment, {{"fuzz.txt", constText}});
  TXPC_createReturn program;
  try {
    program = CompileScriptTexts(environment, {{"fuzz.osc", scriptText}}, varNames, systemNames,
                                 callbackNames, stringNames, constants.get());
  } catch (const EConvertError&) {
    return 0;
  } catch (const EScriptCompileError&) {
    return 0;
  }
  if (program.Triggers.size() != program.TriggerNames.size()) __builtin_trap();

  std::vector<float> objectValues(varNames.size()), systemValues(systemNames.size());
  TVarList objectSlots, systemSlots;
  for (float& value : objectValues) objectSlots.push_back(&value);
  for (float& value : systemValues) systemSlots.push_back(&value);
  std::vector<std::string> stringValues(stringNames.size());
  TXPC_RunContext context{environment};
  context.ObjectVars = &objectSlots;
  context.SystemVars = &systemSlots;
  context.StringVars = &stringValues;
  context.Curves = &constants->Curves;
  context.SoundTrigger = IgnoreSound;
  if (data[0] & 1) context.HostCallback = EchoCallback;

  uint64_t budget = kStepBudget;
  RunEntry(program.Init, context, budget);
  RunEntry(program.Frame, context, budget);
  RunEntry(program.FrameAi, context, budget);
  for (const TXPC_calcblock_gen* trigger : program.Triggers) RunEntry(trigger, context, budget);
  return 0;
}
