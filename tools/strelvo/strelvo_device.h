// The program's Direct3D object, device and render context. Strelvo draws nothing: the
// device only creates the meshes that the export saves, so it sits on a window that never
// draws, of the main window's outer size.
#pragma once

#include "engine/render/render_context.h"
#include "platform/gfx/device/d3d9_device.h"
#include "tools/common/namespaces.h"

namespace zarv::tools::strelvo {

// The main window's outer size, which the device's back buffer takes.
constexpr int StrelvoWindowWidth = 234;
constexpr int StrelvoWindowHeight = 200;

class TStrelvoDevice {
 public:
  TStrelvoDevice() = default;
  TStrelvoDevice(const TStrelvoDevice&) = delete;
  TStrelvoDevice& operator=(const TStrelvoDevice&) = delete;
  ~TStrelvoDevice() { Stop(); }

  // Sets the decimal separator to '.' and creates the device (InitDirect3D) unless it
  // exists. True when a device exists afterwards.
  bool Start();
  // Releases the device and the Direct3D object.
  void Stop();

  // Holds the device between Start and Stop; the export creates its meshes here.
  engine::TRenderContext Context;

 private:
  platform::NullWindow window_{StrelvoWindowWidth, StrelvoWindowHeight};
  platform::IDirect3D9* direct3D_ = nullptr;
  platform::D3DPRESENT_PARAMETERS presentParameters_{};
};

}  // namespace zarv::tools::strelvo
