// A spline template placed through the tab's fields and drawn offscreen with the OpenGL
// backend: the document's segment lies where the rotation puts it. Needs an X display (the
// test run provides Xvfb); without DISPLAY the test is skipped.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/foundation/content_context.h"
#include "engine/render/camera.h"
#include "engine/render/d3d_init.h"
#include "engine/render/material_manager.h"
#include "engine/render/testing/render_test_support.h"
#include "engine/render/texture_manager.h"
#include "platform/fs/content_path.h"
#include "platform/gfx/gl/gl_offscreen.h"
#include "tools/objedit/core/editor_document.h"
#include "tools/objedit/core/template_edits.h"

namespace zarv::tools::objedit {
using namespace zarv::platform;

using namespace zarv::engine;

namespace {

constexpr UINT Size = 64;
constexpr uint32_t Grey = 0x808080;

// A road 8 m wide, red on its left half and blue on its right half.
const char* const SplitRoad =
    "[texture]\nsplit.bmp\n"
    "[profile]\n0\n[profilepnt]\n-4\n0\n0\n0.05\n[profilepnt]\n4\n0\n1\n0.05\n";

class TemplatePicture : public rendertest::ContentFolderTest {
 protected:
  void SetUp() override {
    ContentFolderTest::SetUp();
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    std::string error;
    window_ = OffscreenGlWindow::Create(Size, Size, &error);
    ASSERT_TRUE(window_) << error;
    D3DPRESENT_PARAMETERS parameters;
    ASSERT_TRUE(InitDirect3D(window_.get(), Size, Size, direct3D_, context_.D3DDevice, parameters));
    context_.TextureManager = std::make_unique<TTextureMan>(context_);
    context_.MaterialManager = std::make_unique<TMaterialMan>(context_);
    context_.TextureLoadAllowance = 10;
    templateList_.Context = &context_;
    document_.Content.MainFolder = ToContentPath(root_.string());
    std::vector<uint32_t> pixels(8 * 8);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i % 8) < 4 ? 0xFFFF0000u : 0xFF0000FFu;
    const std::string bmp = rendertest::PixelsBmp(8, 8, pixels);
    WriteFile("Splines\\texture\\split.bmp", bmp);
    WriteFile("texture\\split.bmp", bmp);
    WriteFile("Splines\\road.sli", SplitRoad);
  }

  void TearDown() override {
    if (context_.D3DDevice) {
      for (DWORD stage = 0; stage < 8; ++stage) context_.D3DDevice->SetTexture(stage, nullptr);
    }
    document_.TemplateSegments.clear();
    templateList_.Items.clear();
    context_.MaterialManager.reset();
    context_.TextureManager.reset();
    ContentFolderTest::TearDown();
    window_.reset();
    if (direct3D_) direct3D_->Release();
    context_.ViewRange = 0;
  }

  // Straight down on (0, 0, 10), 20 m across, +x to the right and +z up the picture.
  ImagePixels DrawTemplates() {
    EXPECT_EQ(context_.D3DDevice->BeginScene(), D3D_OK);
    context_.D3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u | Grey, 1.0f, 0);
    context_.MaterialManager->ResetRenderStates();
    Matrix4f view, projection;
    const Vector3f eye{0, 50, 10}, at{0, 0, 10}, up{0, 0, 1};
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixOrthoLH(&projection, 20, 20, 1, 100);
    context_.D3DDevice->SetTransform(D3DTS_VIEW, &view);
    context_.D3DDevice->SetTransform(D3DTS_PROJECTION, &projection);
    context_.ViewFrustum = BuildViewFrustum(view, projection);
    context_.ViewRange = 2000;
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    light.Direction = Vector3f{0, -1, 0};
    context_.D3DDevice->SetLight(1, &light);
    context_.D3DDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
    for (const auto& segment : document_.TemplateSegments) {
      segment->UpdateVisibility();
      segment->Render(true);
    }
    EXPECT_EQ(context_.D3DDevice->EndScene(), D3D_OK);
    EXPECT_EQ(context_.D3DDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    return window_->ReadPresentedImage();
  }

  // One template at (0, 0, 10) with the rotation typed into the tab.
  void PlaceTemplate(const std::string& rotation) {
    document_.Object = std::make_unique<TComplMapObj>(document_.Content);
    document_.Object->SplineHelpers.push_back(TSplineHelper{});
    document_.SelectedTemplate = 0;
    TTemplateEdit edit = MakeApplyTemplateEdit(
        document_.Object->SplineHelpers, document_.SelectedTemplate,
        {document_.Content.MainFolder + "\\Splines\\road.sli", "0", "10", "0", rotation});
    ASSERT_TRUE(edit.Error.empty()) << edit.Error;
    ASSERT_TRUE(document_.UndoStack.Execute(std::move(edit.Command)).Done);
    document_.Changed(templateList_);
    ASSERT_EQ(document_.TemplateSegments.size(), 1u);
    ASSERT_NE(document_.TemplateSegments[0]->Spline, nullptr);
  }

  static bool IsGrey(const ImagePixels& image, UINT x, UINT y) { return (image.At(x, y) & 0xFFFFFF) == Grey; }

  std::unique_ptr<OffscreenGlWindow> window_;
  IDirect3D9* direct3D_ = nullptr;
  TSplineObjMan templateList_;
  TEditorDocument document_;
};

TEST_F(TemplatePicture, RotationNinetyRunsTheRoadToMinusX) {
  PlaceTemplate("90");
  EXPECT_EQ(document_.Object->SplineHelpers[0].Values[3], 270);
  const ImagePixels image = DrawTemplates();
  ASSERT_EQ(image.Width, Size);
  // The road leaves the origin of the template (the middle of the picture) to the left.
  EXPECT_FALSE(IsGrey(image, 8, 32));
  EXPECT_FALSE(IsGrey(image, 24, 32));
  EXPECT_TRUE(IsGrey(image, 48, 32));
  EXPECT_TRUE(IsGrey(image, 8, 4));  // 8 m wide: not up to 9 m beside its centre line
  EXPECT_TRUE(IsGrey(image, 8, 60));
}

TEST_F(TemplatePicture, RotationTwoSeventyRunsTheRoadToPlusX) {
  PlaceTemplate("270");
  const ImagePixels image = DrawTemplates();
  EXPECT_TRUE(IsGrey(image, 8, 32));
  EXPECT_FALSE(IsGrey(image, 48, 32));
}

TEST_F(TemplatePicture, TemplatesNamingTheSameFileShareOneDefinition) {
  PlaceTemplate("0");
  document_.Object->SplineHelpers.push_back(document_.Object->SplineHelpers[0]);
  document_.Object->SplineHelpers[1].Values[0] = 5;
  document_.Changed(templateList_);
  ASSERT_EQ(document_.TemplateSegments.size(), 2u);
  EXPECT_EQ(document_.TemplateSegments[0]->Spline, document_.TemplateSegments[1]->Spline);
  EXPECT_EQ(templateList_.Items.size(), 1u);
  // Rotation 0 is heading 360: placed exactly as heading 0, along +z.
  EXPECT_EQ(document_.Object->SplineHelpers[0].Values[3], 360);
  const Matrix4f& placement = document_.TemplateSegments[0]->Placement;
  EXPECT_NEAR(placement.At(2, 2), 1, 1e-5f);
  EXPECT_NEAR(placement.At(2, 0), 0, 1e-5f);
}

}  // namespace
}  // namespace zarv::tools::objedit
