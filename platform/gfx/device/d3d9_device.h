// The Direct3D 9 object and device: the fixed-function state model (render states,
// texture stage states 0-7, sampler states 0-7, transforms, material, lights 0-7,
// textures per stage), the frame calls and resource creation. Drawing goes to the
// RenderBackend that the device window supplies; a device created without a window
// draws nothing and serves programs that only work on resources.
#pragma once

#include <memory>
#include <unordered_set>

#include "platform/gfx/device/d3d9_resources.h"
#include "platform/gfx/device/d3d9_unknown.h"
#include "platform/gfx/device/render_backend.h"

namespace zarv::platform {

class IDirect3DDevice9;

class IDirect3D9 : public D3DUnknown {
 public:
  virtual UINT GetAdapterCount() { return 1; }
  virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
  virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) = 0;
  // Windowed devices only. Fills in the parameters it defaults (back-buffer size from
  // the window, format from the desktop, at least one back buffer), as Direct3D does.
  virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                               D3DPRESENT_PARAMETERS* presentationParameters,
                               IDirect3DDevice9** returnedDevice) = 0;
};

// The Direct3D object of this layer, or none when sdkVersion is not D3D_SDK_VERSION.
IDirect3D9* Direct3DCreate9(UINT sdkVersion);
// A windowed device with no window: it keeps every state and resource and draws nothing.
// For code that only creates, locks and saves resources (fuzz targets, benchmarks,
// tools without a picture). The caller owns the returned reference; null on failure.
IDirect3DDevice9* CreateDeviceWithoutWindow(UINT width, UINT height);
// The desktop mode that GetAdapterDisplayMode reports (X8R8G8B8 at 1024 x 768 until the
// host tells the real one).
void SetDesktopDisplayMode(const D3DDISPLAYMODE& mode);
// The capabilities of this layer's device.
D3DCAPS9 DeviceCapabilities();

class IDirect3DDevice9 : public D3DUnknown {
 public:
  // Prefer IDirect3D9::CreateDevice; a null backend gives a device that draws nothing.
  IDirect3DDevice9(IDirect3D9* direct3D, const D3DPRESENT_PARAMETERS& parameters, DWORD behaviorFlags,
                   std::unique_ptr<RenderBackend> backend);

  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) const;
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
  HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) const;
  // The device holds a reference to the texture while it is set.
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture);
  // Adds a reference to the texture handed out, as Direct3D does.
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) const;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) const;
  HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
  HRESULT SetMaterial(const D3DMATERIAL9* material);
  HRESULT GetMaterial(D3DMATERIAL9* material) const;
  HRESULT SetLight(DWORD index, const D3DLIGHT9* light);
  HRESULT GetLight(DWORD index, D3DLIGHT9* light) const;
  // Enabling a light that was never set gives it the default light first (white
  // directional light along +z), as Direct3D does.
  HRESULT LightEnable(DWORD index, BOOL enable);
  HRESULT GetLightEnable(DWORD index, BOOL* enable) const;
  HRESULT SetViewport(const D3DVIEWPORT9* viewport);
  HRESULT GetViewport(D3DVIEWPORT9* viewport) const;
  HRESULT SetFVF(DWORD fvf);
  HRESULT GetFVF(DWORD* fvf) const;

  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil);
  HRESULT BeginScene();
  HRESULT EndScene();
  // Source, destination, override window and dirty region must be none. Returns
  // D3DERR_DEVICELOST while the backend cannot show its picture.
  HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                  const void* dirtyRegion);
  HRESULT TestCooperativeLevel() const;

  HRESULT GetDirect3D(IDirect3D9** direct3D) const;
  HRESULT GetDeviceCaps(D3DCAPS9* caps) const;
  const D3DPRESENT_PARAMETERS& PresentParameters() const { return Parameters; }
  DWORD BehaviorFlags() const { return Behavior; }

  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture9** texture, void* sharedHandle);
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer9** buffer, void* sharedHandle);
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer9** buffer, void* sharedHandle);

  // Draws a triangle list with the current state (what ID3DXMesh::DrawSubset uses).
  // Only between BeginScene and EndScene, as Direct3D requires.
  HRESULT DrawTriangles(const TriangleBatch& batch);

  const DeviceState& State() const { return Current; }
  RenderBackend* Backend() const { return DrawingBackend.get(); }
  bool InScene() const { return SceneOpen; }

 private:
  friend class D3DResource;
  ~IDirect3DDevice9() override;
  void Register(D3DResource* resource) { Resources.insert(resource); }
  void Unregister(D3DResource* resource);

  ComPtr<IDirect3D9> Direct3D;
  D3DPRESENT_PARAMETERS Parameters;
  DWORD Behavior;
  std::unique_ptr<RenderBackend> DrawingBackend;
  DeviceState Current;
  std::array<ComPtr<IDirect3DBaseTexture9>, D3DMaxTextureStages> BoundTextures;
  std::array<bool, D3DMaxLights> LightSet{};
  DWORD Fvf = 0;
  bool SceneOpen = false;
  std::unordered_set<D3DResource*> Resources;
};

}  // namespace zarv::platform
