// Images for the bake tests, written with the graphics layer itself.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/render/d3d_init.h"
#include "platform/gfx/d3dx/d3dx_texture.h"
#include "tools/common/namespaces.h"

namespace zarv::tools::lakivo {

// The statics keep one Direct3D device for the whole test process; if creation fails the device
// stays null and the next call tries again.
inline platform::IDirect3DDevice9* TestDevice() {
  static platform::IDirect3D9* direct3D = nullptr;
  static platform::IDirect3DDevice9* device = nullptr;
  static platform::D3DPRESENT_PARAMETERS parameters{};
  // No window and zero size: the device only backs textures for loading and saving.
  if (!device) engine::InitDirect3D(nullptr, 0, 0, direct3D, device, parameters);
  return device;
}

// Writes a w x h 32-bit BMP whose pixels come from pixel(x, y).
inline void WriteImage(const std::filesystem::path& path, int w, int h,
                       const std::function<uint32_t(int, int)>& pixel) {
  // A single-level A8R8G8B8 texture, so each value returned by pixel fills exactly one 32-bit
  // texel.
  platform::IDirect3DTexture9* texture = nullptr;
  ASSERT_TRUE(platform::SUCCEEDED(platform::D3DXCreateTexture(
      TestDevice(), w, h, 1, 0, platform::D3DFMT_A8R8G8B8, platform::D3DPOOL_MANAGED, &texture)));
  platform::D3DLOCKED_RECT rect{};
  ASSERT_TRUE(platform::SUCCEEDED(texture->LockRect(0, &rect, nullptr, 0)));
  for (int y = 0; y < h; ++y) {
    // Rows are stepped by the lock's Pitch, which can be larger than w * 4.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rect.pBits) + y * rect.Pitch);
    for (int x = 0; x < w; ++x) row[x] = pixel(x, y);
  }
  texture->UnlockRect(0);
  // A failed ASSERT here ends only this helper, not the calling test, though the test is still
  // marked failed.
  ASSERT_TRUE(platform::SUCCEEDED(
      platform::D3DXSaveTextureToFileA(path.string().c_str(), platform::D3DXIFF_BMP, texture, nullptr)));
  texture->Release();
}

// Reads back a file's top level as 32-bit pixels.
inline std::vector<uint32_t> ReadImage(const std::filesystem::path& path, int& w, int& h) {
  std::vector<uint32_t> pixels;
  platform::IDirect3DTexture9* texture = nullptr;
  // Read back as A8R8G8B8 whatever format the file holds, with D3DX_DEFAULT leaving the size to
  // the loader.
  if (platform::FAILED(platform::D3DXCreateTextureFromFileExA(
          TestDevice(), path.string().c_str(), platform::D3DX_DEFAULT, platform::D3DX_DEFAULT, 1, 0,
          platform::D3DFMT_A8R8G8B8, platform::D3DPOOL_MANAGED, platform::D3DX_DEFAULT,
          platform::D3DX_DEFAULT, 0, nullptr, nullptr, &texture))) {
    // On failure the vector is empty and w and h keep the caller's values, so a test's .at()
    // throws instead of reading pixels.
    return pixels;
  }
  platform::D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  w = static_cast<int>(desc.Width);
  h = static_cast<int>(desc.Height);
  platform::D3DLOCKED_RECT rect{};
  texture->LockRect(0, &rect, nullptr, platform::D3DLOCK_READONLY);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rect.pBits) + y * rect.Pitch);
    // Only w pixels are taken from each row, skipping any pitch padding.
    pixels.insert(pixels.end(), row, row + w);
  }
  texture->UnlockRect(0);
  texture->Release();
  return pixels;
}

// For example Argb(99, 5, 6, 7) packs to 0x63050607.
constexpr uint32_t Argb(unsigned a, unsigned r, unsigned g, unsigned b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// A temporary folder holding one repaint: layout images, a configuration and a bitmap.
class RepaintFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep concurrent runs and different tests out of each other's
    // folders.
    root_ = std::filesystem::temp_directory_path() /
            ("zarv_lakivo_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers from an earlier run with the same name are cleared first.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::string Path(const std::string& name) const { return (root_ / name).string(); }
  // Read as raw bytes; a missing file reads as nothing.
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(root_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Binary mode keeps the CRLF line ends exactly as given.
  void Config(const std::string& text) { std::ofstream(root_ / "paint.rpc", std::ios::binary) << text; }
  // Each layout image is one colour throughout, and the configuration lists them in the order the
  // reader expects: base, alpha, mask, offset, scale.
  void Layout(int w, int h, uint32_t base, uint32_t alpha, uint32_t mask, uint32_t offset, uint32_t scale) {
    WriteImage(root_ / "base.bmp", w, h, [&](int, int) { return base; });
    WriteImage(root_ / "alpha.bmp", w, h, [&](int, int) { return alpha; });
    WriteImage(root_ / "mask.bmp", w, h, [&](int, int) { return mask; });
    WriteImage(root_ / "offset.bmp", w, h, [&](int, int) { return offset; });
    WriteImage(root_ / "scale.bmp", w, h, [&](int, int) { return scale; });
    Config("base.bmp\r\nalpha.bmp\r\nmask.bmp\r\noffset.bmp\r\nscale.bmp\r\n");
  }

  std::filesystem::path root_;
};

}  // namespace zarv::tools::lakivo
