// The repaint bake on 4096 x 4096 images, beside a plain copy of the bytes it reads.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "tools/lakivo/repaint_kernel.h"

namespace {

constexpr int kSize = 4096;
constexpr size_t kPixels = static_cast<size_t>(kSize) * kSize;

struct Images {
  std::vector<std::vector<uint32_t>> Inputs;
  std::vector<uint32_t> Output;
  Images() : Inputs(6, std::vector<uint32_t>(kPixels)), Output(kPixels) {
    std::mt19937 random(1);
    for (auto& image : Inputs) {
      for (auto& p : image) p = random();
    }
  }
  TRepaintPlanes Planes() const {
    auto plane = [&](int i) {
      return TPixelPlane{reinterpret_cast<const uint8_t*>(Inputs[i].data()), kSize * 4};
    };
    return {kSize, kSize, plane(0), plane(1), plane(2), plane(3), plane(4), plane(5)};
  }
};

Images& Shared() {
  static Images images;
  return images;
}

void BM_BakeKernel(benchmark::State& state) {
  auto& images = Shared();
  const TRepaintPlanes planes = images.Planes();
  for (auto _ : state) {
    BakeRepaint(planes, reinterpret_cast<uint8_t*>(images.Output.data()), kSize * 4);
    benchmark::DoNotOptimize(images.Output.data());
  }
  state.counters["MPix/s"] = benchmark::Counter(static_cast<double>(kPixels) * state.iterations() / 1e6,
                                                benchmark::Counter::kIsRate);
}

// What the bake cannot beat: moving the same six input images and the output through memory.
void BM_PlainCopyOfTheSameBytes(benchmark::State& state) {
  auto& images = Shared();
  std::vector<uint32_t> target(kPixels);
  for (auto _ : state) {
    for (const auto& image : images.Inputs) std::memcpy(target.data(), image.data(), kPixels * 4);
    std::memcpy(images.Output.data(), target.data(), kPixels * 4);
    benchmark::DoNotOptimize(target.data());
  }
  state.counters["MPix/s"] = benchmark::Counter(static_cast<double>(kPixels) * state.iterations() / 1e6,
                                                benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_BakeKernel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainCopyOfTheSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
