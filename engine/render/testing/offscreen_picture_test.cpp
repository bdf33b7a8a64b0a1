/*
 * Gives a test a real device on an offscreen OpenGL window, with texture and material managers and
 * a top-down camera, on top of the content-folder fixture, and tears them down in reverse. A test
 * draws between its own BeginScene and PresentAndReadBack, which presents the scene and returns
 * the pixels shown.
 */
#include "engine/render/testing/offscreen_picture_test.h"

#include <cstdlib>

#include "engine/render/d3d_init.h"

namespace zarv::engine {

using namespace zarv::platform;

namespace rendertest {

void OffscreenPictureTest::SetUp() {
  ContentFolderTest::SetUp();
  // GTEST_SKIP returns from SetUp and leaves window_ and the device empty, so TearDown then finds
  // no device to unbind.
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  std::string error;
  window_ = OffscreenGlWindow::Create(PictureSize, PictureSize, &error);
  ASSERT_TRUE(window_) << error;
  D3DPRESENT_PARAMETERS parameters;
  ASSERT_TRUE(
      InitDirect3D(window_.get(), PictureSize, PictureSize, direct3D_, context_.D3DDevice, parameters));
  context_.TextureManager = std::make_unique<TTextureMan>(context_);
  context_.MaterialManager = std::make_unique<TMaterialMan>(context_);
  context_.TextureLoadAllowance = 10;
  camera_.Setup(nullptr, nullptr, {0, 0, 0}, 0, -90, 7.5f, 30);
}

void OffscreenPictureTest::TearDown() {
  if (context_.D3DDevice) {
    for (DWORD stage = 0; stage < 8; ++stage) context_.D3DDevice->SetTexture(stage, nullptr);
  }
  // The base TearDown releases the context's device, so the device goes before the window it was
  // made on and before the Direct3D object.
  ContentFolderTest::TearDown();
  window_.reset();
  if (direct3D_) direct3D_->Release();
}

ImagePixels OffscreenPictureTest::PresentAndReadBack() {
  // EndScene needs a scene the test has begun. EXPECT rather than ASSERT lets the picture still be
  // read back when Present fails.
  context_.D3DDevice->EndScene();
  EXPECT_EQ(context_.D3DDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  return window_->ReadPresentedImage();
}

std::string OffscreenPictureTest::QuadrantsBmp() {
  return PixelsBmp(2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
}

}  // namespace rendertest

}  // namespace zarv::engine
