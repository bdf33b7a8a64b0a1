// The repaint bake on 4096 x 4096 images, beside a plain copy of the bytes it reads.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/render/d3d_init.h"
#include "platform/gfx/d3dx/d3dx_texture.h"
#include "tools/lakivo/lakivo_batch.h"
#include "tools/lakivo/repaint_kernel.h"

#include <filesystem>
#include <fstream>

using namespace zarv::platform;

using namespace zarv::engine;
using namespace zarv::tools::lakivo;

namespace {

// The bake's image edge; each image is 4096 x 4096 = 16,777,216 pixels, 64 MiB at four bytes each.
constexpr int kSize = 4096;
constexpr size_t kPixels = static_cast<size_t>(kSize) * kSize;

struct Images {
  std::vector<std::vector<uint32_t>> Inputs;
  std::vector<uint32_t> Output;
  // Six inputs and one output at 64 MiB each take 448 MiB; a fixed seed of 1 gives the same random
  // pixels on every run.
  Images() : Inputs(6, std::vector<uint32_t>(kPixels)), Output(kPixels) {
    std::mt19937 random(1);
    for (auto& image : Inputs) {
      for (auto& p : image) p = random();
    }
  }
  TRepaintPlanes Planes() const {
    auto plane = [&](int i) {
      // Each plane is the image's bytes with a row pitch of 4096 x 4 = 16,384 bytes.
      return TPixelPlane{reinterpret_cast<const uint8_t*>(Inputs[i].data()), kSize * 4};
    };
    return {kSize, kSize, plane(0), plane(1), plane(2), plane(3), plane(4), plane(5)};
  }
};

Images& Shared() {
  // Built on first use, which happens before any timed loop, so filling the images with random
  // numbers is not timed and the memory is shared by all benchmarks.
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
    // Per iteration this reads the six inputs and the target, 7 x 64 MiB, and writes as much
    // again.
    for (const auto& image : images.Inputs) std::memcpy(target.data(), image.data(), kPixels * 4);
    std::memcpy(images.Output.data(), target.data(), kPixels * 4);
    benchmark::DoNotOptimize(target.data());
  }
  state.counters["MPix/s"] = benchmark::Counter(static_cast<double>(kPixels) * state.iterations() / 1e6,
                                                benchmark::Counter::kIsRate);
}

IDirect3DDevice9* Device() {
  static IDirect3D9* direct3D = nullptr;
  static IDirect3DDevice9* device = nullptr;
  static D3DPRESENT_PARAMETERS parameters{};
  // Created once on the first call and kept for the whole process.
  if (!device) InitDirect3D(nullptr, 0, 0, direct3D, device, parameters);
  return device;
}

// Six 4096 x 4096 BMP files and a configuration, written once per run.
std::filesystem::path BatchFolder() {
  static const std::filesystem::path folder = [] {
    auto dir = std::filesystem::temp_directory_path() / "zarv_bench_lakivo";
    std::filesystem::create_directories(dir);
    const char* names[] = {"paint.bmp", "base.bmp", "alpha.bmp", "mask.bmp", "offset.bmp", "scale.bmp"};
    auto& images = Shared();
    for (int i = 0; i < 6; ++i) {
      IDirect3DTexture9* texture = nullptr;
      D3DXCreateTexture(Device(), kSize, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
      D3DLOCKED_RECT rect{};
      texture->LockRect(0, &rect, nullptr, 0);
      for (int y = 0; y < kSize; ++y) {
        // Rows are copied one at a time because the locked pitch can be larger than the 16,384
        // bytes of one image row.
        std::memcpy(static_cast<uint8_t*>(rect.pBits) + static_cast<size_t>(y) * rect.Pitch,
                    images.Inputs[i].data() + static_cast<size_t>(y) * kSize, kSize * 4);
      }
      texture->UnlockRect(0);
      D3DXSaveTextureToFileA((dir / names[i]).string().c_str(), D3DXIFF_BMP, texture, nullptr);
      texture->Release();
    }
    // The configuration names the other five images, one per line with CRLF endings; paint.bmp is
    // passed separately as the second argument.
    std::ofstream(dir / "paint.rpc", std::ios::binary)
        << "base.bmp\r\nalpha.bmp\r\nmask.bmp\r\noffset.bmp\r\nscale.bmp\r\n";
    return dir;
  }();
  return folder;
}

// The whole batch command in-process: read six files, bake, write the result.
void BM_BatchCommand(benchmark::State& state) {
  const auto folder = BatchFolder();
  const std::vector<std::string> args = {(folder / "paint.rpc").string(), (folder / "paint.bmp").string()};
  // Both output streams of the batch go to /dev/null, so printing does not add terminal time.
  std::FILE* sink = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    if (RunLakivoBatch(args, sink, sink) != 0) state.SkipWithError("bake failed");
  }
  std::fclose(sink);
  state.counters["MPix/s"] = benchmark::Counter(static_cast<double>(kPixels) * state.iterations() / 1e6,
                                                benchmark::Counter::kIsRate);
}

}  // namespace

// Registered first, so it runs first and writes the files; three iterations, since each reads and
// writes hundreds of megabytes.
BENCHMARK(BM_BatchCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BakeKernel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainCopyOfTheSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
