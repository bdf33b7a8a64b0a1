#include "tools/strelvo/strelvo_device.h"

#include "engine/render/d3d_init.h"
#include "tools/common/namespaces.h"

namespace zarv::tools::strelvo {

namespace {

IDirect3D9* Direct3D = nullptr;
D3DPRESENT_PARAMETERS PresentParameters;

NullWindow& DeviceWindow() {
  static NullWindow window(StrelvoWindowWidth, StrelvoWindowHeight);
  return window;
}

}  // namespace

bool StartStrelvoDevice() {
  if (!D3DDevice) {
    InitDirect3D(&DeviceWindow(), StrelvoWindowWidth, StrelvoWindowHeight, Direct3D, D3DDevice,
                 PresentParameters);
  }
  return D3DDevice != nullptr;
}

void StopStrelvoDevice() {
  if (D3DDevice) {
    D3DDevice->Release();
    D3DDevice = nullptr;
  }
  if (Direct3D) {
    Direct3D->Release();
    Direct3D = nullptr;
  }
}

}  // namespace zarv::tools::strelvo
