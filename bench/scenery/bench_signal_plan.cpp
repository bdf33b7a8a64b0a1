// The junction safety analysis of a large junction: 200 paths (straights and turns of
// cars, people and trams) crossing in a 60 m square, 16 lights with amber and red-amber
// phases, and jump and stop marks. The editor runs it after every edit.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/objects/scenery/signal_plan.h"

namespace zarv::engine {
using namespace zarv::engine;

namespace {

std::vector<TObjectPathInfo> BusyJunctionPaths(size_t count, int lights) {
  std::mt19937 random(28);
  std::uniform_real_distribution<float> place(-30, 30);
  std::uniform_real_distribution<float> heading(0, 360);
  std::uniform_real_distribution<float> length(10, 50);
  std::uniform_int_distribution<int> kind(0, 9);
  std::vector<TObjectPathInfo> paths(count);
  for (size_t i = 0; i < count; ++i) {
    TObjectPathInfo& path = paths[i];
    path.StartPos = Vector3f{place(random), 0, place(random)};
    path.Heading = heading(random);
    path.Length = length(random);
    const int k = kind(random);
    path.PathType = k < 7 ? 0 : (k < 9 ? 1 : 2);
    if (k % 3 == 0) path.Radius = (k % 2 == 0 ? 1 : -1) * (8 + 2.0f * k);
    path.TrafficLight = static_cast<int>(i % (lights + 1)) - 1;
    if (i % 5 == 0 && i > 0) path.BlockedPaths.push_back({static_cast<int32_t>(i - 1), 0});
  }
  return paths;
}

TAmpelGroup SixteenLights() {
  TAmpelGroup group;
  group.CompletePeriod = 90;
  for (int l = 0; l < 16; ++l) {
    TAmpel light;
    const float red = 5.0f * static_cast<float>(l % 8);
    light.Phases = {{red, 0}, {2, 3}, {20, 6}, {3, 9}, {65 - red, 0}};
    group.Lights.push_back(light);
  }
  group.Marks = {{0, 10, 40, false}, {3, 50, -1, true}, {5, 70, 20, true}};
  return group;
}

void BM_SignalPlanBusyJunction(benchmark::State& state) {
  const std::vector<TObjectPathInfo> paths = BusyJunctionPaths(static_cast<size_t>(state.range(0)), 16);
  const TAmpelGroup group = SixteenLights();
  size_t points = 0;
  for (auto _ : state) {
    const TSignalPlan plan = AnalyseSignalPlan(paths, group);
    points = plan.ConflictPoints.size();
    benchmark::DoNotOptimize(plan);
  }
  state.counters["conflict_points"] = static_cast<double>(points);
}
BENCHMARK(BM_SignalPlanBusyJunction)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zarv::engine

BENCHMARK_MAIN();
