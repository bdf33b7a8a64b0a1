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
  if (Context.D3DDevice) {
    Context.D3DDevice->Release();
    Context.D3DDevice = nullptr;
  }
  if (direct3D_) {
    direct3D_->Release();
    direct3D_ = nullptr;
  }
}

}  // namespace zarv::tools::strelvo
