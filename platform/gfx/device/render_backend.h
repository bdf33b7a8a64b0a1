// What a device hands to the code that draws: the whole fixed-function state and
// batches of indexed triangles. The device keeps the state model; a backend turns it
// into pixels (the OpenGL one) or into nothing (NullRenderBackend, for programs that
// only create, lock and save resources).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/gfx/device/d3d9_types.h"

namespace zarv::platform {

class IDirect3DBaseTexture9;

constexpr UINT D3DMaxTextureStages = 8;
constexpr UINT D3DMaxSamplers = 8;
constexpr UINT D3DMaxLights = 8;

struct DeviceState {
  std::array<DWORD, D3DRS_STATE_COUNT> RenderStates{};
  std::array<std::array<DWORD, D3DTSS_STATE_COUNT>, D3DMaxTextureStages> StageStates{};
  std::array<std::array<DWORD, D3DSAMP_STATE_COUNT>, D3DMaxSamplers> SamplerStates{};
  D3DMATRIX World;
  D3DMATRIX View;
  D3DMATRIX Projection;
  std::array<D3DMATRIX, D3DMaxTextureStages> TextureMatrices;
  D3DMATERIAL9 Material;
  std::array<D3DLIGHT9, D3DMaxLights> Lights;
  std::array<bool, D3DMaxLights> LightEnabled{};
  std::array<IDirect3DBaseTexture9*, D3DMaxTextureStages> Textures{};
  D3DVIEWPORT9 Viewport;

  DWORD Render(D3DRENDERSTATETYPE state) const { return RenderStates[state]; }
  // Render states that hold a float in their 32 bits (fog start, depth bias, ...).
  float RenderFloat(D3DRENDERSTATETYPE state) const;
  DWORD Stage(UINT stage, D3DTEXTURESTAGESTATETYPE type) const { return StageStates[stage][type]; }
  DWORD Sampler(UINT sampler, D3DSAMPLERSTATETYPE type) const { return SamplerStates[sampler][type]; }
};

// The state a new device starts with, as Direct3D 9 documents it.
DeviceState DefaultDeviceState(bool hasDepthBuffer, UINT backBufferWidth, UINT backBufferHeight);

// Where a batch's vertices or indices live: a whole resource (Bytes, Size) that the
// batch's pointer lies in. Id 0 means memory that may change from draw to draw; with an
// id, the contents stay as they are while Revision does, so a backend may keep a copy
// (an OpenGL buffer object) and send it again only when Revision moves.
struct TriangleSource {
  uint64_t Id = 0;
  uint64_t Revision = 0;
  const uint8_t* Bytes = nullptr;
  UINT Size = 0;
};

// Indexed triangle list over one vertex array in a flexible vertex format. Indices are
// relative to Vertices; all of them lie in [MinIndex, MinIndex + VertexRange).
struct TriangleBatch {
  const uint8_t* Vertices = nullptr;
  UINT VertexStride = 0;
  DWORD Fvf = 0;
  UINT MinIndex = 0;
  UINT VertexRange = 0;
  const uint16_t* Indices = nullptr;
  UINT IndexCount = 0;
  TriangleSource VertexStore;  // holds Vertices (none: draw from the pointers)
  TriangleSource IndexStore;   // holds Indices
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  virtual HRESULT Clear(const DeviceState& state, DWORD rectCount, const D3DRECT* rects, DWORD flags,
                        D3DCOLOR color, float z, DWORD stencil) = 0;
  virtual HRESULT DrawTriangles(const DeviceState& state, const TriangleBatch& batch) = 0;
  // D3DERR_DEVICELOST when the picture cannot be shown.
  virtual HRESULT Present() = 0;
  virtual bool IsLost() const = 0;
  // A texture or buffer is gone: drop whatever was made from it.
  virtual void ResourceDestroyed(uint64_t /*resourceId*/) {}
};

// Draws nothing. Present reports a lost device while SetDeviceLost(true) holds, so that
// the frame protocol can be exercised without a display.
class NullRenderBackend : public RenderBackend {
 public:
  HRESULT BeginScene() override { return D3D_OK; }
  HRESULT EndScene() override { return D3D_OK; }
  HRESULT Clear(const DeviceState&, DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override {
    return D3D_OK;
  }
  HRESULT DrawTriangles(const DeviceState&, const TriangleBatch&) override { return D3D_OK; }
  HRESULT Present() override { return Lost ? D3DERR_DEVICELOST : D3D_OK; }
  bool IsLost() const override { return Lost; }
  void SetDeviceLost(bool lost) { Lost = lost; }

 private:
  bool Lost = false;
};

// What a window handle (HWND) stands for: a host surface that a device can draw to.
// CreateDevice with no window at all gives a device on a NullRenderBackend.
class D3DWindow {
 public:
  virtual ~D3DWindow() = default;
  // A backend drawing into this window with the back buffer the parameters describe;
  // none when the window cannot draw (device creation then fails).
  virtual std::unique_ptr<RenderBackend> CreateRenderBackend(const D3DPRESENT_PARAMETERS& params) = 0;
  // The client area in pixels, for parameters that leave the back-buffer size at 0.
  virtual void GetClientSize(UINT* width, UINT* height) const = 0;
};

// A window that never draws, for batch programs and tests.
class NullWindow : public D3DWindow {
 public:
  NullWindow(UINT width = 640, UINT height = 480) : Width(width), Height(height) {}
  std::unique_ptr<RenderBackend> CreateRenderBackend(const D3DPRESENT_PARAMETERS&) override {
    return std::make_unique<NullRenderBackend>();
  }
  void GetClientSize(UINT* width, UINT* height) const override {
    *width = Width;
    *height = Height;
  }

 private:
  UINT Width;
  UINT Height;
};

}  // namespace zarv::platform
