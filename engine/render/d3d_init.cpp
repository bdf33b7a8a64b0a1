/*
 * Creates and releases the Direct3D 9 device. InitDirect3D fills the present parameters, picks
 * hardware or software vertex processing from the adapter caps, then creates the device.
 * ReleaseDirect3D frees the texture bindings and managers before releasing the device and the
 * Direct3D object.
 */
#include "engine/render/d3d_init.h"

#include "engine/render/render_context.h"

namespace zarv::engine {

using namespace zarv::platform;

namespace {

void FillPresentParameters(IDirect3D9& direct3D, int width, int height, D3DPRESENT_PARAMETERS& parameters) {
  parameters = D3DPRESENT_PARAMETERS{};
  // Non-positive sizes become 0, which in windowed mode lets Direct3D take that size from the
  // window's client area.
  parameters.BackBufferWidth = width > 0 ? static_cast<UINT>(width) : 0;
  parameters.BackBufferHeight = height > 0 ? static_cast<UINT>(height) : 0;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.Windowed = TRUE;
  D3DDISPLAYMODE mode;
  parameters.BackBufferFormat =
      SUCCEEDED(direct3D.GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode)) ? mode.Format : D3DFMT_UNKNOWN;
  parameters.EnableAutoDepthStencil = TRUE;
  parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
  parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
}

DWORD VertexProcessingFlags(IDirect3D9& direct3D) {
  D3DCAPS9 caps;
  if (SUCCEEDED(direct3D.GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps)) &&
      (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0) {
    return D3DCREATE_HARDWARE_VERTEXPROCESSING;
  }
  return D3DCREATE_SOFTWARE_VERTEXPROCESSING;
}

}  // namespace

bool InitDirect3D(HWND window, int width, int height, IDirect3D9*& direct3D, IDirect3DDevice9*& device,
                  D3DPRESENT_PARAMETERS& parameters) {
  if (!direct3D) direct3D = Direct3DCreate9(D3D_SDK_VERSION);
  if (!direct3D) return false;
  FillPresentParameters(*direct3D, width, height, parameters);
  const DWORD behaviour = VertexProcessingFlags(*direct3D);
  IDirect3DDevice9* created = nullptr;
  const HRESULT result =
      direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, behaviour, &parameters, &created);
  // A failing call may still have set the pointer, so it is released rather than kept; direct3D
  // stays with the caller either way.
  if (FAILED(result) || !created) {
    if (created) created->Release();
    return false;
  }
  device = created;
  return true;
}

void ReleaseDirect3D(TRenderContext& context, IDirect3D9*& direct3D) {
  if (context.D3DDevice) {
    // Eight stages match StageCount in the material manager; emptied stages no longer hold
    // references to the managers' textures.
    for (DWORD stage = 0; stage < 8; ++stage) context.D3DDevice->SetTexture(stage, nullptr);
  }
  context.MaterialManager.reset();
  context.TextureManager.reset();
  context.BumpTextureManager.reset();
  if (context.D3DDevice) {
    context.D3DDevice->Release();
    context.D3DDevice = nullptr;
  }
  if (direct3D) {
    direct3D->Release();
    direct3D = nullptr;
  }
}

}  // namespace zarv::engine
