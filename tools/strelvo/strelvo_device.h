// The program's Direct3D object and device. Strelvo draws nothing: the device only
// creates the meshes that the export saves, so it sits on a window that never draws,
// of the main window's outer size.
#pragma once

namespace zarv::tools::strelvo {

// Sets the decimal separator to '.' and creates the process-wide device (InitDirect3D)
// unless it exists. True when a device exists afterwards.
bool StartStrelvoDevice();
// Releases the device and the Direct3D object.
void StopStrelvoDevice();

// The main window's outer size, which the device's back buffer takes.
constexpr int StrelvoWindowWidth = 234;
constexpr int StrelvoWindowHeight = 200;

}  // namespace zarv::tools::strelvo
