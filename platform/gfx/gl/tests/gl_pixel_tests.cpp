// Frames drawn offscreen with the OpenGL backend, checked pixel by pixel. They draw with
// GLX on the test run's Xvfb, or with EGL when there is no X display (or when
// ZARV_GL_PLATFORM=egl); with neither they are skipped. Every test runs with the
// backend's state cache on and off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gfx/d3dx/d3dx_mesh.h"
#include "platform/gfx/d3dx/d3dx_texture.h"
#include "platform/gfx/gl/gl_offscreen.h"
#include "platform/gfx/gl/tests/gl_test_support.h"

// Defining this before the GL headers makes glext.h declare function prototypes, so the host-state
// test can call glActiveTexture and the others directly.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

namespace zarv::platform {

namespace {

// Width and height of both the offscreen window and the back buffer. The checked pixels sit at
// quarters of it: 16 and 48 are the centres of the left and right halves, and 32 is the middle.
constexpr UINT Size = 64;
// D3DCOLOR is 0xAARRGGBB, so each of these named colours is fully opaque.
constexpr D3DCOLOR Red = 0xFFFF0000;
constexpr D3DCOLOR Green = 0xFF00FF00;
constexpr D3DCOLOR Blue = 0xFF0000FF;
constexpr D3DCOLOR White = 0xFFFFFFFF;
constexpr D3DCOLOR Magenta = 0xFFFF00FF;
constexpr D3DCOLOR Black = 0xFF000000;

// Fields follow the D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1 order: position, then normal, then
// one texture coordinate pair. LitQuad passes exactly that FVF with this layout.
struct LitVertex {
  float X, Y, Z;
  float Nx, Ny, Nz;
  float U, V;
};

// The bool parameter turns the backend's state cache on or off for the whole test. The
// instantiation at the end runs every test both ways.
class GlPixelTest : public ::testing::TestWithParam<bool> {
 protected:
  // Creates the window, then a device on it, then sets the cache flag from the parameter. Lighting
  // and culling are switched off so unlit textured quads show their texels whatever their winding;
  // tests that need either switch it back on.
  void SetUp() override {
    std::string error;
    Window = OffscreenGlWindow::Create(Size, Size, &error);
    // A failed creation is skipped only when DISPLAY is unset. With a display present, the ASSERT
    // below turns the same failure into a test failure.
    if (!Window && !std::getenv("DISPLAY")) GTEST_SKIP() << "no X display and no EGL: " << error;
    ASSERT_TRUE(Window) << error;
    // This object is needed only to create the device and is released when SetUp returns.
    ComPtr<IDirect3D9> direct3D(Direct3DCreate9(D3D_SDK_VERSION));
    D3DPRESENT_PARAMETERS parameters;
    parameters.Windowed = TRUE;
    parameters.BackBufferWidth = Size;
    parameters.BackBufferHeight = Size;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    ASSERT_EQ(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, Window.get(),
                                     D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                                     Device.ReleaseAndGetAddressOf()),
              D3D_OK);
    // The backend must exist before the cache flag can be set on it.
    ASSERT_TRUE(Window->DrawingBackend());
    Window->DrawingBackend()->SetStateCacheEnabled(GetParam());
    Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  }
  // The device is released before the window it was created on.
  void TearDown() override {
    Device.Reset();
    Window.reset();
  }

  // Builds a single-level A8R8G8B8 managed texture from row-major pixels, top row first. pixels
  // must hold at least width * height values.
  ComPtr<IDirect3DTexture9> MakeTexture(UINT width, UINT height, std::vector<uint32_t> pixels) {
    ComPtr<IDirect3DTexture9> texture;
    EXPECT_EQ(D3DXCreateTexture(Device.Get(), width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                texture.ReleaseAndGetAddressOf()),
              D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Rows are copied one at a time at locked.Pitch, because a locked row may be wider than width
    // * 4 bytes.
    for (UINT y = 0; y < height; ++y) {
      std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, pixels.data() + y * width,
                  width * 4);
    }
    texture->UnlockRect(0);
    return texture;
  }

  // A quad over the rectangle (x0, y0)-(x1, y1) in clip space at depth z, texture
  // coordinates u0..u1 left to right and v0..v1 top to bottom, wound clockwise.
  ComPtr<ID3DXMesh> Quad(float x0, float y0, float x1, float y1, float z, float u0 = 0, float v0 = 0,
                         float u1 = 1, float v1 = 1) {
    // The order is top-left, top-right, bottom-right, bottom-left. y1 is the top because
    // clip-space y grows upward, so v0 lands on the top edge. For example, FullScreenQuad gives
    // (-1,1), (1,1), (1,-1), (-1,-1).
    const QuadVertex vertices[4] = {
        {x0, y1, z, u0, v0}, {x1, y1, z, u1, v0}, {x1, y0, z, u1, v1}, {x0, y0, z, u0, v1}};
    ComPtr<ID3DXMesh> mesh;
    EXPECT_EQ(CreateQuadMesh(Device.Get(), vertices, D3DFVF_XYZ | D3DFVF_TEX1, D3DXMESH_MANAGED, &mesh),
              D3D_OK);
    return mesh;
  }

  ComPtr<ID3DXMesh> FullScreenQuad(float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    // The quad covers all of clip space at depth 0.5, nearer than the depth of 1.0 that Frame
    // clears to. A u range wider than 0..1, such as -2..2, repeats the texture under the sampler's
    // address mode.
    return Quad(-1, -1, 1, 1, 0.5f, u0, v0, u1, v1);
  }

  // A full-screen quad facing -z with normals, for lighting.
  ComPtr<ID3DXMesh> LitQuad() {
    // Each vertex is position, normal, then u, v. Every normal is (0, 0, -1), so a directional
    // light pointing along +z strikes the quad head-on.
    const LitVertex vertices[4] = {{-1, 1, 0.5f, 0, 0, -1, 0, 0},
                                   {1, 1, 0.5f, 0, 0, -1, 1, 0},
                                   {1, -1, 0.5f, 0, 0, -1, 1, 1},
                                   {-1, -1, 0.5f, 0, 0, -1, 0, 1}};
    ComPtr<ID3DXMesh> quad;
    EXPECT_EQ(CreateQuadMesh(Device.Get(), vertices, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1,
                             D3DXMESH_MANAGED, &quad),
              D3D_OK);
    return quad;
  }

  // Clears, draws each mesh's subset 0 after its set-up, presents and reads the picture.
  ImagePixels Frame(D3DCOLOR background, const std::vector<ID3DXMesh*>& meshes) {
    // The depth clear to 1.0 on every frame keeps an earlier frame's depth from hiding this one.
    // Every mesh is drawn with whatever texture and states the caller set beforehand. Failures are
    // EXPECTs, so a test continues and reads whatever image was presented.
    EXPECT_EQ(Device->BeginScene(), D3D_OK);
    EXPECT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0), D3D_OK);
    for (ID3DXMesh* mesh : meshes) EXPECT_EQ(mesh->DrawSubset(0), D3D_OK);
    EXPECT_EQ(Device->EndScene(), D3D_OK);
    EXPECT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // The pixels are read only after Present, so the checks see the presented picture.
    return Window->ReadPresentedImage();
  }

  std::unique_ptr<OffscreenGlWindow> Window;
  ComPtr<IDirect3DDevice9> Device;
};

// Compares red, green and blue within a tolerance.
TEST_P(GlPixelTest, TexturedQuadWithModulateKeepsTheTexelsAndTheirOrientation) {
  // The 2x2 texture holds Red and Green in its top row and Blue and White in its bottom row.
  // Checking at quarter centres keeps each sample one texel deep, away from the texel boundary at
  // 32 where filtering could mix colours.
  ComPtr<IDirect3DTexture9> texture = MakeTexture(2, 2, {Red, Green, Blue, White});
  ComPtr<ID3DXMesh> quad = FullScreenQuad();
  // Stage 0 keeps its default state, so the texels pass through the default modulate with the
  // diffuse colour. The expected colours assume this leaves the texels unchanged.
  Device->SetTexture(0, texture.Get());
  const ImagePixels image = Frame(Black, {quad.Get()});
  ASSERT_EQ(image.Width, Size);
  EXPECT_TRUE(ColorNear(image, 16, 16, Red));    // top left: first texel (u 0, v 0)
  EXPECT_TRUE(ColorNear(image, 48, 16, Green));  // top right
  EXPECT_TRUE(ColorNear(image, 16, 48, Blue));   // bottom left
  EXPECT_TRUE(ColorNear(image, 48, 48, White));
}

TEST_P(GlPixelTest, LightingUsesAmbientStateMaterialAndLights) {
  // A white 1x1 texture makes the modulated pixel equal to the lit vertex colour.
  ComPtr<IDirect3DTexture9> texture = MakeTexture(1, 1, {White});
  ComPtr<ID3DXMesh> quad = LitQuad();

  Device->SetTexture(0, texture.Get());
  Device->SetRenderState(D3DRS_LIGHTING, TRUE);
  Device->SetRenderState(D3DRS_AMBIENT, 0xFF808080);
  D3DMATERIAL9 material;
  material.Ambient = {1, 1, 1, 1};
  material.Diffuse = {0, 0, 1, 1};
  // With no light enabled, only the global ambient 0x80 grey times the material ambient of 1
  // contributes. The blue diffuse adds nothing, giving 0xFF808080.
  Device->SetMaterial(&material);
  EXPECT_TRUE(ColorNear(Frame(Black, {quad.Get()}), 32, 32, 0xFF808080));

  D3DLIGHT9 light;
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {0, 0, 1};  // towards +z, onto the face looking at -z
  Device->SetLight(0, &light);
  Device->LightEnable(0, TRUE);
  // With ambient at zero, only the light contributes: white light times the (0,0,1) diffuse, at
  // full strength because the normal faces the light. That gives Blue.
  Device->SetRenderState(D3DRS_AMBIENT, 0);
  EXPECT_TRUE(ColorNear(Frame(Black, {quad.Get()}), 32, 32, Blue));
}

TEST_P(GlPixelTest, AlphaTestCutsOffAtTheReference) {
  // Alpha is 0x40 (64) in the left texel and 0xC0 (192) in the right. With reference 128 and
  // GREATER, only the right half survives, so the left half keeps the Blue clear colour.
  ComPtr<IDirect3DTexture9> texture = MakeTexture(2, 1, {0x40FF0000, 0xC0FF0000});
  ComPtr<ID3DXMesh> quad = FullScreenQuad();
  Device->SetTexture(0, texture.Get());
  Device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  Device->SetRenderState(D3DRS_ALPHAREF, 128);
  Device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  const ImagePixels image = Frame(Blue, {quad.Get()});
  EXPECT_TRUE(ColorNear(image, 16, 32, Blue));
  EXPECT_TRUE(ColorNear(image, 48, 32, Red));
}

TEST_P(GlPixelTest, AlphaBlendingMixesWithTheBackground) {
  // An alpha of 0x80 is 128/255, about 0.502. Red becomes 255 * 0.502 ≈ 128 (0x80) and the Blue
  // background keeps 255 * 0.498 ≈ 127 (0x7F). The tolerance of 2 absorbs rounding.
  ComPtr<IDirect3DTexture9> texture = MakeTexture(1, 1, {0x80FF0000});
  ComPtr<ID3DXMesh> quad = FullScreenQuad();
  Device->SetTexture(0, texture.Get());
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  Device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
  EXPECT_TRUE(ColorNear(Frame(Blue, {quad.Get()}), 32, 32, 0xFF80007F, 2));
}

TEST_P(GlPixelTest, TextureFactorScalesAlpha) {
  ComPtr<IDirect3DTexture9> texture = MakeTexture(1, 1, {0xFFFFFFFF});
  ComPtr<ID3DXMesh> quad = FullScreenQuad();
  Device->SetTexture(0, texture.Get());
  // Alpha becomes texture alpha 1.0 times factor alpha 0x40/255, about 0.251. White blended over
  // Black then gives 255 * 0.251 ≈ 64 in each channel, which is 0xFF404040.
  Device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  Device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
  Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  Device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x40000000);
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  EXPECT_TRUE(ColorNear(Frame(Black, {quad.Get()}), 32, 32, 0xFF404040, 2));
  // TFACTOR as colour through SELECTARG2.
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  // SELECTARG2 with TFACTOR as the second argument ignores the white texture entirely. With
  // blending off, the pixel is the factor's colour, Green.
  Device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  Device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF00FF00);
  EXPECT_TRUE(ColorNear(Frame(Black, {quad.Get()}), 32, 32, Green));
}

TEST_P(GlPixelTest, TextureTransformShiftsV) {
  // The 1x2 texture has Red in its upper half (v below 0.5) and Green in its lower half. Pixel row
  // 16 samples v ≈ 0.25.
  ComPtr<IDirect3DTexture9> texture = MakeTexture(1, 2, {Red, Green});
  ComPtr<ID3DXMesh> quad = FullScreenQuad();
  Device->SetTexture(0, texture.Get());
  EXPECT_TRUE(ColorNear(Frame(Black, {quad.Get()}), 32, 16, Red));
  D3DMATRIX shift;
  D3DXMatrixIdentity(&shift);
  shift.m32 = 0.5f;  // row 3, column 2: v grows by a half
  Device->SetTransform(D3DTS_TEXTURE0, &shift);
  // COUNT2 makes stage 0 apply the texture matrix to two coordinates. The shift then moves row 16
  // from v 0.25 to 0.75 (Green) and row 48 from 0.75 to 1.25, which wraps to 0.25 (Red).
  Device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  const ImagePixels shifted = Frame(Black, {quad.Get()});
  EXPECT_TRUE(ColorNear(shifted, 32, 16, Green));
  EXPECT_TRUE(ColorNear(shifted, 32, 48, Red));
}

TEST_P(GlPixelTest, WireframeDrawsOnlyEdges) {
  ComPtr<IDirect3DTexture9> texture = MakeTexture(1, 1, {White});
  // This quad spans pixels 16..48 on each axis, so filled it would light 32 * 32 = 1024 pixels.
  ComPtr<ID3DXMesh> quad = Quad(-0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
  Device->SetTexture(0, texture.Get());
  Device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  const ImagePixels image = Frame(Black, {quad.Get()});
  // The pixel at (24, 40) lies inside the square and is expected to stay at the clear colour in
  // wireframe.
  EXPECT_TRUE(ColorNear(image, 24, 40, Black));  // inside a triangle, off the edges
  int lit = 0;
  // Only RGB is tested, so the alpha of the clear colour does not count as lit.
  for (uint32_t pixel : image.Argb) lit += (pixel & 0xFFFFFF) != 0;
  EXPECT_GT(lit, 60);   // the outline and the diagonal
  EXPECT_LT(lit, 300);  // far fewer than the 1024 of a filled square
}

TEST_P(GlPixelTest, DepthTestKeepsTheNearerSurface) {
  ComPtr<IDirect3DTexture9> green = MakeTexture(1, 1, {Green});
  ComPtr<IDirect3DTexture9> red = MakeTexture(1, 1, {Red});
  // The near green quad covers pixels 0..48 at depth 0.2. The far red quad covers 16..64 at depth
  // 0.8. Where they overlap, 16..48, the far one is drawn second, so green surviving there can
  // only come from the depth test and not from draw order.
  ComPtr<ID3DXMesh> near = Quad(-1, -1, 0.5f, 1, 0.2f);
  ComPtr<ID3DXMesh> far = Quad(-0.5f, -1, 1, 1, 0.8f);
  // These calls are made directly instead of through Frame, because the texture has to change
  // between the two draws.
  Device->BeginScene();
  Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Black, 1.0f, 0);
  Device->SetTexture(0, green.Get());
  near->DrawSubset(0);
  Device->SetTexture(0, red.Get());
  far->DrawSubset(0);
  Device->EndScene();
  ASSERT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  const ImagePixels image = Window->ReadPresentedImage();
  EXPECT_TRUE(ColorNear(image, 8, 32, Green));
  EXPECT_TRUE(ColorNear(image, 32, 32, Green));  // both cover it; the near one wins
  EXPECT_TRUE(ColorNear(image, 56, 32, Red));
}

TEST_P(GlPixelTest, CullingRemovesCounterClockwiseFacesByDefault) {
  ComPtr<IDirect3DTexture9> texture = MakeTexture(1, 1, {White});
  ComPtr<ID3DXMesh> clockwise = FullScreenQuad();
  // u runs 1..0, so after X is negated below, the texels land where they did before. Only the
  // on-screen winding flips.
  ComPtr<ID3DXMesh> mirrored = FullScreenQuad(1, 0, 0, 1);
  void* data = nullptr;
  mirrored->LockVertexBuffer(0, &data);
  auto* vertices = static_cast<QuadVertex*>(data);
  for (int i = 0; i < 4; ++i) vertices[i].X = -vertices[i].X;  // now counter-clockwise
  mirrored->UnlockVertexBuffer();
  Device->SetTexture(0, texture.Get());
  // With CCW culling, the clockwise quad draws White, and the mirrored one is removed, leaving the
  // Black clear.
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  EXPECT_TRUE(ColorNear(Frame(Black, {clockwise.Get()}), 32, 32, White));
  EXPECT_TRUE(ColorNear(Frame(Black, {mirrored.Get()}), 32, 32, Black));
}

TEST_P(GlPixelTest, AddressModesRepeatMirrorClampAndBorder) {
  ComPtr<IDirect3DTexture9> texture = MakeTexture(2, 1, {Red, Green});
  // u runs from -2 to 2 across 64 pixels, so u ≈ x / 16 - 2. For example, column 20 samples about
  // -0.75 and column 60 about 1.75. The left texel (Red) covers u 0..0.5 and the right texel
  // (Green) covers 0.5..1.
  ComPtr<ID3DXMesh> quad = FullScreenQuad(-2, 0, 2, 1);
  Device->SetTexture(0, texture.Get());
  // The border colour matters only for D3DTADDRESS_BORDER. Magenta appears in neither texel, so
  // any border sample is unmistakable.
  Device->SetSamplerState(0, D3DSAMP_BORDERCOLOR, Magenta);
  struct Case {
    D3DTEXTUREADDRESS Mode;
    D3DCOLOR Expected[6];  // at u = -0.75, -0.25, 0.25, 0.75, 1.25, 1.75
  };
  // For example, at u = -0.75: WRAP gives 0.25 (Red), MIRROR reflects to 0.75 (Green), CLAMP takes
  // 0 (Red) and BORDER is outside 0..1 (Magenta). MIRRORONCE reflects once, then clamps, so 1.25
  // and 1.75 stay Green.
  const Case cases[] = {
      {D3DTADDRESS_WRAP, {Red, Green, Red, Green, Red, Green}},
      {D3DTADDRESS_MIRROR, {Green, Red, Red, Green, Green, Red}},
      {D3DTADDRESS_CLAMP, {Red, Red, Red, Green, Green, Green}},
      {D3DTADDRESS_BORDER, {Magenta, Magenta, Red, Green, Magenta, Magenta}},
      {D3DTADDRESS_MIRRORONCE, {Green, Red, Red, Green, Green, Green}},
  };
  const UINT columns[6] = {20, 28, 36, 44, 52, 60};
  for (const Case& c : cases) {
    // The mode is added to every failure message from this iteration.
    SCOPED_TRACE(c.Mode);
    Device->SetSamplerState(0, D3DSAMP_ADDRESSU, c.Mode);
    const ImagePixels image = Frame(Black, {quad.Get()});
    for (int i = 0; i < 6; ++i)
      EXPECT_TRUE(ColorNear(image, columns[i], 32, c.Expected[i])) << "column " << i;
  }
}

TEST_P(GlPixelTest, MipmappedLinearFilteringUsesTheSmallerLevels) {
  ComPtr<IDirect3DTexture9> texture;
  // A level count of 0 asks for the full chain down to 1x1. X8R8G8B8 carries no alpha to affect
  // the result.
  ASSERT_EQ(D3DXCreateTexture(Device.Get(), 64, 64, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED,
                              texture.ReleaseAndGetAddressOf()),
            D3D_OK);
  uint32_t* top = texture->MutableLevelPixels(0);
  // Texels alternate by (x + y) parity, so neighbours on each axis always differ.
  for (UINT i = 0; i < 64 * 64; ++i) top[i] = ((i % 64) + (i / 64)) % 2 ? White : Black;  // checkerboard
  // D3DXFilterTexture fills the smaller levels from level 0.
  ASSERT_EQ(D3DXFilterTexture(texture.Get(), nullptr, 0, D3DX_DEFAULT), D3D_OK);
  // The quad spans 16 pixels for 64 texels, four texels per pixel, so minification selects a
  // smaller level whose texels average the checkerboard toward mid-grey. The Blue clear makes an
  // undrawn quad fail rather than pass.
  ComPtr<ID3DXMesh> quad = Quad(-0.25f, -0.25f, 0.25f, 0.25f, 0.5f);  // 64 texels on 16 pixels
  Device->SetTexture(0, texture.Get());
  Device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  Device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  Device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  const ImagePixels image = Frame(Blue, {quad.Get()});
  EXPECT_TRUE(ColorNear(image, 32, 32, 0xFF808080, 12));
}

TEST_P(GlPixelTest, PresentReportsALostContextAndRecovers) {
  // While the window reports a lost context, Present returns D3DERR_DEVICELOST. After the flag is
  // cleared, Present succeeds again without the device being reset.
  Window->SetContextLost(true);
  EXPECT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  Window->SetContextLost(false);
  EXPECT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// A host that paints with the context between frames (as Qt does) leaves its own state
// behind; the next scene must not trust what the backend sent before.
TEST_P(GlPixelTest, SceneAfterTheHostChangedOpenGlStateLooksTheSame) {
  ComPtr<IDirect3DTexture9> texture = MakeTexture(2, 2, {Red, Green, Blue, White});
  // The quad spans pixels x 16..48 and y 0..48. Pixel (24, 8) samples u 0.25, v ≈ 0.17, which is
  // the Red texel.
  ComPtr<ID3DXMesh> quad = Quad(-0.5f, -0.5f, 0.5f, 1, 0.5f);
  Device->SetTexture(0, texture.Get());
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // ONE/ZERO keeps blending enabled but makes the result equal to the source. The host's ZERO/ONE
  // below would leave the destination instead, so a backend that trusted its earlier state would
  // draw nothing.
  Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  const ImagePixels first = Frame(Black, {quad.Get()});

  // The raw GL calls need the backend's context current. ASSERT stops the test before they run
  // without one.
  ASSERT_TRUE(Window->MakeGlCurrent());
  // Each change below would visibly alter the frame if it were not overridden: an 8x8 viewport, a
  // mask that writes only green and alpha, texturing unbound and disabled, and a scaled
  // projection. The translate multiplies onto whatever modelview matrix is current.
  glViewport(0, 0, 8, 8);
  glBlendFunc(GL_ZERO, GL_ONE);
  glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glScalef(0.1f, 0.1f, 1);
  glMatrixMode(GL_MODELVIEW);
  glTranslatef(0.5f, 0, 0);

  const ImagePixels second = Frame(Black, {quad.Get()});
  EXPECT_TRUE(ColorNear(second, 24, 8, Red));
  // The pixels must match the first frame exactly, with no tolerance.
  EXPECT_TRUE(first.Argb == second.Argb);
}

// How one mesh of the mixed scene below is drawn. Every look sets all the state it
// uses, so whatever was drawn before, it looks the same.
enum class Look {
  // The Checker texture on stage 0 with wrap addressing, no lighting, no alpha test and no
  // blending.
  Plain,
  AlphaTested,
  // The HalfTransparent texture is blended over what is behind it, with depth writes off.
  Blended,
  // Stage 1 modulates stage 0's result by Stripes, and both samplers clamp.
  TwoTexturesClamped,
  // Drawn with LitQuad and light 0 enabled, over a dim ambient.
  LitByLight,
  LitByAmbient,
  // Uses the u shift that SetMixedSceneState stores in the texture matrix, with mirror addressing.
  ShiftedAndMirrored
};

// The textures shared by every look. HalfTransparent's two alphas fall on either side of the 0x80
// alpha reference, and Stripes is white beside grey so the second stage's modulation is visible.
struct MixedSceneTextures {
  ComPtr<IDirect3DTexture9> Checker;
  ComPtr<IDirect3DTexture9> HalfTransparent;
  ComPtr<IDirect3DTexture9> Stripes;
};

// Sets every state that any look varies, on each call, choosing on or off from the look alone. A
// draw therefore never inherits state from the previous one, which is what allows the cached and
// uncached frames to be compared pixel for pixel. A new look must set every state it changes here.
void ApplyLook(IDirect3DDevice9* device, const MixedSceneTextures& textures, Look look) {
  device->SetRenderState(D3DRS_LIGHTING, look == Look::LitByLight || look == Look::LitByAmbient);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, look == Look::AlphaTested);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, look == Look::Blended);
  // Blended quads write no depth, so quads drawn after them at greater depth still show through
  // them.
  device->SetRenderState(D3DRS_ZWRITEENABLE, look != Look::Blended);
  device->SetTexture(0, look == Look::AlphaTested || look == Look::Blended ? textures.HalfTransparent.Get()
                                                                           : textures.Checker.Get());
  const bool twoStages = look == Look::TwoTexturesClamped;
  // Unbinding stage 1 and disabling its colour op ends the texture cascade at stage 0 for every
  // look except TwoTexturesClamped.
  device->SetTexture(1, twoStages ? textures.Stripes.Get() : nullptr);
  device->SetTextureStageState(1, D3DTSS_COLOROP, twoStages ? D3DTOP_MODULATE : D3DTOP_DISABLE);
  const DWORD address = twoStages                          ? D3DTADDRESS_CLAMP
                        : look == Look::ShiftedAndMirrored ? D3DTADDRESS_MIRROR
                                                           : D3DTADDRESS_WRAP;
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, address);
  // Both samplers get the same mode, so stage 1's addressing never depends on an earlier draw.
  device->SetSamplerState(1, D3DSAMP_ADDRESSU, address);
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS,
                               look == Look::ShiftedAndMirrored ? D3DTTFF_COUNT2 : D3DTTFF_DISABLE);
  device->LightEnable(0, look == Look::LitByLight);
  // LitByLight also receives the dim 0xFF202020 ambient on top of its light.
  device->SetRenderState(D3DRS_AMBIENT, look == Look::LitByAmbient ? 0xFF606060 : 0xFF202020);
}

// Clears and draws every (look, place) pair in turn with the quad its look needs. A place
// is a cell of a 4 x 4 grid; neighbouring quads overlap.
void DrawMixedScene(IDirect3DDevice9* device, const MixedSceneTextures& textures, ID3DXMesh* quad,
                    ID3DXMesh* litQuad, const std::vector<std::pair<Look, int>>& draws) {
  device->BeginScene();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Black, 1.0f, 0);
  for (const auto& [look, place] : draws) {
    ApplyLook(device, textures, look);
    D3DXMATRIX scale, move, world;
    D3DXMatrixScaling(&scale, 0.35f, 0.35f, 1);
    // A place's column is place % 4 and its row is place / 4. For example, place 6 is column 2,
    // row 1, centred at (0.25, 0.25) with a z offset of 0.06. A half-width of 0.35 against cell
    // centres 0.5 apart makes neighbours overlap by 0.2. A higher place sits slightly farther
    // away.
    D3DXMatrixTranslation(&move, -0.75f + 0.5f * (place % 4), 0.75f - 0.5f * (place / 4), 0.01f * place);
    D3DXMatrixMultiply(&world, &scale, &move);
    device->SetTransform(D3DTS_WORLD, &world);
    (look == Look::LitByLight || look == Look::LitByAmbient ? litQuad : quad)->DrawSubset(0);
  }
  device->EndScene();
  // The result of Present is not checked here. Callers read the presented image from the window
  // afterwards.
  device->Present(nullptr, nullptr, nullptr, nullptr);
}

// The render states, material, light and texture transform the mixed scene's looks use.
void SetMixedSceneState(IDirect3DDevice9* device) {
  // With reference 0x80 and GREATEREQUAL, HalfTransparent's 0x20 texel is cut away and its 0xC0
  // texel is kept.
  device->SetRenderState(D3DRS_ALPHAREF, 0x80);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // Keeps the lit quads' normals at unit length after the world matrices scale the quads.
  device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
  D3DMATERIAL9 material;
  material.Ambient = {1, 1, 1, 1};
  material.Diffuse = {1, 0.5f, 0.25f, 1};
  device->SetMaterial(&material);
  D3DLIGHT9 light;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {0, 0, 1};
  // The light is set once here, but only LitByLight enables it.
  device->SetLight(0, &light);
  D3DMATRIX shift;
  D3DXMatrixIdentity(&shift);
  // m31 adds 0.25 to u, just as m32 shifted v in TextureTransformShiftsV. It takes effect only
  // while a look sets D3DTTFF_COUNT2.
  shift.m31 = 0.25f;
  device->SetTransform(D3DTS_TEXTURE0, &shift);
}

// Orders of (look, place) pairs that change state in many ways from draw to draw.
std::vector<std::vector<std::pair<Look, int>>> MixedSceneOrders() {
  using enum Look;
  // The first order fills places 0..11. The second repeats a look back to back (LitByLight, then
  // Blended), so some draws change no state. The third runs mostly from place 15 down, drawing
  // farther quads first.
  return {{{Plain, 0},
           {AlphaTested, 1},
           {Blended, 2},
           {TwoTexturesClamped, 3},
           {LitByLight, 4},
           {LitByAmbient, 5},
           {ShiftedAndMirrored, 6},
           {Blended, 7},
           {Plain, 8},
           {LitByLight, 9},
           {AlphaTested, 10},
           {Blended, 11}},
          {{LitByLight, 0},
           {LitByLight, 1},
           {TwoTexturesClamped, 2},
           {Plain, 3},
           {Blended, 4},
           {Blended, 5},
           {AlphaTested, 6},
           {ShiftedAndMirrored, 7},
           {LitByAmbient, 8},
           {Plain, 9},
           {TwoTexturesClamped, 10},
           {Blended, 12},
           {LitByAmbient, 13},
           {AlphaTested, 14},
           {Plain, 15}},
          {{Blended, 15},
           {ShiftedAndMirrored, 14},
           {ShiftedAndMirrored, 13},
           {LitByAmbient, 12},
           {LitByLight, 11},
           {TwoTexturesClamped, 10},
           {AlphaTested, 9},
           {Plain, 8},
           {Blended, 5},
           {Blended, 4},
           {Plain, 0}}};
}

TEST_P(GlPixelTest, MixedSceneLooksTheSameWithAndWithoutTheStateCache) {
  // The scene draws on the test's device, but the loop below sets the cache flag itself for each
  // pass, overriding the parameter.
  MixedSceneTextures textures;
  textures.Checker = MakeTexture(2, 2, {Red, Green, Blue, White});
  textures.HalfTransparent = MakeTexture(2, 1, {0x20FFFF00, 0xC000FFFF});
  textures.Stripes = MakeTexture(2, 1, {White, 0xFF808080});
  ComPtr<ID3DXMesh> quad = FullScreenQuad(-0.5f, 0, 1.5f, 1);
  ComPtr<ID3DXMesh> litQuad = LitQuad();
  SetMixedSceneState(Device.Get());
  const auto orders = MixedSceneOrders();
  GlRenderBackend* backend = Window->DrawingBackend();
  for (size_t order = 0; order < orders.size(); ++order) {
    SCOPED_TRACE(order);
    backend->SetStateCacheEnabled(true);
    DrawMixedScene(Device.Get(), textures, quad.Get(), litQuad.Get(), orders[order]);
    const ImagePixels cached = Window->ReadPresentedImage();
    backend->SetStateCacheEnabled(false);
    DrawMixedScene(Device.Get(), textures, quad.Get(), litQuad.Get(), orders[order]);
    const ImagePixels resent = Window->ReadPresentedImage();
    // Differing pixels are counted rather than compared as whole vectors, so a failure reports how
    // many pixels differ.
    ASSERT_EQ(cached.Argb.size(), resent.Argb.size());
    size_t differing = 0;
    for (size_t i = 0; i < cached.Argb.size(); ++i) differing += cached.Argb[i] != resent.Argb[i];
    EXPECT_EQ(differing, 0u);
    std::vector<uint32_t> colors(cached.Argb);
    std::sort(colors.begin(), colors.end());
    // More than 8 distinct colours guards against a blank or near-uniform scene, which would match
    // trivially.
    EXPECT_GT(std::unique(colors.begin(), colors.end()) - colors.begin(), 8);  // really a mixed picture
  }
}

TEST_P(GlPixelTest, MixedSceneLooksTheSameFromBufferObjectsAndFromClientMemory) {
  MixedSceneTextures textures;
  textures.Checker = MakeTexture(2, 2, {Red, Green, Blue, White});
  textures.HalfTransparent = MakeTexture(2, 1, {0x20FFFF00, 0xC000FFFF});
  textures.Stripes = MakeTexture(2, 1, {White, 0xFF808080});
  ComPtr<ID3DXMesh> quad = FullScreenQuad(-0.5f, 0, 1.5f, 1);
  ComPtr<ID3DXMesh> litQuad = LitQuad();
  SetMixedSceneState(Device.Get());
  const auto orders = MixedSceneOrders();
  GlRenderBackend* backend = Window->DrawingBackend();
  for (size_t order = 0; order < orders.size(); ++order) {
    SCOPED_TRACE(order);
    backend->SetBufferObjectsEnabled(true);
    DrawMixedScene(Device.Get(), textures, quad.Get(), litQuad.Get(), orders[order]);
    const ImagePixels stored = Window->ReadPresentedImage();
    // Two meshes, quad and litQuad, each stored as a vertex buffer and an index buffer.
    EXPECT_EQ(backend->StoredBufferCount(), 4u);  // vertices and indices of both quads
    backend->SetBufferObjectsEnabled(false);
    DrawMixedScene(Device.Get(), textures, quad.Get(), litQuad.Get(), orders[order]);
    const ImagePixels client = Window->ReadPresentedImage();
    // Unlike the state-cache test, this compares whole images with no count of differing pixels.
    EXPECT_TRUE(stored.Argb == client.Argb);
  }
}

// The buffer objects follow the mesh: a lock that writes is seen in the next frame, a
// read-only lock sends nothing, and unchanged frames send nothing either.
TEST_P(GlPixelTest, StaticMeshIsUploadedOnceAndAgainOnlyAfterALockThatWrites) {
  ComPtr<IDirect3DTexture9> texture = MakeTexture(1, 1, {Green});
  ComPtr<ID3DXMesh> quad = FullScreenQuad();
  Device->SetTexture(0, texture.Get());
  GlRenderBackend* backend = Window->DrawingBackend();
  ImagePixels image = Frame(Black, {quad.Get()});
  EXPECT_TRUE(ColorNear(image, 48, 32, Green));
  // One managed mesh is held as one vertex buffer and one index buffer.
  EXPECT_EQ(backend->StoredBufferCount(), 2u);
  // The upload count is taken after the first frame, so only later uploads are compared against
  // it.
  const uint64_t uploads = backend->BufferUploadCount();
  Frame(Black, {quad.Get()});
  EXPECT_EQ(backend->BufferUploadCount(), uploads);

  QuadVertex* vertices = nullptr;
  // A read-only lock must not cause the mesh to be uploaded again.
  ASSERT_EQ(quad->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&vertices)), D3D_OK);
  quad->UnlockVertexBuffer();
  Frame(Black, {quad.Get()});
  EXPECT_EQ(backend->BufferUploadCount(), uploads);

  ASSERT_EQ(quad->LockVertexBuffer(0, reinterpret_cast<void**>(&vertices)), D3D_OK);
  // Vertices 1 and 2 are the right-hand corners in Quad's order. Setting their X to 0 moves the
  // right edge to the centre, so pixel 48 now shows the clear colour.
  vertices[1].X = vertices[2].X = 0;  // the quad now ends in the middle
  quad->UnlockVertexBuffer();
  image = Frame(Black, {quad.Get()});
  EXPECT_EQ(backend->BufferUploadCount(), uploads + 1);
  EXPECT_TRUE(ColorNear(image, 16, 32, Green));
  EXPECT_TRUE(ColorNear(image, 48, 32, Black));

  uint16_t* indices = nullptr;
  ASSERT_EQ(quad->LockIndexBuffer(0, reinterpret_cast<void**>(&indices)), D3D_OK);
  // Indices are read as 16-bit. Zeroing the second triangle's three indices collapses it to a
  // point, so only the first triangle is drawn. That triangle covers the corner at (4, 4) but not
  // the one at (4, 60).
  indices[3] = indices[4] = indices[5] = 0;  // only the upper-right triangle is left
  quad->UnlockIndexBuffer();
  image = Frame(Black, {quad.Get()});
  // Each lock that writes adds exactly one upload, for the buffer that was locked.
  EXPECT_EQ(backend->BufferUploadCount(), uploads + 2);
  EXPECT_TRUE(ColorNear(image, 4, 4, Green));
  EXPECT_TRUE(ColorNear(image, 4, 60, Black));
}

TEST_P(GlPixelTest, DynamicMeshIsDrawnFromClientMemory) {
  const QuadVertex vertices[4] = {
      {-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {1, -1, 0.5f, 1, 1}, {-1, -1, 0.5f, 0, 1}};
  ComPtr<ID3DXMesh> quad;
  // D3DXMESH_DYNAMIC is the only difference from FullScreenQuad's managed mesh, and it leaves the
  // backend with no stored buffers and no uploads.
  ASSERT_EQ(CreateQuadMesh(Device.Get(), vertices, D3DFVF_XYZ | D3DFVF_TEX1, D3DXMESH_DYNAMIC, &quad),
            D3D_OK);
  ComPtr<IDirect3DTexture9> texture = MakeTexture(1, 1, {Blue});
  Device->SetTexture(0, texture.Get());
  const ImagePixels image = Frame(Black, {quad.Get()});
  EXPECT_TRUE(ColorNear(image, 32, 32, Blue));
  EXPECT_EQ(Window->DrawingBackend()->StoredBufferCount(), 0u);
  EXPECT_EQ(Window->DrawingBackend()->BufferUploadCount(), 0u);
}

TEST_P(GlPixelTest, ReleasedMeshAndLostContextDropTheBufferObjects) {
  ComPtr<IDirect3DTexture9> texture = MakeTexture(1, 1, {Red});
  Device->SetTexture(0, texture.Get());
  ComPtr<ID3DXMesh> kept = Quad(-1, -1, 0, 1, 0.5f);
  ComPtr<ID3DXMesh> released = Quad(0, -1, 1, 1, 0.5f);
  Frame(Black, {kept.Get(), released.Get()});
  GlRenderBackend* backend = Window->DrawingBackend();
  // Two managed meshes need two buffers each.
  EXPECT_EQ(backend->StoredBufferCount(), 4u);
  released.Reset();
  // Releasing a mesh drops its buffers at once, without waiting for another frame.
  EXPECT_EQ(backend->StoredBufferCount(), 2u);

  Window->SetContextLost(true);
  EXPECT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  // The lost context drops every stored buffer during the failed Present.
  EXPECT_EQ(backend->StoredBufferCount(), 0u);
  Window->SetContextLost(false);
  // The next frame uploads the kept mesh again, so it draws Red on the left. The right half, where
  // the released quad was, stays Black.
  const ImagePixels image = Frame(Black, {kept.Get()});
  EXPECT_TRUE(ColorNear(image, 16, 32, Red));
  EXPECT_TRUE(ColorNear(image, 48, 32, Black));
  EXPECT_EQ(backend->StoredBufferCount(), 2u);
}

// ::testing::Bool() yields false and true. The lambda names the two instances ResentEveryDraw and
// Cached in the test names.
INSTANTIATE_TEST_SUITE_P(StateCache, GlPixelTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Cached") : std::string("ResentEveryDraw");
                         });

}  // namespace

}  // namespace zarv::platform
