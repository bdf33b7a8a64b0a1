/*
 * Keeps the Direct3D 9 fixed-function state on the CPU and passes only clears, scene brackets,
 * presents and triangle draws on to a RenderBackend. Direct3D9::CreateDevice checks and defaults
 * the present parameters, takes a backend from the window or uses a NullRenderBackend, and builds
 * the device, whose constructor seeds Current from DefaultDeviceState. Setters check their indices
 * and store into Current, getters read it back, and drawing calls hand Current to the backend, so
 * each draw sees the state as of that call. Destroyed resources are dropped from the device's set
 * and reported to the backend by id, and one function-local static holds the desktop mode for
 * every reader and writer.
 */
#include "platform/gfx/device/d3d9_device.h"

#include <algorithm>
#include <bit>

namespace zarv::platform {

namespace {

// Float-valued render states are stored as their raw bits in a DWORD slot;
// DeviceState::RenderFloat reverses this exactly.
DWORD FloatBits(float value) {
  return std::bit_cast<DWORD>(value);
}

D3DMATRIX Identity() {
  D3DMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

// Used both to fill every light slot in a fresh state and by LightEnable for lights that were
// never set.
D3DLIGHT9 DefaultLight() {
  D3DLIGHT9 light;
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 0};
  light.Direction = {0, 0, 1};
  return light;
}

// Only the listed states are assigned here; every other render state keeps the value DeviceState
// gives it on construction.
void SetRenderStateDefaults(DeviceState& state, bool hasDepthBuffer) {
  auto& rs = state.RenderStates;
  // Depth testing starts on only when the device was created with an automatic depth-stencil
  // buffer.
  rs[D3DRS_ZENABLE] = hasDepthBuffer ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRS_ZWRITEENABLE] = TRUE;
  rs[D3DRS_LASTPIXEL] = TRUE;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_FOGEND] = FloatBits(1.0f);
  rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
  rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_STENCILMASK] = 0xFFFFFFFFu;
  rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
  rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
  rs[D3DRS_CLIPPING] = TRUE;
  rs[D3DRS_LIGHTING] = TRUE;
  rs[D3DRS_COLORVERTEX] = TRUE;
  rs[D3DRS_LOCALVIEWER] = TRUE;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
  rs[D3DRS_POINTSIZE_MIN] = FloatBits(1.0f);
  rs[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
  rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
  rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
  rs[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
  rs[D3DRS_COLORWRITEENABLE] = 0x0F;
  rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  // Written as plain integers rather than enum names; the trailing comments give their meaning.
  rs[D3DRS_POSITIONDEGREE] = 3;  // cubic
  rs[D3DRS_NORMALDEGREE] = 1;    // linear
  rs[D3DRS_MINTESSELLATIONLEVEL] = FloatBits(1.0f);
  rs[D3DRS_MAXTESSELLATIONLEVEL] = FloatBits(1.0f);
  rs[D3DRS_ADAPTIVETESS_Z] = FloatBits(1.0f);
  rs[D3DRS_CCW_STENCILFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_CCW_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_COLORWRITEENABLE1] = 0x0F;
  rs[D3DRS_COLORWRITEENABLE2] = 0x0F;
  rs[D3DRS_COLORWRITEENABLE3] = 0x0F;
  rs[D3DRS_BLENDFACTOR] = 0xFFFFFFFFu;
  rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
  rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
}

// Stage 0 multiplies the texture colour by the incoming colour and takes alpha from the texture
// alone, while stages 1 and up start disabled, so a fresh device shows one texture.
void SetStageDefaults(DeviceState& state) {
  for (UINT stage = 0; stage < D3DMaxTextureStages; ++stage) {
    auto& ts = state.StageStates[stage];
    ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Stage n reads texture coordinate set n by default, e.g. stage 2 uses set 2.
    ts[D3DTSS_TEXCOORDINDEX] = stage;
    ts[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
    ts[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    ts[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
  }
}

// Every sampler starts with wrapping on all three axes, point filtering and no mipmap filtering.
void SetSamplerDefaults(DeviceState& state) {
  for (auto& ss : state.SamplerStates) {
    ss[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    ss[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    ss[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    ss[D3DSAMP_MAXANISOTROPY] = 1;
  }
}

// Checks only the upper bound against the state count that sizes RenderStates.
bool IsValidRenderState(D3DRENDERSTATETYPE state) {
  return state < D3DRS_STATE_COUNT;
}

// Function-local static, so SetDesktopDisplayMode, GetAdapterDisplayMode and the format default in
// FillDefaults all see one shared mode.
D3DDISPLAYMODE& DesktopMode() {
  static D3DDISPLAYMODE mode{1024, 768, 60, D3DFMT_X8R8G8B8};
  return mode;
}

class Direct3D9 : public IDirect3D9 {
 public:
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
    // Only the single default adapter exists; any other index or a null output is an invalid call.
    if (adapter != D3DADAPTER_DEFAULT || !mode) return D3DERR_INVALIDCALL;
    *mode = DesktopMode();
    return D3D_OK;
  }

  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) override {
    if (adapter != D3DADAPTER_DEFAULT || !caps) return D3DERR_INVALIDCALL;
    // HAL and REF are both accepted and get the same capabilities.
    if (deviceType != D3DDEVTYPE_HAL && deviceType != D3DDEVTYPE_REF) return D3DERR_NOTAVAILABLE;
    *caps = DeviceCapabilities();
    // Overwrites the HAL type from DeviceCapabilities so that a REF query reports REF.
    caps->DeviceType = deviceType;
    return D3D_OK;
  }

  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                       D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** returnedDevice) override {
    // The output is cleared first so that every later failure leaves the caller holding null.
    if (!returnedDevice) return D3DERR_INVALIDCALL;
    *returnedDevice = nullptr;
    if (adapter != D3DADAPTER_DEFAULT || !parameters) return D3DERR_INVALIDCALL;
    if (deviceType != D3DDEVTYPE_HAL && deviceType != D3DDEVTYPE_REF) return D3DERR_NOTAVAILABLE;
    const DWORD processing =
        behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                         D3DCREATE_MIXED_VERTEXPROCESSING);
    // Exactly one vertex-processing flag must be set: with SOFTWARE and HARDWARE both set,
    // processing has two bits, processing & (processing - 1) is nonzero and the call fails; with
    // none set, processing is 0.
    if (processing == 0 || (processing & (processing - 1)) != 0) return D3DERR_INVALIDCALL;
    // Only windowed presentation exists here.
    if (!parameters->Windowed) return D3DERR_NOTAVAILABLE;

    // The device window wins over the focus window; with neither, the device gets no window.
    HWND window = parameters->hDeviceWindow ? parameters->hDeviceWindow : focusWindow;
    // Defaults are filled before the size check so a size taken from the window is capped too; the
    // caller's parameters are changed in place.
    FillDefaults(window, *parameters);
    if (parameters->BackBufferWidth > D3DMaxTextureSize || parameters->BackBufferHeight > D3DMaxTextureSize) {
      return D3DERR_INVALIDCALL;
    }
    std::unique_ptr<RenderBackend> backend;
    // A window that cannot supply a backend fails the call, while having no window at all falls
    // back to a backend that draws nothing.
    if (window) {
      backend = window->CreateRenderBackend(*parameters);
      if (!backend) return D3DERR_NOTAVAILABLE;
    } else {
      backend = std::make_unique<NullRenderBackend>();
    }
    *returnedDevice = new IDirect3DDevice9(this, *parameters, behaviorFlags, std::move(backend));
    return D3D_OK;
  }

 private:
  // Only zero fields are replaced: width 800, height 0 and a 1280 x 720 client area give 800 x
  // 720. A missing window or a 0 x 0 client area still gives at least 1 x 1.
  static void FillDefaults(HWND window, D3DPRESENT_PARAMETERS& parameters) {
    if (parameters.BackBufferWidth == 0 || parameters.BackBufferHeight == 0) {
      UINT width = 1;
      UINT height = 1;
      if (window) window->GetClientSize(&width, &height);
      if (parameters.BackBufferWidth == 0) parameters.BackBufferWidth = std::max(1u, width);
      if (parameters.BackBufferHeight == 0) parameters.BackBufferHeight = std::max(1u, height);
    }
    // An unknown format becomes the current desktop format, so calling SetDesktopDisplayMode
    // beforehand changes what new devices get.
    if (parameters.BackBufferFormat == D3DFMT_UNKNOWN) parameters.BackBufferFormat = DesktopMode().Format;
    if (parameters.BackBufferCount == 0) parameters.BackBufferCount = 1;
  }
};

}  // namespace

// Only meaningful for states written with FloatBits, such as the fog and point-size states.
float DeviceState::RenderFloat(D3DRENDERSTATETYPE state) const {
  return std::bit_cast<float>(RenderStates[state]);
}

// The viewport covers the whole back buffer with depth range 0 to 1. Lights are filled with the
// default light here, but the device still treats them as unset until SetLight or LightEnable.
DeviceState DefaultDeviceState(bool hasDepthBuffer, UINT backBufferWidth, UINT backBufferHeight) {
  DeviceState state;
  SetRenderStateDefaults(state, hasDepthBuffer);
  SetStageDefaults(state);
  SetSamplerDefaults(state);
  state.World = Identity();
  state.View = Identity();
  state.Projection = Identity();
  state.TextureMatrices.fill(Identity());
  state.Lights.fill(DefaultLight());
  state.Viewport = {0, 0, backBufferWidth, backBufferHeight, 0.0f, 1.0f};
  return state;
}

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
  // Any other version gets no object at all rather than an error code.
  if (sdkVersion != D3D_SDK_VERSION) return nullptr;
  return new Direct3D9();
}

// Passes no window, so CreateDevice picks NullRenderBackend; a width or height of 0 is turned into
// 1 by FillDefaults.
IDirect3DDevice9* CreateDeviceWithoutWindow(UINT width, UINT height) {
  IDirect3D9* direct3D = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS parameters;
  parameters.BackBufferWidth = width;
  parameters.BackBufferHeight = height;
  parameters.Windowed = TRUE;
  IDirect3DDevice9* device = nullptr;
  if (FAILED(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                    D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device)))
    device = nullptr;
  // The local Direct3D reference is released whether or not device creation succeeded.
  direct3D->Release();
  return device;
}

// Overwrites the shared static in place; devices that already exist keep the format they were
// given.
void SetDesktopDisplayMode(const D3DDISPLAYMODE& mode) {
  DesktopMode() = mode;
}

// Builds a fresh value on each call; fields not set here keep D3DCAPS9's defaults.
D3DCAPS9 DeviceCapabilities() {
  D3DCAPS9 caps;
  caps.DeviceType = D3DDEVTYPE_HAL;
  caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  caps.MaxTextureWidth = D3DMaxTextureSize;
  caps.MaxTextureHeight = D3DMaxTextureSize;
  caps.MaxActiveLights = D3DMaxLights;
  caps.MaxTextureBlendStages = D3DMaxTextureStages;
  caps.MaxSimultaneousTextures = D3DMaxTextureStages;
  caps.MaxPrimitiveCount = 0xFFFFF;
  caps.MaxVertexIndex = 0xFFFF;
  return caps;
}

// Device

IDirect3DDevice9::IDirect3DDevice9(IDirect3D9* direct3D, const D3DPRESENT_PARAMETERS& parameters,
                                   DWORD behaviorFlags, std::unique_ptr<RenderBackend> backend)
    : Direct3D(ComPtr<IDirect3D9>::Copy(direct3D)),
      Parameters(parameters),
      Behavior(behaviorFlags),
      DrawingBackend(backend ? std::move(backend) : std::make_unique<NullRenderBackend>()),
      Current(DefaultDeviceState(parameters.EnableAutoDepthStencil != FALSE, parameters.BackBufferWidth,
                                 parameters.BackBufferHeight)) {}

// Drops the per-stage texture references first, then clears OwnerDevice on each resource still
// registered before emptying the set.
IDirect3DDevice9::~IDirect3DDevice9() {
  for (auto& texture : BoundTextures) texture.Reset();
  for (D3DResource* resource : Resources) resource->OwnerDevice = nullptr;
  Resources.clear();
}

// Tells the backend the resource's id so it can drop whatever it keeps for that resource.
void IDirect3DDevice9::Unregister(D3DResource* resource) {
  Resources.erase(resource);
  DrawingBackend->ResourceDestroyed(resource->ResourceId());
}

HRESULT IDirect3DDevice9::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (!IsValidRenderState(state)) return D3DERR_INVALIDCALL;
  // The value is not checked; any DWORD is stored and later handed to the backend as it is.
  Current.RenderStates[state] = value;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const {
  if (!value || !IsValidRenderState(state)) return D3DERR_INVALIDCALL;
  *value = Current.RenderStates[state];
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  if (stage >= D3DMaxTextureStages || type >= D3DTSS_STATE_COUNT) return D3DERR_INVALIDCALL;
  // Stage and type are both range-checked because StageStates is indexed directly by them.
  Current.StageStates[stage][type] = value;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                               DWORD* value) const {
  if (!value || stage >= D3DMaxTextureStages || type >= D3DTSS_STATE_COUNT) return D3DERR_INVALIDCALL;
  *value = Current.StageStates[stage][type];
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  if (sampler >= D3DMaxSamplers || type >= D3DSAMP_STATE_COUNT) return D3DERR_INVALIDCALL;
  Current.SamplerStates[sampler][type] = value;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) const {
  if (!value || sampler >= D3DMaxSamplers || type >= D3DSAMP_STATE_COUNT) return D3DERR_INVALIDCALL;
  *value = Current.SamplerStates[sampler][type];
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
  if (stage >= D3DMaxTextureStages) return D3DERR_INVALIDCALL;
  // BoundTextures owns the reference while Current.Textures keeps the raw pointer the backend
  // reads. A null texture clears both for that stage.
  BoundTextures[stage] = ComPtr<IDirect3DBaseTexture9>::Copy(texture);
  Current.Textures[stage] = texture;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) const {
  if (!texture || stage >= D3DMaxTextureStages) return D3DERR_INVALIDCALL;
  *texture = Current.Textures[stage];
  // A null slot is returned as null without AddRef.
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  if (!matrix) return D3DERR_INVALIDCALL;
  if (state == D3DTS_WORLD) {
    Current.World = *matrix;
  } else if (state == D3DTS_VIEW) {
    Current.View = *matrix;
  } else if (state == D3DTS_PROJECTION) {
    Current.Projection = *matrix;
  } else if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) {
    // The eight texture transforms are indexed by their offset from TEXTURE0, e.g. D3DTS_TEXTURE3
    // goes to slot 3.
    Current.TextureMatrices[state - D3DTS_TEXTURE0] = *matrix;
  } else {
    return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) const {
  if (!matrix) return D3DERR_INVALIDCALL;
  if (state == D3DTS_WORLD) {
    *matrix = Current.World;
  } else if (state == D3DTS_VIEW) {
    *matrix = Current.View;
  } else if (state == D3DTS_PROJECTION) {
    *matrix = Current.Projection;
  } else if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) {
    *matrix = Current.TextureMatrices[state - D3DTS_TEXTURE0];
  } else {
    return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

HRESULT IDirect3DDevice9::MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  D3DMATRIX current;
  if (!matrix) return D3DERR_INVALIDCALL;
  // GetTransform also checks the state, so an unknown transform fails here before anything is
  // written.
  HRESULT hr = GetTransform(state, &current);
  if (FAILED(hr)) return hr;
  D3DMATRIX product;
  // Computes matrix × current, so with row vectors the given matrix is applied before the existing
  // transform.
  D3DXMatrixMultiply(&product, matrix, &current);
  return SetTransform(state, &product);
}

HRESULT IDirect3DDevice9::SetMaterial(const D3DMATERIAL9* material) {
  if (!material) return D3DERR_INVALIDCALL;
  Current.Material = *material;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetMaterial(D3DMATERIAL9* material) const {
  if (!material) return D3DERR_INVALIDCALL;
  *material = Current.Material;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetLight(DWORD index, const D3DLIGHT9* light) {
  if (!light || index >= D3DMaxLights) return D3DERR_INVALIDCALL;
  // Accepts only the light types from POINT through DIRECTIONAL in enum order; anything outside
  // that range is rejected.
  if (light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL) return D3DERR_INVALIDCALL;
  Current.Lights[index] = *light;
  // Marks the slot so GetLight and GetLightEnable stop failing for it.
  LightSet[index] = true;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetLight(DWORD index, D3DLIGHT9* light) const {
  // A slot that was never set or enabled fails, even though Current holds the default light there.
  if (!light || index >= D3DMaxLights || !LightSet[index]) return D3DERR_INVALIDCALL;
  *light = Current.Lights[index];
  return D3D_OK;
}

HRESULT IDirect3DDevice9::LightEnable(DWORD index, BOOL enable) {
  if (index >= D3DMaxLights) return D3DERR_INVALIDCALL;
  // This also happens when enable is FALSE, so disabling an unset light still marks it as set.
  if (!LightSet[index]) {
    Current.Lights[index] = DefaultLight();
    LightSet[index] = true;
  }
  Current.LightEnabled[index] = enable != FALSE;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetLightEnable(DWORD index, BOOL* enable) const {
  if (!enable || index >= D3DMaxLights || !LightSet[index]) return D3DERR_INVALIDCALL;
  *enable = Current.LightEnabled[index] ? TRUE : FALSE;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetViewport(const D3DVIEWPORT9* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  // Sums are unsigned. With an 800-wide back buffer, X 700 and Width 100 give right 800 and pass,
  // while Width 101 gives 801 and fails; a sum that wraps past 32 bits comes out smaller than X
  // and is rejected by the last two tests.
  const UINT right = viewport->X + viewport->Width;
  const UINT bottom = viewport->Y + viewport->Height;
  if (viewport->Width == 0 || viewport->Height == 0 || right > Parameters.BackBufferWidth ||
      bottom > Parameters.BackBufferHeight || right < viewport->X || bottom < viewport->Y) {
    return D3DERR_INVALIDCALL;
  }
  Current.Viewport = *viewport;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetViewport(D3DVIEWPORT9* viewport) const {
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = Current.Viewport;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetFVF(DWORD fvf) {
  // Any value is stored without validation.
  Fvf = fvf;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetFVF(DWORD* fvf) const {
  if (!fvf) return D3DERR_INVALIDCALL;
  *fvf = Fvf;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                                DWORD stencil) {
  // Rect count and pointer must agree: both empty means clear the whole target, and both given
  // means clear those rects.
  if ((count == 0) != (rects == nullptr)) return D3DERR_INVALIDCALL;
  // Depth or stencil clears need the automatic depth-stencil buffer from the present parameters.
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 && !Parameters.EnableAutoDepthStencil) {
    return D3DERR_INVALIDCALL;
  }
  if (z < 0.0f || z > 1.0f) return D3DERR_INVALIDCALL;
  return DrawingBackend->Clear(Current, count, rects, flags, color, z, stencil);
}

HRESULT IDirect3DDevice9::BeginScene() {
  if (SceneOpen) return D3DERR_INVALIDCALL;
  // The flag changes before the backend is called, so the scene counts as open even if the backend
  // call fails; EndScene does the same in reverse.
  SceneOpen = true;
  return DrawingBackend->BeginScene();
}

HRESULT IDirect3DDevice9::EndScene() {
  if (!SceneOpen) return D3DERR_INVALIDCALL;
  SceneOpen = false;
  return DrawingBackend->EndScene();
}

HRESULT IDirect3DDevice9::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                                  const void* dirtyRegion) {
  // Only a full present of the whole back buffer to the device's own window is supported.
  if (sourceRect || destRect || destWindowOverride || dirtyRegion) return D3DERR_INVALIDCALL;
  return DrawingBackend->Present();
}

HRESULT IDirect3DDevice9::TestCooperativeLevel() const {
  // Only the backend decides whether the device is lost.
  return DrawingBackend->IsLost() ? D3DERR_DEVICELOST : D3D_OK;
}

HRESULT IDirect3DDevice9::GetDirect3D(IDirect3D9** direct3D) const {
  if (!direct3D) return D3DERR_INVALIDCALL;
  *direct3D = Direct3D.Get();
  // The caller receives its own reference and must release it.
  if (*direct3D) (*direct3D)->AddRef();
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetDeviceCaps(D3DCAPS9* caps) const {
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = DeviceCapabilities();
  return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                        D3DPOOL pool, IDirect3DTexture9** texture, void* sharedHandle) {
  // Shared handles are refused; the resource class's Create does all other validation.
  if (sharedHandle) return D3DERR_INVALIDCALL;
  return IDirect3DTexture9::Create(this, width, height, levels, usage, format, pool, texture);
}

HRESULT IDirect3DDevice9::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                             IDirect3DVertexBuffer9** buffer, void* sharedHandle) {
  if (sharedHandle) return D3DERR_INVALIDCALL;
  return IDirect3DVertexBuffer9::Create(this, length, usage, fvf, pool, buffer);
}

HRESULT IDirect3DDevice9::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DIndexBuffer9** buffer, void* sharedHandle) {
  if (sharedHandle) return D3DERR_INVALIDCALL;
  return IDirect3DIndexBuffer9::Create(this, length, usage, format, pool, buffer);
}

HRESULT IDirect3DDevice9::DrawTriangles(const TriangleBatch& batch) {
  // Checks run in order: an open scene, both buffers present, then an index count divisible by 3.
  // For example, 6 indices draw two triangles, while 7 fail.
  if (!SceneOpen || !batch.Vertices || !batch.Indices || batch.IndexCount % 3 != 0) return D3DERR_INVALIDCALL;
  // An empty batch succeeds without reaching the backend.
  if (batch.IndexCount == 0) return D3D_OK;
  return DrawingBackend->DrawTriangles(Current, batch);
}

}  // namespace zarv::platform
