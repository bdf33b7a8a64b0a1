// A generated segment drawn offscreen with the OpenGL backend and checked pixel by pixel.
// Needs an X display (the test run provides Xvfb); without DISPLAY it is skipped.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/foundation/namespaces.h"
#include "engine/render/camera.h"
#include "engine/render/d3d_init.h"
#include "engine/render/material_manager.h"
#include "engine/render/texture_manager.h"
#include "engine/splines/spline_segment.h"
#include "engine/splines/tests/spline_test_support.h"
#include "platform/gfx/gl/gl_offscreen.h"

namespace zarv::engine {

using namespace zarv::platform;

using splinetest::PixelsBmp;
using splinetest::SplineFolderTest;

namespace {

constexpr UINT Size = 64;
constexpr uint32_t Red = 0xFF0000;
constexpr uint32_t Blue = 0x0000FF;
// Under light 1 at half strength: any further light (or ambient light) would show.
constexpr uint32_t LitRed = 0x800000;
constexpr uint32_t LitBlue = 0x000080;
constexpr D3DCOLOR Grey = 0xFF808080;

// A road 8 m wide whose texture is red on its left half and blue on its right half.
const char* const SplitRoad =
    "[texture]\nsplit.bmp\n"
    "[profile]\n0\n[profilepnt]\n-4\n0\n0\n0.05\n[profilepnt]\n4\n0\n1\n0.05\n";

class SplinePicture : public SplineFolderTest {
 protected:
  void SetUp() override {
    SplineFolderTest::SetUp();
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    std::string error;
    window_ = OffscreenGlWindow::Create(Size, Size, &error);
    ASSERT_TRUE(window_) << error;
    ASSERT_TRUE(InitDirect3D(window_.get(), Size, Size, direct3D_, context_.D3DDevice, parameters_));
    CreateTextureManager();
    context_.MaterialManager = std::make_unique<TMaterialMan>(context_);
    context_.TextureLoadedThisRound = false;

    std::vector<uint32_t> pixels(8 * 8);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i % 8) < 4 ? Red : Blue;
    WriteFile("texture\\split.bmp", PixelsBmp(8, 8, pixels));
  }

  void TearDown() override {
    context_.MaterialManager.reset();
    SplineFolderTest::TearDown();
    if (direct3D_) direct3D_->Release();
    window_.reset();
    context_.ViewRange = 0;
  }

  // Looks straight down on the first 20 m of the segment, 20 m wide, +x to the right.
  void TopView() {
    Matrix4f view, projection;
    const Vector3f eye{0, 50, 10}, at{0, 0, 10}, up{0, 0, 1};
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixOrthoLH(&projection, 20, 20, 1, 100);
    context_.D3DDevice->SetTransform(D3DTS_VIEW, &view);
    context_.D3DDevice->SetTransform(D3DTS_PROJECTION, &projection);
    context_.ViewFrustum = BuildViewFrustum(view, projection);
    context_.ViewRange = 2000;
  }

  // Light 1 shines straight down in half-bright white; light 0 is a red one and the
  // ambient light white, which the segment must both switch off.
  void Lights() {
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{0.5f, 0.5f, 0.5f, 1};
    light.Direction = Vector3f{0, -1, 0};
    context_.D3DDevice->SetLight(1, &light);
    light.Diffuse = D3DCOLORVALUE{1, 0, 0, 1};
    context_.D3DDevice->SetLight(0, &light);
    context_.D3DDevice->LightEnable(0, TRUE);
    context_.D3DDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
    context_.D3DDevice->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
  }

  ImagePixels Frame(TSplineSegment& segment) {
    EXPECT_EQ(context_.D3DDevice->BeginScene(), D3D_OK);
    context_.D3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Grey, 1.0f, 0);
    context_.MaterialManager->ResetRenderStates();
    TopView();
    Lights();
    segment.Render(true);
    EXPECT_EQ(context_.D3DDevice->EndScene(), D3D_OK);
    EXPECT_EQ(context_.D3DDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    return window_->ReadPresentedImage();
  }

  std::unique_ptr<OffscreenGlWindow> window_;
  IDirect3D9* direct3D_ = nullptr;
  D3DPRESENT_PARAMETERS parameters_;
};

::testing::AssertionResult ColorNear(const ImagePixels& image, UINT x, UINT y, uint32_t expectedRgb) {
  const uint32_t actual = image.At(x, y);
  for (int shift : {16, 8, 0}) {
    const int a = static_cast<int>((actual >> shift) & 0xFF);
    const int e = static_cast<int>((expectedRgb >> shift) & 0xFF);
    if (std::abs(a - e) > 4) {
      return ::testing::AssertionFailure()
             << "pixel (" << x << ", " << y << ") is " << std::hex << actual << ", expected " << expectedRgb;
    }
  }
  return ::testing::AssertionSuccess();
}

UINT PixelOfMetre(float metres) {
  // 20 m across 64 pixels, centred.
  return static_cast<UINT>((metres + 10) * Size / 20);
}

}  // namespace

TEST_F(SplinePicture, SegmentShowsItsTextureAcrossTheRoad) {
  TSplineObject spline(&context_, "road.sli", SplitRoad);
  TSplineSegment segment;
  segment.Spline = &spline;
  segment.Length = 20;
  ASSERT_EQ(segment.Generate(context_, std::make_unique<TCoordSystem>(), false, 0, 0, 1, 1, 1, 1), D3D_OK);

  const ImagePixels image = Frame(segment);
  ASSERT_EQ(image.Width, Size);
  EXPECT_TRUE(segment.Visible);
  for (UINT row : {8u, 32u, 56u}) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(ColorNear(image, PixelOfMetre(-2.5f), row, LitRed));
    EXPECT_TRUE(ColorNear(image, PixelOfMetre(2.5f), row, LitBlue));
    EXPECT_TRUE(ColorNear(image, PixelOfMetre(-7), row, Grey & 0xFFFFFF));
    EXPECT_TRUE(ColorNear(image, PixelOfMetre(7), row, Grey & 0xFFFFFF));
  }
}

TEST_F(SplinePicture, MirroredSegmentSwapsTheSides) {
  TSplineObject spline(&context_, "road.sli", SplitRoad);
  TSplineSegment segment;
  segment.Spline = &spline;
  segment.Length = 20;
  segment.Mirror = true;
  ASSERT_EQ(segment.Generate(context_, std::make_unique<TCoordSystem>(), false, 0, 0, 1, 1, 1, 1), D3D_OK);

  const ImagePixels image = Frame(segment);
  EXPECT_TRUE(ColorNear(image, PixelOfMetre(-2.5f), 32, LitBlue));
  EXPECT_TRUE(ColorNear(image, PixelOfMetre(2.5f), 32, LitRed));
}

}  // namespace zarv::engine
