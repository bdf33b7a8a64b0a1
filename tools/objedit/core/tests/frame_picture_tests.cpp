// The frame without an object drawn offscreen with the OpenGL backend: grey background and
// the axis marker at the pixel the origin projects to. Needs an X display (the test run
// provides Xvfb); without DISPLAY the test is skipped.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/d3d_init.h"
#include "engine/render/material_manager.h"
#include "engine/render/testing/render_test_support.h"
#include "engine/render/texture_manager.h"
#include "platform/fs/content_path.h"
#include "platform/gfx/gl/gl_offscreen.h"
#include "tools/objedit/core/editor_frame.h"

namespace zarv::tools::objedit {
namespace {

constexpr UINT PictureWidth = 128;
constexpr UINT PictureHeight = 96;

uint32_t PixelAt(const ImagePixels& image, int x, int y) {
  return image.At(static_cast<UINT>(x), static_cast<UINT>(y)) & 0xFFFFFF;
}

class FramePicture : public rendertest::ContentFolderTest {
 protected:
  void SetUp() override {
    ContentFolderTest::SetUp();
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    std::string error;
    window_ = OffscreenGlWindow::Create(PictureWidth, PictureHeight, &error);
    ASSERT_TRUE(window_) << error;
    D3DPRESENT_PARAMETERS parameters;
    ASSERT_TRUE(InitDirect3D(window_.get(), PictureWidth, PictureHeight, direct3D_, D3DDevice, parameters));
    PrepareEditorDevice();
    TextureLoadAllowance = 10;
    const std::string demo = ToContentPath(std::string(ZARV_SOURCE_DIR) + "/demo/");
    for (const char* name : {"helper\\ks.x", "texture\\helper_ks.bmp"}) {
      std::string bytes;
      ASSERT_TRUE(ReadFileBytes(demo + name, bytes)) << name;
      WriteFile(name, bytes);
    }
  }
  void TearDown() override {
    if (D3DDevice) {
      for (DWORD stage = 0; stage < 8; ++stage) D3DDevice->SetTexture(stage, nullptr);
    }
    MaterialManager.reset();
    TextureManager.reset();
    BumpTextureManager.reset();
    ContentFolderTest::TearDown();
    window_.reset();
    if (direct3D_) direct3D_->Release();
  }

  std::unique_ptr<OffscreenGlWindow> window_;
  IDirect3D9* direct3D_ = nullptr;
};

TEST_F(FramePicture, GreyWithTheMarkerWhereTheOriginProjects) {
  std::unique_ptr<TEditorAssets> assets = LoadEditorAssets(ToContentPath(root_.string()));
  ASSERT_TRUE(assets->MarkerMesh);
  TEditorView view;
  // Straight down from 10 m onto a target beside the origin, so the marker is off-centre.
  view.Camera.Camera().Pitch = -90.0f;
  view.Camera.Camera().Distance = 10.0f;
  view.Camera.Camera().Target = Vector3f{1.0f, 0.0f, -0.5f};
  ASSERT_TRUE(RenderFrameWithoutObject(view, *assets, PictureWidth, PictureHeight));
  const ImagePixels image = window_->ReadPresentedImage();
  ASSERT_EQ(image.Width, PictureWidth);

  const TScreenPosition origin = ProjectToScreen(view.LastFrame, Vector3f{0, 0, 0});
  ASSERT_TRUE(origin.Visible);
  EXPECT_LT(origin.X, static_cast<int>(PictureWidth) / 2);  // the origin lies left of the target
  EXPECT_EQ(PixelAt(image, 2, 2), 0x808080u);
  EXPECT_EQ(PixelAt(image, PictureWidth - 3, PictureHeight - 3), 0x808080u);
  // Seen from above: the green post's top at the origin.
  const uint32_t centre = PixelAt(image, origin.X, origin.Y);
  EXPECT_NE(centre, 0x808080u);
  EXPECT_GT((centre >> 8) & 0xFF, 150u) << std::hex << centre;
  // The foot plate (0.5 m, blue) around it, the grey ground beyond.
  const uint32_t plate = PixelAt(image, origin.X - 3, origin.Y + 3);
  EXPECT_GT(plate & 0xFF, 150u) << std::hex << plate;
  EXPECT_EQ(PixelAt(image, origin.X - 12, origin.Y + 12), 0x808080u);
}

}  // namespace
}  // namespace zarv::tools::objedit
