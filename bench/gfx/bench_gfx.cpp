// Loading big images into textures and drawing a big mesh offscreen. The drawing
// benchmark needs an X display (run it under xvfb-run); without one it reports why.
#include <benchmark/benchmark.h>
#include <squish.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/fs/content_path.h"
#include "platform/gfx/d3dx/d3dx_mesh.h"
#include "platform/gfx/d3dx/d3dx_texture.h"
#include "platform/gfx/gl/gl_offscreen.h"
#include "platform/gfx/image/image_bits.h"
#include "platform/gfx/image/image_codec.h"

// Must be defined before glext.h is included so that it declares prototypes for the later
// functions called directly, such as glGenFramebuffers, glBindBuffer and glBlitFramebuffer.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

using namespace zarv::platform;

namespace {

// Edge of the square test images, and the size each loaded texture is asked for; one 2048 x 2048
// image is 4,194,304 pixels, the item count of one load.
constexpr UINT Side = 2048;

ComPtr<IDirect3DDevice9> NullDevice() {
  // A small windowless device is enough for loading textures, so the loading benchmarks do not
  // need an X display.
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
  // squish takes bytes in R, G, B, A order, so each ARGB word is split into red from bits 16-23,
  // green from 8-15, blue from 0-7 and alpha from 24-31.
  std::vector<uint8_t> rgba(image.Argb.size() * 4);
  for (size_t i = 0; i < image.Argb.size(); ++i) {
    const uint32_t p = image.Argb[i];
    rgba[i * 4] = static_cast<uint8_t>(p >> 16);
    rgba[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
    rgba[i * 4 + 2] = static_cast<uint8_t>(p);
    rgba[i * 4 + 3] = static_cast<uint8_t>(p >> 24);
  }
  const int flags = squish::kDxt5 | squish::kColourRangeFit;
  // DXT5 stores 16 bytes per 4 x 4 block, so a 2048 x 2048 image needs 512 x 512 x 16 = 4,194,304
  // bytes here, the same figure later written as the header's linear size.
  std::string blocks(
      squish::GetStorageRequirements(static_cast<int>(image.Width), static_cast<int>(image.Height), flags),
      '\0');
  squish::CompressImage(rgba.data(), static_cast<int>(image.Width), static_cast<int>(image.Height),
                        blocks.data(), flags);
  // The 128-byte DDS header in its standard field order: magic, header size, flags, height before
  // width, linear size, depth, one stored level, reserved words, then the 32-byte pixel format
  // naming DXT5 and the caps word. Only the base level is stored.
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
  // The device is created once, outside the timed loop; each iteration makes a fresh texture, and
  // ReleaseAndGetAddressOf lets go of the previous one.
  for (auto _ : state) {
    ComPtr<IDirect3DTexture9> texture;
    const HRESULT hr = D3DXCreateTextureFromFileExA(
        device.Get(), file.c_str(), Side, Side, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
        D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, texture.ReleaseAndGetAddressOf());
    if (FAILED(hr)) state.SkipWithError(D3DXLastErrorText().c_str());
    benchmark::DoNotOptimize(texture.Get());
  }
  // Counts the pixels of the requested top level only, not the mip levels built below it.
  state.SetItemsProcessed(state.iterations() * Side * Side);
  // The file is written again each time the benchmark function runs, so removing it here leaves
  // nothing behind between runs.
  std::filesystem::remove(file);
}

void BM_LoadBmp2048WithMips(benchmark::State& state) {
  // The BMP holds uncompressed 32-bit pixels; the DDS case below loads the same pattern already
  // DXT5-compressed, so the two show the cost of the source format.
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
  // Items are output pixels: 4096 x 4096 = 16,777,216 per iteration, four times the source's
  // count.
  for (auto _ : state) benchmark::DoNotOptimize(ResizeImage(source, 4096, 4096, D3DX_DEFAULT).Argb.data());
  state.SetItemsProcessed(state.iterations() * 4096 * 4096);
}
BENCHMARK(BM_Scale2048To4096Triangle)->Unit(benchmark::kMillisecond);

// A 512 x 512 offscreen window with a device drawing into it, or a skipped benchmark.
struct OffscreenDevice {
  // Declared before Device, so members are destroyed in reverse order and the device is released
  // while its window still exists.
  std::unique_ptr<OffscreenGlWindow> Window;
  ComPtr<IDirect3DDevice9> Device;
};

bool MakeOffscreenDevice(benchmark::State& state, OffscreenDevice& out) {
  // Creating the GL window needs an X server, so without DISPLAY the benchmark is marked skipped
  // with a reason instead of failing later.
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
  // The window object itself is passed as the focus window; the back buffer is 512 x 512, the
  // window's size.
  direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, out.Window.get(),
                         D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                         out.Device.ReleaseAndGetAddressOf());
  // The outcome is judged only by whether a device came back.
  return out.Device.Get() != nullptr;
}

// A grid of 224 x 224 vertices: 99,458 triangles in one subset, XYZ | NORMAL | TEX2.
constexpr UINT Grid = 224;
// 223 x 223 quads with two triangles each: 2 x 49,729 = 99,458 faces.
constexpr DWORD GridFaces = 2 * (Grid - 1) * (Grid - 1);
// XYZ (3) + NORMAL (3) + TEX2 (two pairs, 4) = 10 floats, 40 bytes per vertex; the second texture
// pair stays zero.
constexpr UINT GridFloatsPerVertex = 10;

std::vector<float> GridVertices() {
  // 224 x 224 = 50,176 vertices, which stays below 65,536 so 16-bit indices can address all of
  // them.
  std::vector<float> vertices(static_cast<size_t>(Grid) * Grid * GridFloatsPerVertex, 0.0f);
  for (UINT y = 0; y < Grid; ++y) {
    for (UINT x = 0; x < Grid; ++x) {
      float* v = vertices.data() + (y * Grid + x) * GridFloatsPerVertex;
      // Positions cover the whole clip square: x = 0 gives -1 and x = 223 gives 1; y runs from 1
      // at the top row down to -1, all at depth 0.5.
      v[0] = -1 + 2.0f * x / (Grid - 1);
      v[1] = 1 - 2.0f * y / (Grid - 1);
      v[2] = 0.5f;
      // Each normal is (0, 0, -1), pointing back toward the viewer; v[3] and v[4] stay zero.
      v[5] = -1;
      v[6] = static_cast<float>(x) / (Grid - 1);
      v[7] = static_cast<float>(y) / (Grid - 1);
    }
  }
  return vertices;
}

std::vector<uint16_t> GridIndices() {
  std::vector<uint16_t> indices;
  indices.reserve(GridFaces * 3);
  for (UINT y = 0; y + 1 < Grid; ++y) {
    for (UINT x = 0; x + 1 < Grid; ++x) {
      // b is the top-left corner of the quad; the last quad (222, 222) has b = 49,950, so b + Grid
      // + 1 = 50,175, the last vertex, still within 16 bits.
      const auto b = static_cast<uint16_t>(y * Grid + x);
      // Two triangles per quad, top-left, top-right, bottom-right then top-left, bottom-right,
      // bottom-left: clockwise as seen on screen, the winding Direct3D's default culling keeps.
      for (uint16_t i : {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + Grid + 1), b,
                         static_cast<uint16_t>(b + Grid + 1), static_cast<uint16_t>(b + Grid)}) {
        indices.push_back(i);
      }
    }
  }
  return indices;
}

// The grid drawn by the device, from buffer objects (argument 1) or from client memory
// (argument 0, as every mesh was drawn before buffer objects).
void BM_DrawMesh100kTrianglesOffscreen(benchmark::State& state) {
  OffscreenDevice offscreen;
  if (!MakeOffscreenDevice(state, offscreen)) return;
  IDirect3DDevice9* const device = offscreen.Device.Get();
  OffscreenGlWindow* const window = offscreen.Window.get();
  // Argument 1 turns buffer objects on in the GL backend; argument 0 makes it draw from client
  // memory.
  window->DrawingBackend()->SetBufferObjectsEnabled(state.range(0) != 0);
  ComPtr<ID3DXMesh> mesh;
  D3DXCreateMeshFVF(GridFaces, Grid * Grid, D3DXMESH_MANAGED, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2,
                    device, mesh.ReleaseAndGetAddressOf());
  const std::vector<float> vertices = GridVertices();
  const std::vector<uint16_t> indices = GridIndices();
  void* data = nullptr;
  mesh->LockVertexBuffer(0, &data);
  // The byte count matches the mesh made above: 50,176 vertices x 40 bytes = 2,007,040 bytes.
  std::memcpy(data, vertices.data(), vertices.size() * sizeof(float));
  mesh->UnlockVertexBuffer();
  mesh->LockIndexBuffer(0, &data);
  std::memcpy(data, indices.data(), indices.size() * sizeof(uint16_t));
  mesh->UnlockIndexBuffer();
  ComPtr<IDirect3DTexture9> texture;
  // Zero levels asks for a full mip chain down from 256 x 256; the pixels are never written, since
  // only the cost of sampling matters.
  D3DXCreateTexture(device, 256, 256, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                    texture.ReleaseAndGetAddressOf());
  device->SetTexture(0, texture.Get());
  D3DLIGHT9 light;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {0, 0, 1};
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  // Each frame clears, draws the single subset and presents; reading back the presented image
  // makes the timing include the GPU's work, not only the queued calls.
  for (auto _ : state) {
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    mesh->DrawSubset(0);
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(window->ReadPresentedImage().Argb.data());  // waits for the frame
  }
  state.SetItemsProcessed(state.iterations() * GridFaces);
  // With kIsIterationInvariantRate the library multiplies 99,458 by the iteration count and
  // divides by the elapsed time.
  state.counters["triangles_per_second"] =
      benchmark::Counter(static_cast<double>(GridFaces), benchmark::Counter::kIsIterationInvariantRate);
}
// Buffer objects run first (Arg 1), then client memory (Arg 0).
BENCHMARK(BM_DrawMesh100kTrianglesOffscreen)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The reference for the device's draw: the same grid, light and texture with plain
// OpenGL 2.1 calls, from buffer objects, into a back buffer of the same kind that is
// then copied to the window and read back as the device's frame is.
void BM_PlainGlDraw100kTrianglesFromBuffers(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display: run under xvfb-run");
    return;
  }
  std::string error;
  auto window = OffscreenGlWindow::Create(512, 512, &error);
  // MakeGlCurrent is checked too, since every following call goes to whatever context is current.
  if (!window || !window->MakeGlCurrent()) {
    state.SkipWithError(error.c_str());
    return;
  }
  GLuint framebuffer = 0, colour = 0, depth = 0, texture = 0, buffers[2] = {0, 0};
  glGenFramebuffers(1, &framebuffer);
  glGenRenderbuffers(1, &colour);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  // RGBA8 colour and a 24-bit depth with 8-bit stencil, both 512 x 512, to match the device's
  // windowed back buffer with an automatic depth-stencil.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 512, 512);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, 512, 512);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  const std::vector<uint32_t> black(256 * 256, 0);
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // GL's default minifying filter wants mipmaps; with only level 0 uploaded the texture would be
  // incomplete, so both filters are set to nearest.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_BGRA, GL_UNSIGNED_BYTE, black.data());
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
  // Direct3D's default culling, as the device sends it.
  glFrontFace(GL_CW);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  // w = 0 makes this a directional light along +z, as the device's light in the previous benchmark
  // is.
  const GLfloat direction[4] = {0, 0, 1, 0};
  glLightfv(GL_LIGHT0, GL_POSITION, direction);
  const std::vector<float> vertices = GridVertices();
  const std::vector<uint16_t> indices = GridIndices();
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
               indices.data(), GL_STATIC_DRAW);
  // Offsets into the interleaved vertex: position at byte 0, normal at 12, first texture pair at
  // 24, in a 40-byte stride.
  const GLsizei stride = GridFloatsPerVertex * sizeof(float);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, stride, nullptr);
  glNormalPointer(GL_FLOAT, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
  glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
  for (auto _ : state) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, 512, 512);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Vertices 0 to 50,175 are declared as the index range; the count is 99,458 x 3 = 298,374
    // indices.
    glDrawRangeElements(GL_TRIANGLES, 0, Grid * Grid - 1, static_cast<GLsizei>(indices.size()),
                        GL_UNSIGNED_SHORT, nullptr);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // The blit copies the offscreen frame into the window's present framebuffer, standing in for
    // the device's Present.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, window->PresentFramebuffer());
    glBlitFramebuffer(0, 0, 512, 512, 0, 0, 512, 512, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    benchmark::DoNotOptimize(window->ReadPresentedImage().Argb.data());  // waits for the frame
    // Made current again after the read-back, so the next iteration's calls go to this window's
    // context.
    window->MakeGlCurrent();
  }
  // GL objects are deleted while the window and its context still exist; the window goes out of
  // scope only at the function's end.
  glDeleteBuffers(2, buffers);
  glDeleteTextures(1, &texture);
  glDeleteRenderbuffers(1, &colour);
  glDeleteRenderbuffers(1, &depth);
  glDeleteFramebuffers(1, &framebuffer);
  state.SetItemsProcessed(state.iterations() * GridFaces);
  state.counters["triangles_per_second"] =
      benchmark::Counter(static_cast<double>(GridFaces), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlainGlDraw100kTrianglesFromBuffers)->Unit(benchmark::kMillisecond);

// The junction editor's case: many small meshes, each with its own world matrix, drawn
// with a few materials that alternate from mesh to mesh (textures, alpha test, blending,
// a second texture stage). 1,000 boxes of 12 triangles; argument 0 alternates the
// materials from box to box (most draws change some state), 1 draws the boxes sorted by
// material (only the world matrix changes between most draws).
struct SmallMeshMaterial {
  // Texture for stage 0; Detail, when set, goes to stage 1 and is combined with MODULATE2X.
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
  // One face per normal, six in all; each gets its own four vertices so that its normal and
  // texture corners are not shared with neighbouring faces.
  static const float Normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
  for (const auto& n : Normals) {
    // Two axes across the face, so that its four corners span it.
    const float a[3] = {n[1] != 0 ? 1.0f : 0.0f, n[1] != 0 ? 0.0f : 1.0f, 0};
    // a and b are unit axes at right angles to the normal and to each other; for n = (0, 0, -1), a
    // = (0, 1, 0) and b = (1, 0, 0).
    const float b[3] = {n[2] != 0 ? 1.0f : 0.0f, 0, n[2] != 0 ? 0.0f : 1.0f};
    const auto first = static_cast<uint16_t>(vertices.size());
    for (int corner = 0; corner < 4; ++corner) {
      // Corners 0 to 3 take (s, t) = (-1, -1), (1, -1), (1, 1), (-1, 1), walking round the face;
      // each corner is n + s·a + t·b, so the box spans -1 to 1 on every axis.
      const float s = (corner == 1 || corner == 2) ? 1.0f : -1.0f;
      const float t = corner >= 2 ? 1.0f : -1.0f;
      vertices.push_back({n[0] + s * a[0] + t * b[0], n[1] + s * a[1] + t * b[1], n[2] + s * a[2] + t * b[2],
                          n[0], n[1], n[2], (s + 1) / 2, (t + 1) / 2});
    }
    // Two triangles per face: 6 faces give 24 vertices and 36 indices, matching the 12 faces and
    // 24 vertices given to D3DXCreateMeshFVF.
    for (uint16_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(first + i));
  }
  ComPtr<ID3DXMesh> mesh;
  D3DXCreateMeshFVF(12, 24, D3DXMESH_MANAGED, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, device,
                    mesh.ReleaseAndGetAddressOf());
  void* data = nullptr;
  mesh->LockVertexBuffer(0, &data);
  // Vertex is eight floats, 32 bytes, the layout of XYZ | NORMAL | TEX1.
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
  // Every third texel has its alpha cleared to 0: i = 0, 3, ..., 255 gives 86 of the 256, so the
  // fence material's alpha test at 0x80 discards those texels.
  for (UINT i = 0; i < 16 * 16; ++i) pixels[i] = (i % 3) ? color : (color & 0x00FFFFFF);
  return texture;
}

// Every call sets all of these states, whether or not they differ from the previous material's.
void ApplySmallMeshMaterial(IDirect3DDevice9* device, const SmallMeshMaterial& material) {
  device->SetMaterial(&material.Material);
  device->SetTexture(0, material.Texture);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, material.AlphaTest ? TRUE : FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, material.Blend ? TRUE : FALSE);
  if (material.Detail) {
    device->SetTexture(1, material.Detail);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
  } else {
    // Stage 1 is cleared and disabled when there is no detail texture, so the previous material's
    // detail stage does not carry over to this mesh.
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
  // Each box is its own mesh, so every draw below is a separate DrawSubset call.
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
  // Alpha passes when it is 0x80 or more; the glass texels' alpha of 0x80 would pass, the cleared
  // ones would not.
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
    // 40 boxes per row, 25 rows, 2.5 apart: i = 41 lands at x = (1 - 20) x 2.5 = -47.5, z = (1 -
    // 12) x 2.5 = -27.5.
    D3DXMatrixTranslation(&worlds[i], static_cast<float>(i % 40 - 20) * 2.5f, 0,
                          static_cast<float>(i / 40 - 12) * 2.5f);
  }
  for (auto _ : state) {
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    for (int n = 0; n < Meshes; ++n) {
      // Sorted, n runs through 250 boxes of each material in turn: n = 0..249 give i = 0, 4, ...,
      // 996 (material 0), n = 250 gives i = 1; each i is still drawn exactly once.
      const int i = sorted ? (n % (Meshes / 4)) * 4 + n / (Meshes / 4) : n;
      ApplySmallMeshMaterial(device, materials[i % 4]);
      device->SetTransform(D3DTS_WORLD, &worlds[i]);
      boxes[i]->DrawSubset(0);
    }
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(window->ReadPresentedImage().Argb.data());  // waits for the frame
  }
  // A rate of 1.0 per iteration, so the counter reads frames drawn and read back per second.
  state.counters["frames_per_second"] =
      benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}
// Real time is used because the frame's cost lies in waiting for the presented image, not in this
// thread's CPU time.
BENCHMARK(BM_DrawThousandSmallMeshesOffscreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
