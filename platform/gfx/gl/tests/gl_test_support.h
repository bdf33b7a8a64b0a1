// Pieces the OpenGL drawing tests share: quad meshes and a pixel comparison that allows
// for the rounding of software rasterisers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/d3dx/d3dx_mesh.h"
#include "platform/gfx/image/image_codec.h"

namespace zarv::platform {

struct QuadVertex {
  float X, Y, Z;
  float U, V;
};

// A two-triangle mesh over four corners given clockwise from the top left. The result is
// that of creating the mesh; on failure nothing is filled in.
template <typename Vertex>
HRESULT CreateQuadMesh(IDirect3DDevice9* device, const Vertex (&corners)[4], DWORD fvf, DWORD options,
                       ComPtr<ID3DXMesh>* mesh) {
  const HRESULT created = D3DXCreateMeshFVF(2, 4, options, fvf, device, mesh->ReleaseAndGetAddressOf());
  if (created != D3D_OK) return created;
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  void* data = nullptr;
  (*mesh)->LockVertexBuffer(0, &data);
  std::memcpy(data, corners, sizeof corners);
  (*mesh)->UnlockVertexBuffer();
  (*mesh)->LockIndexBuffer(0, &data);
  std::memcpy(data, indices, sizeof indices);
  (*mesh)->UnlockIndexBuffer();
  return created;
}

inline ::testing::AssertionResult ColorNear(const ImagePixels& image, UINT x, UINT y, D3DCOLOR expected,
                                            int tolerance = 3) {
  const uint32_t actual = image.At(x, y);
  for (int shift : {16, 8, 0}) {
    const int a = static_cast<int>((actual >> shift) & 0xFF);
    const int e = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - e) > tolerance) {
      return ::testing::AssertionFailure()
             << "pixel (" << x << ", " << y << ") is " << std::hex << actual << ", expected " << expected;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace zarv::platform
