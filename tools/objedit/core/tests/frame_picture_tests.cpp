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
#include "tools/objedit/core/editor_render.h"
#include "tools/objedit/core/near_miss_overlay.h"

namespace zarv::tools::objedit {
using namespace zarv::platform;

using namespace zarv::engine;

namespace {

constexpr UINT PictureWidth = 128;
constexpr UINT PictureHeight = 96;

uint32_t PixelAt(const ImagePixels& image, int x, int y) {
  return image.At(static_cast<UINT>(x), static_cast<UINT>(y)) & 0xFFFFFF;
}

// A one-pixel line may round to a neighbour of its projected pixel.
bool ColorNear(const ImagePixels& image, const TScreenPosition& at, uint32_t color) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int x = at.X + dx;
      const int y = at.Y + dy;
      if (x < 0 || y < 0 || x >= static_cast<int>(PictureWidth) || y >= static_cast<int>(PictureHeight))
        continue;
      if (PixelAt(image, x, y) == color) return true;
    }
  }
  return false;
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
    ASSERT_TRUE(
        InitDirect3D(window_.get(), PictureWidth, PictureHeight, direct3D_, context_.D3DDevice, parameters));
    PrepareEditorDevice(context_);
    context_.TextureLoadAllowance = 10;
    const std::string demo = ToContentPath(std::string(ZARV_SOURCE_DIR) + "/demo/");
    for (const char* name : {"helper\\ks.x", "texture\\helper_ks.bmp", "helper\\path.sli",
                             "texture\\path_strip.bmp", "texture\\helper_path_cars_1.bmp"}) {
      std::string bytes;
      ASSERT_TRUE(ReadFileBytes(demo + name, bytes)) << name;
      WriteFile(name, bytes);
    }
  }
  void TearDown() override {
    if (context_.D3DDevice) {
      for (DWORD stage = 0; stage < 8; ++stage) context_.D3DDevice->SetTexture(stage, nullptr);
    }
    context_.MaterialManager.reset();
    context_.TextureManager.reset();
    context_.BumpTextureManager.reset();
    ContentFolderTest::TearDown();
    window_.reset();
    if (direct3D_) direct3D_->Release();
  }

  std::unique_ptr<OffscreenGlWindow> window_;
  IDirect3D9* direct3D_ = nullptr;
};

TEST_F(FramePicture, GreyWithTheMarkerWhereTheOriginProjects) {
  std::unique_ptr<TEditorAssets> assets = LoadEditorAssets(context_, ToContentPath(root_.string()));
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

// One path of cars, 8 m long and 3.5 m wide (it is the selected one, drawn at its true
// width), seen from 20 m straight above: grey around it, the blue strip, a marker at each
// end and one at the origin, each at the pixel its position projects to.
TEST_F(FramePicture, AStripAndItsMarkersWhereTheyProject) {
  std::unique_ptr<TEditorAssets> assets = LoadEditorAssets(context_, ToContentPath(root_.string()));
  ASSERT_TRUE(assets->MarkerMesh);
  ASSERT_TRUE(assets->StripSpline);
  auto document = std::make_unique<TEditorDocument>();
  const std::string object = "[path]\r\n3\r\n-4\r\n0\r\n0\r\n0\r\n8\r\n0\r\n0\r\n0\r\n3.5\r\n0\r\n0\r\n";
  ASSERT_TRUE(document->LoadFromText(object, "strip.sco", assets->TemplateList));
  ASSERT_EQ(document->SelectedPath, 0);
  TEditorView view;
  view.Camera.Camera().Pitch = -90.0f;
  view.Camera.Camera().Distance = 20.0f;
  TEditorRenderCache cache;
  const TEditorOverlay overlay;
  ASSERT_TRUE(RenderEditorFrame(cache, *document, overlay, view, *assets,
                                TFrameRequest{PictureWidth, PictureHeight, ViewTab, false}));
  const ImagePixels image = window_->ReadPresentedImage();

  EXPECT_EQ(PixelAt(image, 2, 2), 0x808080u);
  // Right of the strip's centre line, clear of the arrow: the strip's blue.
  const TScreenPosition onStrip = ProjectToScreen(view.LastFrame, Vector3f{4.2f, 0, -1.5f});
  ASSERT_TRUE(onStrip.Visible && onStrip.X < static_cast<int>(PictureWidth));
  const uint32_t strip = PixelAt(image, onStrip.X, onStrip.Y);
  EXPECT_GT(strip & 0xFF, 150u) << std::hex << strip;
  EXPECT_LT(strip >> 16, 100u) << std::hex << strip;
  // Beyond the strip's side the ground is grey again.
  const TScreenPosition beside = ProjectToScreen(view.LastFrame, Vector3f{6.0f, 0, -1.5f});
  ASSERT_TRUE(beside.Visible && beside.X < static_cast<int>(PictureWidth));
  EXPECT_EQ(PixelAt(image, beside.X, beside.Y), 0x808080u);
  // The markers: the frame's screen positions are where their meshes were drawn.
  ASSERT_EQ(view.MarkerScreenPositions.size(), 2u);
  for (const TScreenPosition& marker : view.MarkerScreenPositions) {
    ASSERT_TRUE(marker.Visible);
    EXPECT_NE(PixelAt(image, marker.X, marker.Y), 0x808080u);
  }
  EXPECT_EQ(view.MarkerScreenPositions[0].X, ProjectToScreen(view.LastFrame, Vector3f{3, 0, -4}).X);
  const TScreenPosition origin = ProjectToScreen(view.LastFrame, Vector3f{0, 0, 0});
  EXPECT_NE(PixelAt(image, origin.X, origin.Y), 0x808080u);

  cache = {};
  document.reset();
}

TEST_F(FramePicture, ANearMissShowsItsPostsUntilSnappingClosesTheGap) {
  std::unique_ptr<TEditorAssets> assets = LoadEditorAssets(context_, ToContentPath(root_.string()));
  ASSERT_TRUE(assets->MarkerMesh);
  auto document = std::make_unique<TEditorDocument>();
  // Path 0 ends 0.9 m before path 1 starts, both heading the same way: a gap, not a join.
  const std::string object =
      "[path]\r\n0\r\n-10\r\n0\r\n0\r\n0\r\n9.5\r\n0\r\n0\r\n0\r\n3.5\r\n0\r\n0\r\n"
      "[path]\r\n0\r\n0.4\r\n0\r\n0\r\n0\r\n10\r\n0\r\n0\r\n0\r\n3.5\r\n0\r\n0\r\n";
  ASSERT_TRUE(document->LoadFromText(object, "gap.sco", assets->TemplateList));
  TEditorView view;
  view.Camera.Camera().Pitch = -30.0f;
  view.Camera.Camera().Distance = 25.0f;
  TEditorRenderCache cache;
  const uint32_t warning = NearMissColor & 0xFFFFFF;

  TEditorOverlay overlay;
  ShowOpenEnds(document->Object->CrossingPaths, document->PathDisplays.Markers.size(), overlay);
  ASSERT_FALSE(overlay.Lines.empty());
  ASSERT_TRUE(RenderEditorFrame(cache, *document, overlay, view, *assets,
                                TFrameRequest{PictureWidth, PictureHeight, ViewTab, false}));
  const Vector3f gapEnd = EndMarkerOf(document->Object->CrossingPaths[0]).Position;
  const TScreenPosition postMiddle = ProjectToScreen(view.LastFrame, Vector3f{gapEnd.x, 1.5f, gapEnd.z});
  ASSERT_TRUE(postMiddle.Visible);
  EXPECT_TRUE(ColorNear(window_->ReadPresentedImage(), postMiddle, warning));

  // The second path's start moved onto the first one's end: no near miss, no post.
  document->Object->CrossingPaths[1].StartPos = gapEnd;
  document->RebuildPathDisplays();
  ShowOpenEnds(document->Object->CrossingPaths, document->PathDisplays.Markers.size(), overlay);
  EXPECT_TRUE(overlay.Lines.empty());
  ASSERT_TRUE(RenderEditorFrame(cache, *document, overlay, view, *assets,
                                TFrameRequest{PictureWidth, PictureHeight, ViewTab, false}));
  EXPECT_FALSE(ColorNear(window_->ReadPresentedImage(), postMiddle, warning));

  cache = {};
  document.reset();
}

}  // namespace
}  // namespace zarv::tools::objedit
