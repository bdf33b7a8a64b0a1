// Model instances drawn offscreen with the OpenGL backend and checked pixel by pixel: a
// floor square turned by a variable, a text texture on it, and an interior light. Needs
// an X display (the test run provides Xvfb); without DISPLAY the tests are skipped.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/foundation/namespaces.h"
#include "engine/meshformats/z3d_file.h"
#include "engine/objects/model/compl_obj_inst.h"
#include "engine/objects/model/tests/instance_test_support.h"
#include "engine/objects/model/text_texture.h"
#include "engine/render/camera.h"
#include "engine/render/d3d_init.h"
#include "engine/render/testing/offscreen_picture_test.h"
#include "engine/render/texture_manager.h"

namespace zarv::engine {
using namespace zarv::platform;

namespace {

constexpr D3DCOLOR Background = 0xFF808080;
constexpr uint32_t Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF, White = 0xFFFFFF;
const char* const PictureBase = "Sceneryobjects\\Picture\\";

TX2Z3D_Vertex Corner(float x, float z, float u, float v) {
  TX2Z3D_Vertex vertex;
  vertex.Position = {x, 0, z};
  vertex.Normal = {0, 1, 0};
  vertex.TexCoord = {u, v};
  return vertex;
}

// A 2 x 2 m floor square, upright seen from above with +z up the screen, finely divided
// so that a point light shades it by distance.
std::string FloorZ3d() {
  TX2Z3D_Mesh mesh;
  constexpr int Cells = 8;
  for (int row = 0; row <= Cells; ++row) {
    for (int column = 0; column <= Cells; ++column) {
      const float u = static_cast<float>(column) / Cells, v = static_cast<float>(row) / Cells;
      mesh.Vertices.push_back(Corner(-1 + 2 * u, 1 - 2 * v, u, v));
    }
  }
  for (int row = 0; row < Cells; ++row) {
    for (int column = 0; column < Cells; ++column) {
      const int32_t a = row * (Cells + 1) + column;
      TX2Z3D_Triangle first, second;
      first.Indices[0] = a + Cells + 1;
      first.Indices[1] = a;
      first.Indices[2] = a + 1;
      second.Indices[0] = a + Cells + 1;
      second.Indices[1] = a + 1;
      second.Indices[2] = a + Cells + 2;
      mesh.Triangles.push_back(first);
      mesh.Triangles.push_back(second);
    }
  }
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
  return std::abs(dr) <= 3 && std::abs(dg) <= 3 && std::abs(db) <= 3;
}

int Brightness(uint32_t argb) {
  return static_cast<int>(((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF));
}

class InstancePictureTest : public rendertest::OffscreenPictureTest {
 protected:
  void SetUp() override {
    OffscreenPictureTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    context_.BumpTextureManager = std::make_unique<TTextureMan>(context_);
    WriteFile(std::string(PictureBase) + "texture\\quadrants.bmp", QuadrantsBmp());
    WriteFile(std::string(PictureBase) + "model\\floor.z3d", FloorZ3d());
  }
  void TearDown() override {
    instance_.reset();
    model_.reset();
    OffscreenPictureTest::TearDown();
  }

  void Load(const std::string& text, const TArrayOfString& vars, const TArrayOfString& stringVars = {}) {
    vars_ = vars;
    stringVars_ = stringVars;
    WriteFile(std::string(PictureBase) + "m.cfg", text);
    model_ = std::make_unique<TComplObj>(content_);
    ASSERT_TRUE(model_->LoadModel(context_, std::string(PictureBase) + "m.cfg", PictureBase, vars_,
                                  stringVars_, false));
    instance_ = MakeBoundInstance(context_, model_.get(), vars_.size(), stringVars_.size(), values_, slots_);
  }

  ImagePixels DrawFrame(float ambient) {
    context_.D3DDevice->BeginScene();
    context_.D3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Background, 1.0f, 0);
    context_.MaterialManager->ResetRenderStates();
    context_.MaterialManager->SetAmbientLight(D3DCOLORVALUE{ambient, ambient, ambient, 1});
    camera_.Update(context_, 1.0f, 0.01f, 1000.0f);
    context_.ViewFrustum = BuildViewFrustum(camera_.View, camera_.Projection);
    instance_->Update(IdentityMatrix, 1);
    instance_->SetMeshTransforms();
    instance_->CheckVisibility();
    EXPECT_TRUE(instance_->Visible);
    instance_->Render(false);
    return PresentAndReadBack();
  }

  TArrayOfString vars_, stringVars_;
  std::vector<float> values_;
  TVarList slots_;
  TContentContext content_;  // before the model, which refers to it
  std::unique_ptr<TComplObj> model_;
  std::unique_ptr<TComplObjInst> instance_;
};

TEST_F(InstancePictureTest, AVariableTurnsTheSquare) {
  Load("[mesh]\r\nfloor.z3d\r\n[newanim]\r\nanim_rot\r\nAngle\r\n1\r\n", {"Angle"});
  const ImagePixels flat = DrawFrame(1);
  EXPECT_PRED2(SameColour, flat.At(24, 24), Red);
  EXPECT_PRED2(SameColour, flat.At(40, 24), Green);
  EXPECT_PRED2(SameColour, flat.At(24, 40), Blue);
  EXPECT_PRED2(SameColour, flat.At(40, 40), White);
  // Turned 90 degrees about x the square stands on edge: from above only a line is left.
  values_[0] = 90;
  const ImagePixels upright = DrawFrame(1);
  int covered = 0;
  for (const uint32_t pixel : upright.Argb) covered += SameColour(pixel, 0x808080u) ? 0 : 1;
  EXPECT_LT(covered, 3 * 32);
  EXPECT_PRED2(SameColour, upright.At(24, 24), 0x808080u);
  EXPECT_PRED2(SameColour, upright.At(40, 40), 0x808080u);
}

TEST_F(InstancePictureTest, TextTextureShowsTheStringVariable) {
  // One glyph "X", 8 x 8, fully opaque; drawn red into a 16 x 16 text texture, centred.
  TOFT font;
  font.Name = "Block";
  font.Glyphs = {{'X', 0, 0, 8}};
  font.GlyphHeight = 8;
  font.BitmapWidth = 8;
  font.BitmapHeight = 8;
  font.ColourBitmap.assign(64, 0xFFFFFFFF);
  font.AlphaBitmap.assign(64, 0xFF0000FF);
  const std::vector<TOFT> fonts{font};
  content_.HostFontList = &fonts;
  Load(
      "[texttexture]\r\nLabel\r\nBlock\r\n16\r\n16\r\n0\r\n255\r\n0\r\n0\r\n[mesh]\r\nfloor.z3d\r\n[matl]\r\n"
      "quadrants.bmp\r\n0\r\n[useTextTexture]\r\n0\r\n",
      {}, {"Label"});
  instance_->StringValues = {"X"};
  const ImagePixels picture = DrawFrame(1);
  // The glyph covers texels 4..11 of 16: the middle quarter of the square.
  EXPECT_PRED2(SameColour, picture.At(32, 32), Red);
  EXPECT_PRED2(SameColour, picture.At(29, 35), Red);
  // Around it the texture is empty (black); outside the square the background.
  EXPECT_PRED2(SameColour, picture.At(19, 19), 0x000000u);
  EXPECT_PRED2(SameColour, picture.At(45, 45), 0x000000u);
  EXPECT_PRED2(SameColour, picture.At(3, 3), 0x808080u);
}

TEST_F(InstancePictureTest, InteriorLightLightsTheFloorWhenItsVariableIsOn) {
  // A white light 0.5 m above the top left quarter, reaching 2 m.
  Load("[mesh]\r\nfloor.z3d\r\n[interiorlight]\r\nLight\r\n2\r\n255\r\n255\r\n255\r\n-0.5\r\n0.5\r\n0.5\r\n",
       {"Light"});
  const ImagePixels dark = DrawFrame(0);
  EXPECT_LT(Brightness(dark.At(24, 24)), 30);
  EXPECT_LT(Brightness(dark.At(40, 40)), 30);
  values_[0] = 1;
  const ImagePixels lit = DrawFrame(0);
  // Right under the light the red quarter shines; the far corner gets less.
  const uint32_t underLight = lit.At(24, 24);
  EXPECT_GT(static_cast<int>((underLight >> 16) & 0xFF), 150);
  EXPECT_LT(static_cast<int>(underLight & 0xFF), 30);
  EXPECT_GT(Brightness(lit.At(40, 40)), 30);
  EXPECT_LT(Brightness(lit.At(44, 44)), Brightness(lit.At(34, 34)));
  // The host's lights are as they were after the draw.
  BOOL enabled = TRUE;
  context_.D3DDevice->GetLightEnable(4, &enabled);
  EXPECT_FALSE(enabled);
}

}  // namespace
}  // namespace zarv::engine
