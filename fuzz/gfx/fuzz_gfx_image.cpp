// Any bytes as an image file: information, decoding, scaling and a texture from memory
// must give a result or an error, never a fault or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gfx/d3dx/d3dx_texture.h"
#include "platform/gfx/image/image_codec.h"

using namespace zarv::platform;

namespace {

IDirect3DDevice9* Device() {
  static IDirect3DDevice9* device = [] {
    SetMaxImageSide(1024);  // keeps every allocation within the fuzzer's memory budget
    return CreateDeviceWithoutWindow(64, 64);
  }();
  return device;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IDirect3DDevice9* device = Device();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  D3DXIMAGE_INFO info;
  std::string error;
  ReadImageInfo(bytes, &info, &error);
  DecodedImage image;
  if (SUCCEEDED(DecodeImage(bytes, &image, &error)) && !image.Levels.empty()) {
    const ImagePixels& top = image.Levels[0];
    ResizeImage(top, 7, 5, D3DX_FILTER_TRIANGLE);
    HalveImage(top);
  }
  IDirect3DTexture9* texture = nullptr;
  if (SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(
          device, data, static_cast<UINT>(size), 16, 16, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
          D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture))) {
    texture->Release();
  }
  return 0;
}
