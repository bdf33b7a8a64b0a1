// Reachability of path networks: the lists BuildReachability builds for every link, on
// grids of points with one-way streets (rows and columns alternate in direction, as in a
// street grid). Every pass lists each point its walk reaches, so the work of one pass is
// bound to grow with the part of the network connected to its point; the grids are
// therefore made of blocks of 10 x 4 points, the way many small objects' networks sit side
// by side, and the figures show how the passes scale with the number of points.
// A second, smaller set runs on one connected grid, where the lists themselves grow with
// the square of the size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/objects/scenery/path_network.h"

namespace zarv::engine {
using namespace zarv::engine;

namespace {

constexpr int kBlockWidth = 10;
constexpr int kBlockRows = 4;

void AppendLink(TPathPointBasic& point, TPathPointBasic* neighbour, bool arriveAllowed) {
  point.Links.push_back(TArrayOfPathPoints{neighbour});
  point.ArriveAllowed.push_back(arriveAllowed);
  point.StepSounds.push_back(-1);
  point.RoomHeights.push_back(2.5f);
}

// A one-way street from a to b, as "[pathlink_oneway]" a, b makes it.
void OneWay(TPathManager& manager, int a, int b) {
  AppendLink(*manager.Points[a], manager.Points[b].get(), false);
  AppendLink(*manager.Points[b], manager.Points[a].get(), true);
}

// width x rows points; rows run east on even rows and west on odd ones, columns north on
// even columns and south on odd ones. A row with (row + 1) % blockRows == 0 has no
// streets to the row after it, which cuts the grid into blocks.
TPathManager OneWayGrid(int width, int rows, int blockRows) {
  TPathManager manager;
  for (int i = 0; i < width * rows; ++i) manager.Points.push_back(NewPathPointBus());
  const auto at = [width](int column, int row) { return row * width + column; };
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column + 1 < width; ++column) {
      if (row % 2 == 0) {
        OneWay(manager, at(column, row), at(column + 1, row));
      } else {
        OneWay(manager, at(column + 1, row), at(column, row));
      }
    }
  }
  for (int row = 0; row + 1 < rows; ++row) {
    if ((row + 1) % blockRows == 0) continue;
    for (int column = 0; column < width; ++column) {
      if (column % 2 == 0) {
        OneWay(manager, at(column, row), at(column, row + 1));
      } else {
        OneWay(manager, at(column, row + 1), at(column, row));
      }
    }
  }
  return manager;
}

// Back to the links as read from the file: the neighbour alone.
void ForgetReachability(TPathManager& manager) {
  for (const auto& point : manager.Points) {
    for (TArrayOfPathPoints& link : point->Links) link.resize(1);
  }
}

size_t ListedPoints(const TPathManager& manager) {
  size_t listed = 0;
  for (const auto& point : manager.Points) {
    for (const TArrayOfPathPoints& link : point->Links) listed += link.size() - 1;
  }
  return listed;
}

void RunReachability(benchmark::State& state, TPathManager& manager) {
  for (auto _ : state) {
    state.PauseTiming();
    ForgetReachability(manager);
    state.ResumeTiming();
    BuildReachability(manager);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(manager.Points.size()));
  state.counters["listed"] = static_cast<double>(ListedPoints(manager));
}

void BM_ReachabilityBlockGrid(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  TPathManager manager = OneWayGrid(kBlockWidth, points / kBlockWidth, kBlockRows);
  RunReachability(state, manager);
}
BENCHMARK(BM_ReachabilityBlockGrid)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReachabilityConnectedGrid(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  TPathManager manager = OneWayGrid(side, side, side + 1);
  RunReachability(state, manager);
}
BENCHMARK(BM_ReachabilityConnectedGrid)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zarv::engine

BENCHMARK_MAIN();
