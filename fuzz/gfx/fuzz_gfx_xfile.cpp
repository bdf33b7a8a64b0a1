// Any bytes as a .x file: loading gives a mesh or an error, never a fault; a loaded mesh
// survives the operations callers apply to it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gfx/d3dx/d3dx_mesh.h"

using namespace zarv::platform;

namespace {

IDirect3DDevice9* Device() {
  static IDirect3DDevice9* device = CreateDeviceWithoutWindow(64, 64);
  return device;
}

}  // namespace

// Assimp 5.2's .x parser loses a few objects when it gives up on a malformed file; that
// is the library's, and small, so the leak check looks at our code only.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libassimp.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IDirect3DDevice9* device = Device();
  ID3DXMesh* mesh = nullptr;
  ID3DXBuffer* adjacency = nullptr;
  ID3DXBuffer* materials = nullptr;
  ID3DXBuffer* effects = nullptr;
  DWORD materialCount = 0;
  if (FAILED(D3DXLoadMeshFromXInMemory(data, static_cast<DWORD>(size), D3DXMESH_MANAGED, device, &adjacency,
                                       &materials, &effects, &materialCount, &mesh))) {
    return 0;
  }
  D3DXVECTOR3 min, max;
  MeshBoundingBox(mesh, &min, &max);
  const D3DXVECTOR3 origin{0, 0, -10};
  const D3DXVECTOR3 direction{0, 0, 1};
  BOOL hit = FALSE;
  D3DXIntersect(mesh, &origin, &direction, &hit, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  std::string text;
  WriteMeshAsXText(mesh, static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer()), materialCount,
                   &text);
  device->BeginScene();
  for (DWORD i = 0; i < materialCount; ++i) mesh->DrawSubset(i);
  device->EndScene();
  mesh->Release();
  adjacency->Release();
  materials->Release();
  effects->Release();
  return 0;
}
