// The per-file cost of reading a small .x file, where starting the isolated importer
// outweighs the parsing. The second case first fills a quarter gigabyte of this process,
// as a program with textures and a GL driver loaded would be, since the cost of starting
// a process can grow with the size of the one that starts it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/fs/content_path.h"
#include "platform/gfx/d3dx/d3dx_mesh.h"

namespace zarv::platform {
using namespace zarv::platform;

namespace {

std::string SmallXFile() {
  std::string bytes;
  ReadFileBytes(ZARV_SOURCE_DIR "/platform/gfx/d3dx/testdata/nested_frames.x", bytes);
  return bytes;
}

void BM_LoadSmallXFile(benchmark::State& state) {
  std::vector<char> ballast(static_cast<size_t>(state.range(0)) << 20);
  std::memset(ballast.data(), 1, ballast.size());
  const std::string file = SmallXFile();
  ComPtr<IDirect3DDevice9> device(CreateDeviceWithoutWindow(64, 64));
  for (auto _ : state) {
    ComPtr<ID3DXMesh> mesh;
    const HRESULT hr = D3DXLoadMeshFromXInMemory(file.data(), static_cast<DWORD>(file.size()),
                                                 D3DXMESH_MANAGED, device.Get(), nullptr, nullptr, nullptr,
                                                 nullptr, mesh.ReleaseAndGetAddressOf());
    if (FAILED(hr)) {
      state.SkipWithError("the test file did not load");
      break;
    }
  }
  state.counters["ballast_MB"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_LoadSmallXFile)->Arg(0)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zarv::platform

BENCHMARK_MAIN();
