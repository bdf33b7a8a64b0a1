/*
 * Tests texture creation, locking, loading, scaling, saving and mip filtering on a device made
 * without a window. Each test gets its own temporary folder, named by process id and test name and
 * removed in TearDown, for files it writes. GradientBmp supplies BMP bytes with a known colour
 * ramp, so loaded pixels can be checked against exact values, and PixelAt reads one 32-bit pixel
 * back through a read-only lock. Textures are inspected both through LockRect and through the
 * direct level accessors such as LevelPixels.
 */
#include "platform/gfx/d3dx/d3dx_texture.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/fs/content_path.h"
#include "platform/gfx/image/image_codec.h"

namespace zarv::platform {

namespace {

class TextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    D3DPRESENT_PARAMETERS parameters;
    parameters.Windowed = TRUE;
    parameters.BackBufferWidth = 64;
    parameters.BackBufferHeight = 64;
    ComPtr<IDirect3D9> direct3D(Direct3DCreate9(D3D_SDK_VERSION));
    ASSERT_EQ(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                     D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                                     Device.ReleaseAndGetAddressOf()),
              D3D_OK);
    // The process id and test name keep concurrent runs and tests from sharing a folder.
    Folder = std::filesystem::temp_directory_path() /
             ("zarv_gfx_tex_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(Folder);
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }

  std::string PathOf(const char* name) const { return (Folder / name).string(); }

  ComPtr<IDirect3DDevice9> Device;
  std::filesystem::path Folder;
};

// Alpha rises from 0 at the left to 255 at the right, red is 10 per row, green and blue stay at
// 100 and 200; width must be at least 2 or the alpha division is by zero.
std::string GradientBmp(UINT width, UINT height) {
  ImagePixels image;
  image.Width = width;
  image.Height = height;
  for (UINT y = 0; y < height; ++y) {
    for (UINT x = 0; x < width; ++x)
      image.Argb.push_back(D3DCOLOR_ARGB(x * 255 / (width - 1), 10 * y, 100, 200));
  }
  return EncodeBmp32(image);
}

// Reads four bytes at column x of row y using the locked pitch, so it only suits 32-bit formats.
uint32_t PixelAt(IDirect3DTexture9* texture, UINT level, UINT x, UINT y) {
  D3DLOCKED_RECT locked;
  EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  const auto* row = static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(locked.Pitch) * y;
  uint32_t value = 0;
  std::memcpy(&value, row + x * 4, 4);
  texture->UnlockRect(level);
  return value;
}

TEST_F(TextureTest, CreateTextureGivesFullChainAndLockablePitch) {
  ComPtr<IDirect3DTexture9> texture;
  ASSERT_EQ(D3DXCreateTexture(Device.Get(), 5, 3, D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                              texture.ReleaseAndGetAddressOf()),
            D3D_OK);
  // Each level halves both sides, rounding down and stopping at 1: 5x3, 2x1, 1x1.
  EXPECT_EQ(texture->GetLevelCount(), 3u);  // 5x3, 2x1, 1x1
  D3DSURFACE_DESC desc;
  ASSERT_EQ(texture->GetLevelDesc(1, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 2u);
  EXPECT_EQ(desc.Height, 1u);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);

  RECT area{1, 1, 3, 3};
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, &area, 0), D3D_OK);
  // The pitch is that of the whole 5-pixel row, 5 * 4 = 20 bytes, even though only a 2-pixel area
  // is locked; pBits points at pixel (1, 1).
  EXPECT_EQ(locked.Pitch, 20);
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
  const uint32_t value = 0x11223344;
  std::memcpy(locked.pBits, &value, 4);
  // Revision is expected to grow on unlock, which marks the level as changed.
  const uint64_t before = texture->Revision();
  ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
  EXPECT_GT(texture->Revision(), before);
  // The value written at the start of the locked area lands at pixel (1, 1) of the level.
  EXPECT_EQ(PixelAt(texture.Get(), 0, 1, 1), value);
  // A second unlock without a lock is refused.
  EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
  RECT outside{4, 0, 6, 1};
  // Right edge 6 is past the 5-pixel width.
  EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
}

TEST_F(TextureTest, DefaultPoolLocksOnlyWhenDynamic) {
  ComPtr<IDirect3DTexture9> fixed;
  ComPtr<IDirect3DTexture9> dynamic;
  ASSERT_EQ(D3DXCreateTexture(Device.Get(), 4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                              fixed.ReleaseAndGetAddressOf()),
            D3D_OK);
  ASSERT_EQ(D3DXCreateTexture(Device.Get(), 4, 4, 1, D3DUSAGE_DYNAMIC, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                              dynamic.ReleaseAndGetAddressOf()),
            D3D_OK);
  D3DLOCKED_RECT locked;
  // A default-pool texture can be locked only when created with D3DUSAGE_DYNAMIC.
  EXPECT_EQ(fixed->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(dynamic->LockRect(0, &locked, nullptr, 0), D3D_OK);
  EXPECT_EQ(dynamic->UnlockRect(0), D3D_OK);
}

TEST_F(TextureTest, LoadsFromFileAtFileSizeWithMipChain) {
  const std::string file = PathOf("gradient.bmp");
  ASSERT_TRUE(WriteFileBytes(file, GradientBmp(8, 4)));
  D3DXIMAGE_INFO info;
  ASSERT_EQ(D3DXGetImageInfoFromFileA(file.c_str(), &info), D3D_OK);
  EXPECT_EQ(info.Width, 8u);
  EXPECT_EQ(info.Height, 4u);
  EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);
  ComPtr<IDirect3DTexture9> texture;
  // D3DFMT_UNKNOWN keeps the file's own format.
  ASSERT_EQ(D3DXCreateTextureFromFileExA(Device.Get(), file.c_str(), info.Width, info.Height, D3DX_DEFAULT, 0,
                                         D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                         nullptr, nullptr, texture.ReleaseAndGetAddressOf()),
            D3D_OK);
  EXPECT_EQ(texture->Format(), D3DFMT_A8R8G8B8);
  // D3DX_DEFAULT levels give 8x4, 4x2, 2x1 and 1x1.
  EXPECT_EQ(texture->GetLevelCount(), 4u);
  // At x = 7, alpha is 7 * 255 / 7 = 255; at y = 3, red is 30.
  EXPECT_EQ(PixelAt(texture.Get(), 0, 7, 3), D3DCOLOR_ARGB(255, 30, 100, 200));
  EXPECT_EQ(texture->LevelWidth(3), 1u);
  // The last level is the mean of everything.
  EXPECT_NEAR(static_cast<int>(texture->LevelPixels(3)[0] >> 24), 128, 4);
  // Green and blue are the same in every pixel, so their mean is exact.
  EXPECT_EQ(texture->LevelPixels(3)[0] & 0xFFFF, 100u * 256 + 200);
}

TEST_F(TextureTest, ScalesToRequestedSizeAndConvertsToAlphaOnly) {
  const std::string bytes = GradientBmp(8, 4);
  ComPtr<IDirect3DTexture9> scaled;
  ASSERT_EQ(
      D3DXCreateTextureFromFileInMemoryEx(Device.Get(), bytes.data(), static_cast<UINT>(bytes.size()), 16, 16,
                                          1, 0, D3DFMT_A8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                          nullptr, nullptr, scaled.ReleaseAndGetAddressOf()),
      D3D_OK);
  EXPECT_EQ(scaled->Format(), D3DFMT_A8);
  EXPECT_EQ(scaled->LevelWidth(0), 16u);
  // A8 holds one byte per pixel, so 16 pixels take a 16-byte row.
  EXPECT_EQ(scaled->LevelPitch(0), 16u);
  const uint8_t* alpha = scaled->LevelBytes(0);
  // Only the source alpha survives; the ramp stretched to 16 columns must still run from 0 to 255
  // without falling.
  EXPECT_EQ(alpha[0], 0);
  EXPECT_EQ(alpha[15], 255);
  for (UINT x = 1; x < 16; ++x) EXPECT_GE(alpha[x], alpha[x - 1]);
}

TEST_F(TextureTest, DefaultSizeRoundsUpToPowersOfTwo) {
  const std::string bytes = GradientBmp(5, 3);
  ComPtr<IDirect3DTexture9> texture;
  ASSERT_EQ(D3DXCreateTextureFromFileInMemory(Device.Get(), bytes.data(), static_cast<UINT>(bytes.size()),
                                              texture.ReleaseAndGetAddressOf()),
            D3D_OK);
  // 5 rounds up to 8 and 3 to 4.
  EXPECT_EQ(texture->LevelWidth(0), 8u);
  EXPECT_EQ(texture->LevelHeight(0), 4u);
}

TEST_F(TextureTest, SavesBmpThatLoadsBackWithAlpha) {
  ComPtr<IDirect3DTexture9> texture;
  ASSERT_EQ(D3DXCreateTexture(Device.Get(), 3, 2, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                              texture.ReleaseAndGetAddressOf()),
            D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  const uint32_t pixels[6] = {0x00000000, 0x80FF0000, 0xFF00FF00, 0x400000FF, 0xFFFFFFFF, 0x12345678};
  for (int y = 0; y < 2; ++y)
    std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, pixels + y * 3, 12);
  ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
  const std::string file = PathOf("out.dds");  // a bitmap despite its name
  // D3DXIFF_BMP, not the file name's extension, decides the format written.
  ASSERT_EQ(D3DXSaveTextureToFileA(file.c_str(), D3DXIFF_BMP, texture.Get(), nullptr), D3D_OK);
  ComPtr<IDirect3DTexture9> loaded;
  ASSERT_EQ(D3DXCreateTextureFromFileExA(Device.Get(), file.c_str(), 3, 2, 1, 0, D3DFMT_UNKNOWN,
                                         D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                         loaded.ReleaseAndGetAddressOf()),
            D3D_OK);
  EXPECT_EQ(loaded->Format(), D3DFMT_A8R8G8B8);
  // Every pixel, including the fully transparent one, comes back with its alpha and colour
  // unchanged.
  for (UINT i = 0; i < 6; ++i) EXPECT_EQ(PixelAt(loaded.Get(), 0, i % 3, i / 3), pixels[i]) << i;
  ComPtr<ID3DXBuffer> png;
  // Saving as PNG is refused.
  EXPECT_EQ(D3DXSaveTextureToFileInMemory(png.ReleaseAndGetAddressOf(), D3DXIFF_PNG, texture.Get(), nullptr),
            D3DERR_INVALIDCALL);
}

TEST_F(TextureTest, FilterTextureRemakesLowerLevels) {
  ComPtr<IDirect3DTexture9> texture;
  ASSERT_EQ(D3DXCreateTexture(Device.Get(), 2, 2, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED,
                              texture.ReleaseAndGetAddressOf()),
            D3D_OK);
  // Writes level 0 directly, without a lock.
  uint32_t* top = texture->MutableLevelPixels(0);
  top[0] = top[1] = 0xFF000000;
  top[2] = top[3] = 0xFFFFFFFF;
  ASSERT_EQ(D3DXFilterTexture(texture.Get(), nullptr, 0, D3DX_DEFAULT), D3D_OK);
  // Each channel averages 0, 0, 255 and 255 to 127.5, stored as 0x80; alpha stays 0xFF.
  EXPECT_EQ(texture->LevelPixels(1)[0], 0xFF808080u);
  // Source level 5 lies beyond the two-level chain of a 2x2 texture.
  EXPECT_EQ(D3DXFilterTexture(texture.Get(), nullptr, 5, D3DX_DEFAULT), D3DERR_INVALIDCALL);
}

TEST_F(TextureTest, ReportsMissingAndBrokenFiles) {
  ComPtr<IDirect3DTexture9> texture;
  const std::string missing = PathOf("missing.bmp");
  EXPECT_EQ(D3DXCreateTextureFromFileA(Device.Get(), missing.c_str(), texture.ReleaseAndGetAddressOf()),
            D3DERR_NOTFOUND);
  // On failure the output pointer is left empty.
  EXPECT_FALSE(texture);
  const std::string broken = PathOf("broken.bmp");
  // The first 150 bytes keep the header but not all the pixel data.
  ASSERT_TRUE(WriteFileBytes(broken, GradientBmp(4, 4).substr(0, 150)));
  EXPECT_EQ(D3DXCreateTextureFromFileA(Device.Get(), broken.c_str(), texture.ReleaseAndGetAddressOf()),
            D3DXERR_INVALIDDATA);
  // On failure the reason is kept as text.
  EXPECT_NE(D3DXLastErrorText().find("BMP malformed"), std::string::npos) << D3DXLastErrorText();
  D3DXIMAGE_INFO info;
  EXPECT_EQ(D3DXGetImageInfoFromFileA(broken.c_str(), &info), D3D_OK);  // the header is whole
  EXPECT_EQ(info.Width, 4u);
  ASSERT_TRUE(WriteFileBytes(broken, "BM"));
  // Two bytes are not enough for a header, so even the information call fails.
  EXPECT_EQ(D3DXGetImageInfoFromFileA(broken.c_str(), &info), D3DXERR_INVALIDDATA);
  EXPECT_EQ(D3DXCreateTextureFromFileA(nullptr, broken.c_str(), texture.ReleaseAndGetAddressOf()),
            D3DERR_INVALIDCALL);
}

}  // namespace

}  // namespace zarv::platform
