/*
 * Start creates the device only when Context holds none, so a second call keeps the existing one.
 * Stop releases the context's device and the Direct3D object.
 */
#include "tools/strelvo/strelvo_device.h"

#include "engine/render/d3d_init.h"

namespace zarv::tools::strelvo {

using namespace zarv::engine;

bool TStrelvoDevice::Start() {
  if (!Context.D3DDevice) {
    InitDirect3D(&window_, StrelvoWindowWidth, StrelvoWindowHeight, direct3D_, Context.D3DDevice,
                 presentParameters_);
  }
  return Context.D3DDevice != nullptr;
}

void TStrelvoDevice::Stop() {
  ReleaseDirect3D(Context, direct3D_);
}

}  // namespace zarv::tools::strelvo
