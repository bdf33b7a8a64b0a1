/*
 * Tests InitDirect3D against a fake Direct3D object. The fake reports a chosen desktop format and
 * transform capability and records what CreateDevice receives. The cases check the presentation
 * parameters InitDirect3D fills and the vertex-processing flag it picks from the capabilities.
 * They also check that it keeps a given Direct3D object or creates one when none is given.
 * Finally, it must return false and leave the device empty when either device creation or the
 * window's backend fails.
 */
#include "engine/render/d3d_init.h"

#include <gtest/gtest.h>

namespace zarv::engine {

using namespace zarv::platform;

namespace {

// A Direct3D object that reports a chosen desktop and capabilities, records what
// CreateDevice was given and can refuse to create.
class FakeDirect3D : public IDirect3D9 {
 public:
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
    // Only the default adapter answers. ModeFails lets a case check how InitDirect3D carries on
    // when the desktop format is unknown.
    if (ModeFails || adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
    mode->Format = DesktopFormat;
    return D3D_OK;
  }
  HRESULT GetDeviceCaps(UINT, D3DDEVTYPE type, D3DCAPS9* caps) override {
    // Records the device type asked about. The caps are zeroed so that only the
    // transform-and-lighting bit differs between cases.
    QueriedType = type;
    *caps = D3DCAPS9{};
    caps->DevCaps = HardwareTransform ? D3DDEVCAPS_HWTRANSFORMANDLIGHT : 0;
    return D3D_OK;
  }
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND window, DWORD flags,
                       D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override {
    Adapter = adapter;
    Type = type;
    Window = window;
    Flags = flags;
    // Copies the parameters so the test can read them after InitDirect3D has returned.
    Given = *parameters;
    ++CreateCalls;
    if (CreateFails) return D3DERR_NOTAVAILABLE;
    *device = new IDirect3DDevice9(this, *parameters, flags, nullptr);
    return D3D_OK;
  }

  D3DFORMAT DesktopFormat = D3DFMT_X8R8G8B8;
  bool ModeFails = false;
  bool HardwareTransform = true;
  bool CreateFails = false;
  // The start values differ from what InitDirect3D should pass (adapter 99, REF type), so matching
  // values afterwards show they were set.
  UINT Adapter = 99;
  D3DDEVTYPE Type = D3DDEVTYPE_REF;
  D3DDEVTYPE QueriedType = D3DDEVTYPE_REF;
  HWND Window = nullptr;
  DWORD Flags = 0;
  D3DPRESENT_PARAMETERS Given;
  int CreateCalls = 0;
};

struct Case {
  const char* Name;
  D3DFORMAT Desktop;
  bool ModeFails;
  bool HardwareTransform;
  D3DFORMAT ExpectedFormat;
  DWORD ExpectedFlags;
};

TEST(InitDirect3D, FillsThePresentationParametersAndChoosesVertexProcessing) {
  // Each row gives the desktop format, whether the mode query fails and hardware T&L, then the
  // expected back-buffer format and creation flag. An unknown mode leaves the back buffer at
  // D3DFMT_UNKNOWN, and missing T&L selects software vertex processing.
  const Case cases[] = {
      {"32-bit desktop, hardware T&L", D3DFMT_X8R8G8B8, false, true, D3DFMT_X8R8G8B8,
       D3DCREATE_HARDWARE_VERTEXPROCESSING},
      {"16-bit desktop keeps its format", D3DFMT_R5G6B5, false, true, D3DFMT_R5G6B5,
       D3DCREATE_HARDWARE_VERTEXPROCESSING},
      {"no transform and lighting", D3DFMT_X8R8G8B8, false, false, D3DFMT_X8R8G8B8,
       D3DCREATE_SOFTWARE_VERTEXPROCESSING},
      {"display mode unknown", D3DFMT_X8R8G8B8, true, true, D3DFMT_UNKNOWN,
       D3DCREATE_HARDWARE_VERTEXPROCESSING},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* fake = new FakeDirect3D();
    fake->DesktopFormat = c.Desktop;
    fake->ModeFails = c.ModeFails;
    fake->HardwareTransform = c.HardwareTransform;
    IDirect3D9* direct3D = fake;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS parameters;
    parameters.Flags = 0x1234;  // stale values are wiped
    NullWindow window;
    ASSERT_TRUE(InitDirect3D(&window, 800, 600, direct3D, device, parameters));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(direct3D, fake);  // an existing object is kept
    const D3DPRESENT_PARAMETERS& p = fake->Given;
    EXPECT_EQ(p.BackBufferWidth, 800u);
    EXPECT_EQ(p.BackBufferHeight, 600u);
    EXPECT_EQ(p.BackBufferFormat, c.ExpectedFormat);
    EXPECT_EQ(p.BackBufferCount, 0u);
    EXPECT_EQ(p.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(p.MultiSampleQuality, 0u);
    EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
    // hDeviceWindow stays null, while the window itself is passed to CreateDevice, as the check
    // against fake->Window below shows.
    EXPECT_EQ(p.hDeviceWindow, nullptr);
    EXPECT_EQ(p.Windowed, TRUE);
    EXPECT_EQ(p.EnableAutoDepthStencil, TRUE);
    EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_EQ(p.Flags, 0u);
    EXPECT_EQ(p.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(p.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    EXPECT_EQ(fake->Adapter, D3DADAPTER_DEFAULT);
    EXPECT_EQ(fake->Type, D3DDEVTYPE_HAL);
    // The caps are queried for the same HAL device type that is then created.
    EXPECT_EQ(fake->QueriedType, D3DDEVTYPE_HAL);
    EXPECT_EQ(fake->Window, &window);
    EXPECT_EQ(fake->Flags, c.ExpectedFlags);  // nothing else: no FPU_PRESERVE, no MULTITHREADED
    // Both objects are released in every case, so each iteration starts with a fresh fake.
    device->Release();
    direct3D->Release();
  }
}

TEST(InitDirect3D, ReturnsFalseAndLeavesTheDeviceEmptyWhenCreationFails) {
  auto* fake = new FakeDirect3D();
  fake->CreateFails = true;
  IDirect3D9* direct3D = fake;
  IDirect3DDevice9* device = nullptr;
  D3DPRESENT_PARAMETERS parameters;
  EXPECT_FALSE(InitDirect3D(nullptr, 640, 480, direct3D, device, parameters));
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(direct3D, fake);  // the object stays with the program
  // Exactly one call: a refused creation is not tried again, for instance with other flags.
  EXPECT_EQ(fake->CreateCalls, 1);
  direct3D->Release();
}

TEST(InitDirect3D, CreatesTheDirect3DObjectWhenEmptyAndGivesADeviceWithoutWindow) {
  IDirect3D9* direct3D = nullptr;
  IDirect3DDevice9* device = nullptr;
  D3DPRESENT_PARAMETERS parameters;
  // A null Direct3D pointer makes InitDirect3D create its own object, and a null window still
  // yields a device.
  ASSERT_TRUE(InitDirect3D(nullptr, 234, 200, direct3D, device, parameters));
  ASSERT_NE(direct3D, nullptr);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->PresentParameters().BackBufferWidth, 234u);
  // A device that never draws still runs the frame protocol.
  EXPECT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(
      device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(128, 128, 128), 1.0f, 0),
      D3D_OK);
  EXPECT_EQ(device->EndScene(), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  device->Release();
  direct3D->Release();
}

TEST(InitDirect3D, FailsForAWindowThatCannotDraw) {
  class BrokenWindow : public NullWindow {
   public:
    // No backend for the device, so InitDirect3D has to report failure.
    std::unique_ptr<RenderBackend> CreateRenderBackend(const D3DPRESENT_PARAMETERS&) override {
      return nullptr;
    }
  };
  BrokenWindow window;
  IDirect3D9* direct3D = nullptr;
  IDirect3DDevice9* device = nullptr;
  D3DPRESENT_PARAMETERS parameters;
  EXPECT_FALSE(InitDirect3D(&window, 100, 100, direct3D, device, parameters));
  EXPECT_EQ(device, nullptr);
  // InitDirect3D is expected to have created the Direct3D object even though the device failed, so
  // it is released here.
  direct3D->Release();
}

}  // namespace

}  // namespace zarv::engine
