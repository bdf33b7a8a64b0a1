// How fast the script machine runs a typical frame script, and how fast it compiles one.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/objects/script/script_compiler.h"

using namespace zarv::engine;

namespace {

const TArrayOfString kVarNames = {"speed", "pos", "target", "smoothed", "lamp", "door", "count"};

// One group of a frame script: a movement, a clamp with a condition, a smoothing macro
// and a comparison with an else branch.
std::string FrameGroup() {
  return "(L.L.speed) 0.1 * (L.L.pos) + (S.L.pos)\r\n"
         "(L.L.pos) 100 > {if} 0 (S.L.pos) {endif}\r\n"
         "(L.L.target) (M.L.smooth) (S.L.smoothed)\r\n"
         "(L.L.door) 0.5 >= {if} 1 {else} 0 {endif} (S.L.lamp) s1 l1 abs 2 min (S.L.count)\r\n";
}

std::string FrameScript(int groups) {
  std::string text = "{frame}\r\n";
  for (int i = 0; i < groups; ++i) text += FrameGroup();
  text += "{end}\r\n{macro:smooth}\r\n(L.L.smoothed) - 0.25 * (L.L.smoothed) +\r\n{end}\r\n";
  return text;
}

struct ScriptFixture {
  float values[7] = {3, 0, 50, 0, 0, 0.75f, 0};
  TVarList slots;
  TXPC_createReturn program;
  TScriptEnvironment environment;
  TXPC_RunContext context{environment};

  explicit ScriptFixture(int groups) {
    for (float& value : values) slots.push_back(&value);
    program =
        CompileScriptTexts(environment, {{"bench.osc", FrameScript(groups)}}, kVarNames, {}, {}, {}, nullptr);
    context.ObjectVars = &slots;
  }
};

// Seven groups execute a little over 200 blocks per frame.
void BM_RunFrameScript(benchmark::State& state) {
  ScriptFixture fixture(7);
  uint64_t blocks = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(RunScript(fixture.program.Frame, fixture.context));
    blocks += fixture.context.StepsTaken;
  }
  state.counters["blocks_per_frame"] = static_cast<double>(fixture.context.StepsTaken);
  state.counters["blocks_per_second"] =
      benchmark::Counter(static_cast<double>(blocks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunFrameScript);

void BM_CompileFrameScript(benchmark::State& state) {
  const std::string text = FrameScript(7);
  TScriptEnvironment environment;
  for (auto _ : state) {
    TXPC_createReturn program =
        CompileScriptTexts(environment, {{"bench.osc", text}}, kVarNames, {}, {}, {}, nullptr);
    benchmark::DoNotOptimize(program.Frame);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CompileFrameScript);

}  // namespace

BENCHMARK_MAIN();
