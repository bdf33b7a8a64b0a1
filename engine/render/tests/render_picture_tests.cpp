// A textured z3d mesh drawn through a mesh object with the camera, offscreen with the
// OpenGL backend, checked pixel by pixel. Needs an X display (the test run provides
// Xvfb); without DISPLAY the tests are skipped.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/foundation/namespaces.h"
#include "engine/meshformats/z3d_file.h"
#include "engine/render/camera.h"
#include "engine/render/d3d_init.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/testing/offscreen_picture_test.h"

namespace zarv::engine {

using namespace zarv::platform;

namespace {

constexpr D3DCOLOR Background = 0xFF808080;
constexpr uint32_t Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF, White = 0xFFFFFF;

TX2Z3D_Vertex Corner(float x, float z, float u, float v) {
  TX2Z3D_Vertex vertex;
  vertex.Position = {x, 0, z};
  vertex.Normal = {0, 1, 0};
  vertex.TexCoord = {u, v};
  return vertex;
}

// A 2 x 2 m floor square whose texture is upright seen from above with +z up the screen.
std::string FloorZ3d() {
  TX2Z3D_Mesh mesh;
  mesh.Vertices = {Corner(-1, -1, 0, 1), Corner(-1, 1, 0, 0), Corner(1, 1, 1, 0), Corner(1, -1, 1, 1)};
  TX2Z3D_Triangle first, second;
  first.Indices[0] = 0;
  first.Indices[1] = 1;
  first.Indices[2] = 2;
  second.Indices[0] = 0;
  second.Indices[1] = 2;
  second.Indices[2] = 3;
  mesh.Triangles = {first, second};
  TX2Z3D_Material material;
  material.Diffuse = {1, 1, 1, 1};
  material.TextureFileName = "quadrants.bmp";
  mesh.Materials = {material};
  const TResult<std::string> written = WriteZ3dBytes(mesh, false);
  EXPECT_TRUE(written.Ok()) << (written.Ok() ? "" : written.Report().Reason);
  const std::string bytes = written.Ok() ? written.Value() : std::string();
  return bytes;
}

bool SameColour(uint32_t argb, uint32_t rgb) {
  const int dr = static_cast<int>((argb >> 16) & 0xFF) - static_cast<int>((rgb >> 16) & 0xFF);
  const int dg = static_cast<int>((argb >> 8) & 0xFF) - static_cast<int>((rgb >> 8) & 0xFF);
  const int db = static_cast<int>(argb & 0xFF) - static_cast<int>(rgb & 0xFF);
  return std::abs(dr) <= 2 && std::abs(dg) <= 2 && std::abs(db) <= 2;
}

class RenderPictureTest : public rendertest::OffscreenPictureTest {
 protected:
  void SetUp() override {
    OffscreenPictureTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    WriteFile("models\\tex\\quadrants.bmp", QuadrantsBmp());
    WriteFile("models\\floor.z3d", FloorZ3d());
    ASSERT_TRUE(floor_.Load(context_, "models\\floor.z3d", "models\\tex\\"));
  }
  void TearDown() override {
    context_.DrawVariables = nullptr;
    OffscreenPictureTest::TearDown();
  }

  ImagePixels DrawFrame() {
    context_.D3DDevice->BeginScene();
    context_.D3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Background, 1.0f, 0);
    context_.MaterialManager->ResetRenderStates();
    context_.MaterialManager->SetAmbientLight(D3DCOLORVALUE{1, 1, 1, 1});
    camera_.Update(context_, 1.0f, 0.01f, 1000.0f);
    floor_.Render(true);
    return PresentAndReadBack();
  }

  TD3DMeshFileObject floor_;
};

}  // namespace

TEST_F(RenderPictureTest, TexturedMeshSeenFromAbove) {
  const ImagePixels picture = DrawFrame();
  ASSERT_EQ(picture.Width, PictureSize);
  // Quadrant centres lie 0.5 m from the middle: 8 pixels at this distance.
  EXPECT_PRED2(SameColour, picture.At(24, 24), Red);
  EXPECT_PRED2(SameColour, picture.At(40, 24), Green);
  EXPECT_PRED2(SameColour, picture.At(24, 40), Blue);
  EXPECT_PRED2(SameColour, picture.At(40, 40), White);
  // Around the square the background stays.
  for (const auto& [x, y] : {std::pair{2, 2}, std::pair{61, 32}, std::pair{32, 61}, std::pair{12, 32}}) {
    EXPECT_PRED2(SameColour, picture.At(static_cast<UINT>(x), static_cast<UINT>(y)), 0x808080u)
        << x << "," << y;
  }
  // The square covers the middle half of the picture.
  int covered = 0;
  for (const uint32_t pixel : picture.Argb) covered += SameColour(pixel, 0x808080u) ? 0 : 1;
  EXPECT_NEAR(covered, 32 * 32, 2 * 32 * 2);
}

TEST_F(RenderPictureTest, ScrollingMaterialShiftsTheTextureInV) {
  float shift = 0.5f;
  TVarList variables{&shift};
  context_.DrawVariables = &variables;
  floor_.Materials[0].TexCoordTransYOn = true;
  floor_.Materials[0].TexCoordTransYVar = 0;
  const ImagePixels picture = DrawFrame();
  // Half a texture down: the bottom row shows at the top and the other way round.
  EXPECT_PRED2(SameColour, picture.At(24, 24), Blue);
  EXPECT_PRED2(SameColour, picture.At(40, 24), White);
  EXPECT_PRED2(SameColour, picture.At(24, 40), Red);
  EXPECT_PRED2(SameColour, picture.At(40, 40), Green);
}

TEST_F(RenderPictureTest, TurningTheCameraTurnsThePicture) {
  camera_.Yaw = 180;  // looking down with -z up the screen
  const ImagePixels picture = DrawFrame();
  EXPECT_PRED2(SameColour, picture.At(24, 24), White);
  EXPECT_PRED2(SameColour, picture.At(40, 40), Red);
}

}  // namespace zarv::engine
