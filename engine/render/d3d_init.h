// The one operation that creates a Direct3D device, and the one that lets it go.
#pragma once

#include "engine/foundation/namespaces.h"
#include "platform/gfx/device/d3d9_device.h"

namespace zarv::engine {

class TRenderContext;

// Creates a windowed device on window with a width x height back buffer in the
// desktop's format, 24-bit depth with 8-bit stencil, discarding swap and immediate
// presentation; hardware vertex processing when the adapter offers transform and
// lighting, else software. direct3D is created first when it is empty and stays with
// the caller either way; parameters are filled (every other field zero) before the
// device is created. Returns false, leaving device empty, when Direct3D is unavailable
// or no device can be created. A null window gives a device that never draws.
bool InitDirect3D(platform::HWND window, int width, int height, platform::IDirect3D9*& direct3D,
                  platform::IDirect3DDevice9*& device, platform::D3DPRESENT_PARAMETERS& parameters);

// Lets go of the context's device and of direct3D (either may be empty): the device's
// texture stages are emptied and the managers freed first, so that they hold the last
// references to their textures; both pointers are left empty.
void ReleaseDirect3D(TRenderContext& context, platform::IDirect3D9*& direct3D);

}  // namespace zarv::engine
