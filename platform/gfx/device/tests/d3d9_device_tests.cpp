/*
 * Exercises the device layer through its public calls with googletest. It covers creation of
 * Direct3D and the device, default and stored state, and lights. It also covers texture-binding
 * reference counts, the BeginScene, EndScene and Present protocol with a simulated lost device,
 * and a buffer that outlives its device. Most tests build a windowless device through the
 * CreateDevice helper. Each ComPtr releases its reference at scope end, so reference counts
 * checked mid-test must count every holder.
 */
#include "platform/gfx/device/d3d9_device.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

namespace zarv::platform {

namespace {

// The defaults give a windowed device with a D24S8 depth buffer; depth FALSE makes one without,
// for the depthless checks.
ComPtr<IDirect3DDevice9> CreateDevice(HWND window = nullptr, BOOL depth = TRUE) {
  ComPtr<IDirect3D9> direct3D(Direct3DCreate9(D3D_SDK_VERSION));
  D3DPRESENT_PARAMETERS parameters;
  parameters.Windowed = TRUE;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.EnableAutoDepthStencil = depth;
  parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
  ComPtr<IDirect3DDevice9> device;
  // EXPECT_EQ is used because googletest's ASSERT macros need a void function; on failure the
  // returned ComPtr stays empty.
  EXPECT_EQ(
      direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                             &parameters, device.ReleaseAndGetAddressOf()),
      D3D_OK);
  return device;
}

TEST(Direct3D, CreatesOnlyForItsSdkVersion) {
  // Any version other than D3D_SDK_VERSION yields null.
  EXPECT_EQ(Direct3DCreate9(31), nullptr);
  ComPtr<IDirect3D9> direct3D(Direct3DCreate9(D3D_SDK_VERSION));
  ASSERT_TRUE(direct3D);
  D3DDISPLAYMODE mode;
  ASSERT_EQ(direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
  EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
  D3DCAPS9 caps;
  ASSERT_EQ(direct3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_NE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0u);
  // Eight active lights matches the eight light slots that the device state holds.
  EXPECT_EQ(caps.MaxActiveLights, 8u);
}

TEST(Direct3D, CreateDeviceFillsDefaultsAndRefusesWhatItCannotDo) {
  ComPtr<IDirect3D9> direct3D(Direct3DCreate9(D3D_SDK_VERSION));
  NullWindow window(320, 200);
  D3DPRESENT_PARAMETERS parameters;
  parameters.Windowed = TRUE;
  ComPtr<IDirect3DDevice9> device;
  // The sizes and format left at zero are filled in and written back into parameters: the window's
  // 320 x 200 client size, X8R8G8B8 and one back buffer.
  ASSERT_EQ(
      direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                             &parameters, device.ReleaseAndGetAddressOf()),
      D3D_OK);
  EXPECT_EQ(parameters.BackBufferWidth, 320u);
  EXPECT_EQ(parameters.BackBufferHeight, 200u);
  EXPECT_EQ(parameters.BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(parameters.BackBufferCount, 1u);
  D3DVIEWPORT9 viewport;
  ASSERT_EQ(device->GetViewport(&viewport), D3D_OK);
  EXPECT_EQ(viewport.Width, 320u);

  // With Windowed not set, creation fails with D3DERR_NOTAVAILABLE.
  D3DPRESENT_PARAMETERS fullScreen;
  EXPECT_EQ(
      direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                             &fullScreen, device.ReleaseAndGetAddressOf()),
      D3DERR_NOTAVAILABLE);
  // Behavior flags of 0 name no vertex processing mode and are refused.
  EXPECT_EQ(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &window, 0, &parameters,
                                   device.ReleaseAndGetAddressOf()),
            D3DERR_INVALIDCALL);
  // ReleaseAndGetAddressOf released the earlier device, and the failed calls leave the
  // out-parameter null.
  EXPECT_FALSE(device);
}

TEST(Direct3D, ReportsTheDesktopModeTheHostSets) {
  ComPtr<IDirect3D9> direct3D(Direct3DCreate9(D3D_SDK_VERSION));
  SetDesktopDisplayMode({1280, 1024, 60, D3DFMT_R5G6B5});
  D3DDISPLAYMODE mode;
  ASSERT_EQ(direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
  EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
  // Setting the format back to X8R8G8B8 keeps the display-mode check in
  // CreatesOnlyForItsSdkVersion passing whatever order the tests run in.
  SetDesktopDisplayMode({1024, 768, 60, D3DFMT_X8R8G8B8});
}

TEST(DeviceState, StartsWithTheDocumentedDefaults) {
  ComPtr<IDirect3DDevice9> device = CreateDevice();
  struct RenderDefault {
    D3DRENDERSTATETYPE State;
    DWORD Value;
  };
  const RenderDefault renderDefaults[] = {
      {D3DRS_ZENABLE, D3DZB_TRUE},
      {D3DRS_FILLMODE, D3DFILL_SOLID},
      {D3DRS_ZWRITEENABLE, TRUE},
      {D3DRS_ALPHATESTENABLE, FALSE},
      {D3DRS_SRCBLEND, D3DBLEND_ONE},
      {D3DRS_DESTBLEND, D3DBLEND_ZERO},
      {D3DRS_CULLMODE, D3DCULL_CCW},
      {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
      {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
      {D3DRS_ALPHABLENDENABLE, FALSE},
      {D3DRS_LIGHTING, TRUE},
      {D3DRS_AMBIENT, 0},
      {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
      {D3DRS_BLENDOP, D3DBLENDOP_ADD},
      {D3DRS_DEPTHBIAS, 0},
      {D3DRS_STENCILMASK, 0xFFFFFFFF},
      {D3DRS_FOGEND, std::bit_cast<DWORD>(1.0f)},
  };
  for (const RenderDefault& d : renderDefaults) {
    // Preset so that a getter leaving the value unwritten cannot pass by matching a zero default.
    DWORD value = 0xDEAD;
    ASSERT_EQ(device->GetRenderState(d.State, &value), D3D_OK);
    EXPECT_EQ(value, d.Value) << "render state " << d.State;
  }
  for (DWORD stage = 0; stage < 8; ++stage) {
    DWORD colorOp = 0;
    DWORD alphaOp = 0;
    // Starts away from 0 so that stage 0's expected index is really read.
    DWORD index = 99;
    device->GetTextureStageState(stage, D3DTSS_COLOROP, &colorOp);
    device->GetTextureStageState(stage, D3DTSS_ALPHAOP, &alphaOp);
    device->GetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, &index);
    EXPECT_EQ(colorOp, stage == 0 ? DWORD{D3DTOP_MODULATE} : DWORD{D3DTOP_DISABLE});
    EXPECT_EQ(alphaOp, stage == 0 ? DWORD{D3DTOP_SELECTARG1} : DWORD{D3DTOP_DISABLE});
    // Each stage's coordinate index defaults to its own stage number.
    EXPECT_EQ(index, stage);
    DWORD address = 0;
    device->GetSamplerState(stage, D3DSAMP_ADDRESSU, &address);
    EXPECT_EQ(address, DWORD{D3DTADDRESS_WRAP});
  }
  D3DMATRIX world;
  ASSERT_EQ(device->GetTransform(D3DTS_WORLD, &world), D3D_OK);
  EXPECT_TRUE(D3DXMatrixIsIdentity(&world));
  // A device created without a depth buffer starts with depth testing off.
  EXPECT_EQ(CreateDevice(nullptr, FALSE)->State().Render(D3DRS_ZENABLE), DWORD{D3DZB_FALSE});
}

TEST(DeviceState, StoresWhatIsSetAndRefusesOutOfRangeSlots) {
  ComPtr<IDirect3DDevice9> device = CreateDevice();
  ASSERT_EQ(device->SetRenderState(D3DRS_ALPHAREF, 128), D3D_OK);
  ASSERT_EQ(device->SetTextureStageState(7, D3DTSS_COLOROP, D3DTOP_SELECTARG2), D3D_OK);
  ASSERT_EQ(device->SetSamplerState(3, D3DSAMP_BORDERCOLOR, 0xFF00FF00), D3D_OK);
  EXPECT_EQ(device->State().Render(D3DRS_ALPHAREF), 128u);
  EXPECT_EQ(device->State().Stage(7, D3DTSS_COLOROP), DWORD{D3DTOP_SELECTARG2});
  EXPECT_EQ(device->State().Sampler(3, D3DSAMP_BORDERCOLOR), 0xFF00FF00u);

  D3DMATRIX shift;
  // D3DX matrices use row vectors, so the translation lands in row 4 and the y shift reads back as
  // m42.
  D3DXMatrixTranslation(&shift, 0, 0.25f, 0);
  ASSERT_EQ(device->SetTransform(D3DTS_TEXTURE0, &shift), D3D_OK);
  D3DMATRIX read;
  ASSERT_EQ(device->GetTransform(D3DTS_TEXTURE0, &read), D3D_OK);
  EXPECT_EQ(read.m42, 0.25f);
  D3DMATERIAL9 material;
  material.Diffuse = {0.5f, 0.25f, 1, 1};
  material.Power = 8;
  ASSERT_EQ(device->SetMaterial(&material), D3D_OK);
  D3DMATERIAL9 readMaterial;
  device->GetMaterial(&readMaterial);
  EXPECT_EQ(readMaterial.Diffuse.g, 0.25f);
  EXPECT_EQ(readMaterial.Power, 8.0f);

  // These calls name a render state far out of range, then stage 8, sampler 8 and transform 24,
  // each one past the last valid slot; all must fail.
  EXPECT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(500), 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_DISABLE), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetSamplerState(8, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(24), &shift), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetTransform(D3DTS_WORLD, nullptr), D3DERR_INVALIDCALL);
}

TEST(DeviceState, LightsKeepTheirDescriptionAndEnableFlag) {
  ComPtr<IDirect3DDevice9> device = CreateDevice();
  D3DLIGHT9 light;
  // A light that was never set has no description to read.
  EXPECT_EQ(device->GetLight(4, &light), D3DERR_INVALIDCALL);  // never set
  // Enabling an unset light gives it the default description, a white directional light along +z.
  ASSERT_EQ(device->LightEnable(4, TRUE), D3D_OK);
  ASSERT_EQ(device->GetLight(4, &light), D3D_OK);
  EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(light.Direction.z, 1.0f);
  EXPECT_EQ(light.Diffuse.r, 1.0f);

  D3DLIGHT9 point;
  point.Type = D3DLIGHT_POINT;
  point.Range = 100;
  point.Attenuation2 = 0.25f;
  ASSERT_EQ(device->SetLight(7, &point), D3D_OK);
  BOOL enabled = TRUE;
  ASSERT_EQ(device->GetLightEnable(7, &enabled), D3D_OK);
  // SetLight alone leaves the light disabled.
  EXPECT_FALSE(enabled);
  ASSERT_EQ(device->LightEnable(7, TRUE), D3D_OK);
  EXPECT_TRUE(device->State().LightEnabled[7]);
  EXPECT_EQ(device->State().Lights[7].Attenuation2, 0.25f);
  EXPECT_EQ(device->SetLight(8, &point), D3DERR_INVALIDCALL);
  D3DLIGHT9 broken;
  broken.Type = static_cast<D3DLIGHTTYPE>(9);
  // A light type outside the enumeration is refused.
  EXPECT_EQ(device->SetLight(0, &broken), D3DERR_INVALIDCALL);
}

TEST(DeviceState, BoundTexturesAreReferenced) {
  ComPtr<IDirect3DDevice9> device = CreateDevice();
  ComPtr<IDirect3DTexture9> texture;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                  texture.ReleaseAndGetAddressOf(), nullptr),
            D3D_OK);
  ASSERT_EQ(device->SetTexture(2, texture.Get()), D3D_OK);
  // AddRef then Release reads the count without changing it: 3 after AddRef, 2 after Release.
  texture->AddRef();
  EXPECT_EQ(texture->Release(), 2u);  // ours and the device's
  IDirect3DBaseTexture9* bound = nullptr;
  // GetTexture adds a reference for the caller, hence the Release that follows.
  ASSERT_EQ(device->GetTexture(2, &bound), D3D_OK);
  EXPECT_EQ(bound, texture.Get());
  bound->Release();
  ASSERT_EQ(device->SetTexture(2, nullptr), D3D_OK);
  texture->AddRef();
  // Unbinding dropped the device's reference, leaving only the ComPtr's.
  EXPECT_EQ(texture->Release(), 1u);
  EXPECT_EQ(device->SetTexture(8, texture.Get()), D3DERR_INVALIDCALL);
}

TEST(DeviceFrame, FollowsTheSceneProtocolAndReportsALostDevice) {
  ComPtr<IDirect3DDevice9> device = CreateDevice();
  // EndScene without an open scene and a nested BeginScene are both refused.
  EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(
      device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(128, 128, 128), 1.0f, 0),
      D3D_OK);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  // The windowless device draws through a NullRenderBackend, whose lost flag the test toggles.
  auto* backend = dynamic_cast<NullRenderBackend*>(device->Backend());
  ASSERT_NE(backend, nullptr);
  backend->SetDeviceLost(true);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  // While the flag is set, both Present and TestCooperativeLevel report D3DERR_DEVICELOST;
  // clearing it lets Present succeed again.
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_STREQ(DXGetErrorString9A(D3DERR_DEVICELOST), "D3DERR_DEVICELOST");
  backend->SetDeviceLost(false);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  // One triangle over three 12-byte XYZ vertices, all at the origin; MinIndex stays 0 and neither
  // store has an id.
  uint16_t indices[3] = {0, 1, 2};
  float vertices[9] = {};
  TriangleBatch batch;
  batch.Vertices = reinterpret_cast<const uint8_t*>(vertices);
  batch.VertexStride = 12;
  batch.Fvf = D3DFVF_XYZ;
  batch.VertexRange = 3;
  batch.Indices = indices;
  batch.IndexCount = 3;
  EXPECT_EQ(device->DrawTriangles(batch), D3DERR_INVALIDCALL);  // outside a scene
  device->BeginScene();
  EXPECT_EQ(device->DrawTriangles(batch), D3D_OK);
  device->EndScene();
  // Clearing the z-buffer of a device created without one is an invalid call.
  EXPECT_EQ(CreateDevice(nullptr, FALSE)->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0),
            D3DERR_INVALIDCALL);
}

TEST(DeviceResources, OutliveTheirDeviceSafely) {
  ComPtr<IDirect3DDevice9> device = CreateDevice();
  ComPtr<IDirect3DVertexBuffer9> buffer;
  ASSERT_EQ(device->CreateVertexBuffer(64, 0, D3DFVF_XYZ, D3DPOOL_MANAGED, buffer.ReleaseAndGetAddressOf(),
                                       nullptr),
            D3D_OK);
  IDirect3DDevice9* owner = nullptr;
  // GetDevice hands out an added reference, released at once so that device.Reset below drops the
  // last one.
  ASSERT_EQ(buffer->GetDevice(&owner), D3D_OK);
  EXPECT_EQ(owner, device.Get());
  owner->Release();
  device.Reset();
  // Destroying the device detached the buffer, which keeps working on its own memory.
  EXPECT_EQ(buffer->Device(), nullptr);
  void* data = nullptr;
  // Size 0 locks all 64 bytes.
  ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
  EXPECT_EQ(buffer->Unlock(), D3D_OK);
  // The lock count is back to zero, so an extra Unlock fails.
  EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL);
  // 60 + 8 runs past the 64-byte length.
  EXPECT_EQ(buffer->Lock(60, 8, &data, 0), D3DERR_INVALIDCALL);
}

}  // namespace

}  // namespace zarv::platform
