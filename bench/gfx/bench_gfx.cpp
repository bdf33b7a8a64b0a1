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

using namespace zarv::platform;

namespace {

constexpr UINT Side = 2048;

ComPtr<IDirect3DDevice9> NullDevice() {
  return ComPtr<IDirect3DDevice9>(CreateDeviceWithoutWindow(64, 64));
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

// A 512 x 512 offscreen window with a device drawing into it, or a skipped benchmark.
struct OffscreenDevice {
  std::unique_ptr<OffscreenGlWindow> Window;
  ComPtr<IDirect3DDevice9> Device;
};

bool MakeOffscreenDevice(benchmark::State& state, OffscreenDevice& out) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display: run under xvfb-run");
    return false;
  }
  std::string error;
  out.Window = OffscreenGlWindow::Create(512, 512, &error);
  if (!out.Window) {
    state.SkipWithError(error.c_str());
    return false;
  }
  ComPtr<IDirect3D9> direct3D(Direct3DCreate9(D3D_SDK_VERSION));
  D3DPRESENT_PARAMETERS parameters;
  parameters.Windowed = TRUE;
  parameters.BackBufferWidth = parameters.BackBufferHeight = 512;
  parameters.EnableAutoDepthStencil = TRUE;
  direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, out.Window.get(),
                         D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                         out.Device.ReleaseAndGetAddressOf());
  return out.Device.Get() != nullptr;
}

// A grid of 224 x 224 vertices: 99,458 triangles in one subset.
void BM_DrawMesh100kTrianglesOffscreen(benchmark::State& state) {
  OffscreenDevice offscreen;
  if (!MakeOffscreenDevice(state, offscreen)) return;
  IDirect3DDevice9* const device = offscreen.Device.Get();
  OffscreenGlWindow* const window = offscreen.Window.get();
  constexpr UINT Grid = 224;
  const DWORD faces = 2 * (Grid - 1) * (Grid - 1);
  ComPtr<ID3DXMesh> mesh;
  D3DXCreateMeshFVF(faces, Grid * Grid, D3DXMESH_MANAGED, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2, device,
                    mesh.ReleaseAndGetAddressOf());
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
  D3DXCreateTexture(device, 256, 256, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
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

// The junction editor's case: many small meshes, each with its own world matrix, drawn
// with a few materials that alternate from mesh to mesh (textures, alpha test, blending,
// a second texture stage). 1,000 boxes of 12 triangles; argument 0 alternates the
// materials from box to box (most draws change some state), 1 draws the boxes sorted by
// material (only the world matrix changes between most draws).
struct SmallMeshMaterial {
  IDirect3DTexture9* Texture = nullptr;
  IDirect3DTexture9* Detail = nullptr;
  D3DMATERIAL9 Material;
  bool AlphaTest = false;
  bool Blend = false;
};

ComPtr<ID3DXMesh> SmallBox(IDirect3DDevice9* device) {
  struct Vertex {
    float X, Y, Z, Nx, Ny, Nz, U, V;
  };
  static const float Normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
  for (const auto& n : Normals) {
    // Two axes across the face, so that its four corners span it.
    const float a[3] = {n[1] != 0 ? 1.0f : 0.0f, n[1] != 0 ? 0.0f : 1.0f, 0};
    const float b[3] = {n[2] != 0 ? 1.0f : 0.0f, 0, n[2] != 0 ? 0.0f : 1.0f};
    const auto first = static_cast<uint16_t>(vertices.size());
    for (int corner = 0; corner < 4; ++corner) {
      const float s = (corner == 1 || corner == 2) ? 1.0f : -1.0f;
      const float t = corner >= 2 ? 1.0f : -1.0f;
      vertices.push_back({n[0] + s * a[0] + t * b[0], n[1] + s * a[1] + t * b[1], n[2] + s * a[2] + t * b[2],
                          n[0], n[1], n[2], (s + 1) / 2, (t + 1) / 2});
    }
    for (uint16_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(first + i));
  }
  ComPtr<ID3DXMesh> mesh;
  D3DXCreateMeshFVF(12, 24, D3DXMESH_MANAGED, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, device,
                    mesh.ReleaseAndGetAddressOf());
  void* data = nullptr;
  mesh->LockVertexBuffer(0, &data);
  std::memcpy(data, vertices.data(), vertices.size() * sizeof(Vertex));
  mesh->UnlockVertexBuffer();
  mesh->LockIndexBuffer(0, &data);
  std::memcpy(data, indices.data(), indices.size() * sizeof(uint16_t));
  mesh->UnlockIndexBuffer();
  return mesh;
}

ComPtr<IDirect3DTexture9> FilledTexture(IDirect3DDevice9* device, D3DCOLOR color) {
  ComPtr<IDirect3DTexture9> texture;
  D3DXCreateTexture(device, 16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.ReleaseAndGetAddressOf());
  uint32_t* pixels = texture->MutableLevelPixels(0);
  for (UINT i = 0; i < 16 * 16; ++i) pixels[i] = (i % 3) ? color : (color & 0x00FFFFFF);
  return texture;
}

void ApplySmallMeshMaterial(IDirect3DDevice9* device, const SmallMeshMaterial& material) {
  device->SetMaterial(&material.Material);
  device->SetTexture(0, material.Texture);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, material.AlphaTest ? TRUE : FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, material.Blend ? TRUE : FALSE);
  if (material.Detail) {
    device->SetTexture(1, material.Detail);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
  } else {
    device->SetTexture(1, nullptr);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  }
}

void BM_DrawThousandSmallMeshesOffscreen(benchmark::State& state) {
  OffscreenDevice offscreen;
  if (!MakeOffscreenDevice(state, offscreen)) return;
  IDirect3DDevice9* const device = offscreen.Device.Get();
  OffscreenGlWindow* const window = offscreen.Window.get();
  constexpr int Meshes = 1000;
  const bool sorted = state.range(0) != 0;
  std::vector<ComPtr<ID3DXMesh>> boxes;
  for (int i = 0; i < Meshes; ++i) boxes.push_back(SmallBox(device));
  ComPtr<IDirect3DTexture9> grey = FilledTexture(device, 0xFF808080);
  ComPtr<IDirect3DTexture9> fence = FilledTexture(device, 0xFF20A020);
  ComPtr<IDirect3DTexture9> glass = FilledTexture(device, 0x802040C0);
  SmallMeshMaterial materials[4];
  materials[0].Texture = grey.Get();
  materials[0].Material.Diffuse = {1, 1, 1, 1};
  materials[1].Texture = fence.Get();
  materials[1].Material.Diffuse = {0.8f, 1, 0.8f, 1};
  materials[1].AlphaTest = true;
  materials[2].Texture = glass.Get();
  materials[2].Material.Diffuse = {0.5f, 0.5f, 1, 0.5f};
  materials[2].Blend = true;
  materials[3].Texture = grey.Get();
  materials[3].Detail = fence.Get();
  materials[3].Material.Diffuse = {1, 0.9f, 0.8f, 1};
  for (SmallMeshMaterial& material : materials) material.Material.Ambient = {0.3f, 0.3f, 0.3f, 1};
  device->SetRenderState(D3DRS_AMBIENT, 0xFF404040);
  device->SetRenderState(D3DRS_ALPHAREF, 0x80);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  D3DLIGHT9 light;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {0.3f, -0.5f, 1};
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  D3DXMATRIX view, projection;
  const D3DXVECTOR3 eye(0, 30, -60), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, 0.8f, 1.0f, 1.0f, 200.0f);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  std::vector<D3DXMATRIX> worlds(Meshes);
  for (int i = 0; i < Meshes; ++i) {
    D3DXMatrixTranslation(&worlds[i], static_cast<float>(i % 40 - 20) * 2.5f, 0,
                          static_cast<float>(i / 40 - 12) * 2.5f);
  }
  for (auto _ : state) {
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    for (int n = 0; n < Meshes; ++n) {
      const int i = sorted ? (n % (Meshes / 4)) * 4 + n / (Meshes / 4) : n;
      ApplySmallMeshMaterial(device, materials[i % 4]);
      device->SetTransform(D3DTS_WORLD, &worlds[i]);
      boxes[i]->DrawSubset(0);
    }
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(window->ReadPresentedImage().Argb.data());  // waits for the frame
  }
  state.counters["frames_per_second"] =
      benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DrawThousandSmallMeshesOffscreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
