// Loading big images into textures and drawing a big mesh offscreen. The drawing
// benchmark needs an X display (run it under xvfb-run); without one it reports why.
#include <benchmark/benchmark.h>
#include <squish.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/fs/content_path.h"
#include "platform/gfx/d3dx_mesh.h"
#include "platform/gfx/d3dx_texture.h"
#include "platform/gfx/gl/gl_offscreen.h"
#include "platform/gfx/image_bits.h"
#include "platform/gfx/image_codec.h"

namespace {

constexpr UINT Side = 2048;

ComPtr<IDirect3DDevice9> NullDevice() {
  ComPtr<IDirect3D9> direct3D(Direct3DCreate9(D3D_SDK_VERSION));
  D3DPRESENT_PARAMETERS parameters;
  parameters.Windowed = TRUE;
  ComPtr<IDirect3DDevice9> device;
  direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                         &parameters, device.ReleaseAndGetAddressOf());
  return device;
}

ImagePixels Pattern(UINT side) {
  ImagePixels image;
  image.Width = image.Height = side;
  image.Argb.resize(static_cast<size_t>(side) * side);
  for (UINT y = 0; y < side; ++y) {
    for (UINT x = 0; x < side; ++x)
      image.Argb[static_cast<size_t>(y) * side + x] = D3DCOLOR_ARGB(x ^ y, x, y, x + y);
  }
  return image;
}

std::string TempFile(const char* name, const std::string& bytes) {
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  WriteFileBytes(path, bytes);
  return path;
}

std::string Dxt5Dds(const ImagePixels& image) {
  std::vector<uint8_t> rgba(image.Argb.size() * 4);
  for (size_t i = 0; i < image.Argb.size(); ++i) {
    const uint32_t p = image.Argb[i];
    rgba[i * 4] = static_cast<uint8_t>(p >> 16);
    rgba[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
    rgba[i * 4 + 2] = static_cast<uint8_t>(p);
    rgba[i * 4 + 3] = static_cast<uint8_t>(p >> 24);
  }
  const int flags = squish::kDxt5 | squish::kColourRangeFit;
  std::string blocks(
      squish::GetStorageRequirements(static_cast<int>(image.Width), static_cast<int>(image.Height), flags),
      '\0');
  squish::CompressImage(rgba.data(), static_cast<int>(image.Width), static_cast<int>(image.Height),
                        blocks.data(), flags);
  std::string out = "DDS ";
  AppendU32(out, 124);
  AppendU32(out, 0x81007);
  AppendU32(out, image.Height);
  AppendU32(out, image.Width);
  AppendU32(out, static_cast<uint32_t>(blocks.size()));
  AppendU32(out, 0);
  AppendU32(out, 1);
  out.append(44, '\0');
  AppendU32(out, 32);
  AppendU32(out, 0x4);
  AppendU32(out, D3DFMT_DXT5);
  out.append(20, '\0');
  AppendU32(out, 0x1000);
  out.append(16, '\0');
  return out + blocks;
}

void LoadTexture(benchmark::State& state, const std::string& file) {
  ComPtr<IDirect3DDevice9> device = NullDevice();
  for (auto _ : state) {
    ComPtr<IDirect3DTexture9> texture;
    const HRESULT hr = D3DXCreateTextureFromFileExA(
        device.Get(), file.c_str(), Side, Side, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
        D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, texture.ReleaseAndGetAddressOf());
    if (FAILED(hr)) state.SkipWithError(D3DXLastErrorText().c_str());
    benchmark::DoNotOptimize(texture.Get());
  }
  state.SetItemsProcessed(state.iterations() * Side * Side);
  std::filesystem::remove(file);
}

void BM_LoadBmp2048WithMips(benchmark::State& state) {
  LoadTexture(state, TempFile("zarv_bench_2048.bmp", EncodeBmp32(Pattern(Side))));
}
BENCHMARK(BM_LoadBmp2048WithMips)->Unit(benchmark::kMillisecond);

void BM_LoadDxt5Dds2048WithMips(benchmark::State& state) {
  LoadTexture(state, TempFile("zarv_bench_2048.dds", Dxt5Dds(Pattern(Side))));
}
BENCHMARK(BM_LoadDxt5Dds2048WithMips)->Unit(benchmark::kMillisecond);

// The bake program's case: images scaled to the painted bitmap's size.
void BM_Scale2048To4096Triangle(benchmark::State& state) {
  const ImagePixels source = Pattern(Side);
  for (auto _ : state) benchmark::DoNotOptimize(ResizeImage(source, 4096, 4096, D3DX_DEFAULT).Argb.data());
  state.SetItemsProcessed(state.iterations() * 4096 * 4096);
}
BENCHMARK(BM_Scale2048To4096Triangle)->Unit(benchmark::kMillisecond);

// A grid of 224 x 224 vertices: 99,458 triangles in one subset.
void BM_DrawMesh100kTrianglesOffscreen(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display: run under xvfb-run");
    return;
  }
  std::string error;
  auto window = OffscreenGlWindow::Create(512, 512, &error);
  if (!window) {
    state.SkipWithError(error.c_str());
    return;
  }
  ComPtr<IDirect3D9> direct3D(Direct3DCreate9(D3D_SDK_VERSION));
  D3DPRESENT_PARAMETERS parameters;
  parameters.Windowed = TRUE;
  parameters.BackBufferWidth = parameters.BackBufferHeight = 512;
  parameters.EnableAutoDepthStencil = TRUE;
  ComPtr<IDirect3DDevice9> device;
  direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window.get(),
                         D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, device.ReleaseAndGetAddressOf());
  constexpr UINT Grid = 224;
  const DWORD faces = 2 * (Grid - 1) * (Grid - 1);
  ComPtr<ID3DXMesh> mesh;
  D3DXCreateMeshFVF(faces, Grid * Grid, D3DXMESH_MANAGED, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2,
                    device.Get(), mesh.ReleaseAndGetAddressOf());
  float* vertices = nullptr;
  mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&vertices));
  for (UINT y = 0; y < Grid; ++y) {
    for (UINT x = 0; x < Grid; ++x) {
      float* v = vertices + (y * Grid + x) * 10;
      v[0] = -1 + 2.0f * x / (Grid - 1);
      v[1] = 1 - 2.0f * y / (Grid - 1);
      v[2] = 0.5f;
      v[5] = -1;
      v[6] = static_cast<float>(x) / (Grid - 1);
      v[7] = static_cast<float>(y) / (Grid - 1);
    }
  }
  mesh->UnlockVertexBuffer();
  uint16_t* indices = nullptr;
  mesh->LockIndexBuffer(0, reinterpret_cast<void**>(&indices));
  for (UINT y = 0; y + 1 < Grid; ++y) {
    for (UINT x = 0; x + 1 < Grid; ++x) {
      const auto b = static_cast<uint16_t>(y * Grid + x);
      const uint16_t quad[6] = {b, static_cast<uint16_t>(b + 1),        static_cast<uint16_t>(b + Grid + 1),
                                b, static_cast<uint16_t>(b + Grid + 1), static_cast<uint16_t>(b + Grid)};
      std::memcpy(indices, quad, sizeof quad);
      indices += 6;
    }
  }
  mesh->UnlockIndexBuffer();
  ComPtr<IDirect3DTexture9> texture;
  D3DXCreateTexture(device.Get(), 256, 256, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                    texture.ReleaseAndGetAddressOf());
  device->SetTexture(0, texture.Get());
  D3DLIGHT9 light;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {0, 0, 1};
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  for (auto _ : state) {
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    mesh->DrawSubset(0);
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(window->ReadPresentedImage().Argb.data());  // waits for the frame
  }
  state.SetItemsProcessed(state.iterations() * faces);
  state.counters["triangles_per_second"] =
      benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DrawMesh100kTrianglesOffscreen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
