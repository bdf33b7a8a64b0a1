// A fixture for tests that draw a real picture: an offscreen OpenGL window with the
// test context's device on it, in a content folder, checked pixel by pixel afterwards.
#pragma once

#include <memory>
#include <string>

#include "engine/render/camera.h"
#include "engine/render/testing/render_test_support.h"
#include "platform/gfx/gl/gl_offscreen.h"

namespace zarv::engine {

namespace rendertest {

// The device draws into a PictureSize square window, with texture and material managers
// ready; the camera looks straight down from 7.5 m, where a 2 x 2 m square at the origin
// fills the middle half of the picture. Without an X display the test is skipped, so a
// fixture built on this one returns from its SetUp when IsSkipped() or HasFatalFailure().
class OffscreenPictureTest : public ContentFolderTest {
 protected:
  static constexpr platform::UINT PictureSize = 64;

  void SetUp() override;
  void TearDown() override;

  // Ends the scene, presents it and reads back what was shown.
  platform::ImagePixels PresentAndReadBack();
  // A 2 x 2 BMP: top left red, top right green, bottom left blue, bottom right white.
  static std::string QuadrantsBmp();

  std::unique_ptr<platform::OffscreenGlWindow> window_;
  platform::IDirect3D9* direct3D_ = nullptr;
  TCamera camera_;
};

}  // namespace rendertest

}  // namespace zarv::engine
