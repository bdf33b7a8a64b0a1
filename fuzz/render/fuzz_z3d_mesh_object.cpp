// Builds a mesh object from arbitrary z3d bytes on a device that draws nothing: every
// index must be checked before it reaches a buffer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/meshformats/z3d_file.h"
#include "engine/render/d3d_init.h"
#include "engine/render/mesh_objects.h"

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

IDirect3DDevice9* EnsureDevice() {
  static IDirect3DDevice9* device = CreateDeviceWithoutWindow(16, 16);
  return device;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TRenderContext context(EnsureDevice());
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TX2Z3D_Mesh source;
  if (!ReadZ3dBytes(bytes, source)) return 0;
  TD3DMeshFileObject object;
  if (!object.LoadFromZ3d(context, source, "fuzz.z3d", "")) return 0;
  context.D3DDevice->BeginScene();
  for (DWORD subset = 0; subset < object.Materials.size() && subset < 4; ++subset) {
    object.DrawSubset(nullptr, nullptr, false, subset, true, nullptr);
  }
  context.D3DDevice->EndScene();
  if (!object.VertexBones.empty() && object.VertexBones.size() != source.Vertices.size()) __builtin_trap();
  return 0;
}
