// The offscreen window's choice between GLX and EGL, and drawing with no X display at
// all. The test run has Xvfb, so the headless cases run in a child process of this
// program whose environment names no reachable display.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/d3dx/d3dx_mesh.h"
#include "platform/gfx/d3dx/d3dx_texture.h"
#include "platform/gfx/gl/gl_offscreen.h"
#include "platform/gfx/gl/tests/gl_test_support.h"

namespace zarv::platform {

namespace {

// Set in the child's environment; the child's tests skip anywhere else.
constexpr const char* ChildVariable = "ZARV_OFFSCREEN_TEST_CHILD";
// The sample points in ExpectKnownPicture are derived from this 48 × 32 size.
constexpr UINT Width = 48;
constexpr UINT Height = 32;
constexpr D3DCOLOR Background = 0xFF203040;
// Pure colours with full alpha in D3DCOLOR ARGB layout, so each texel is unmistakable in the
// read-back image.
constexpr D3DCOLOR Red = 0xFFFF0000;
constexpr D3DCOLOR Green = 0xFF00FF00;
constexpr D3DCOLOR Blue = 0xFF0000FF;
constexpr D3DCOLOR White = 0xFFFFFFFF;

// Requires DISPLAY to be set and non-empty; it does not check whether the display can actually be
// reached.
bool HaveXDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

// Sets or unsets one environment variable for the test's duration.
class ScopedEnvironment {
 public:
  // Saves any previous value before overwriting it. Passing a null `value` unsets the variable for
  // the object's lifetime.
  ScopedEnvironment(const char* name, const char* value) : Name(name) {
    if (const char* old = std::getenv(name)) Old = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // Restores the saved value, or removes the variable if it was previously unset, so later tests
  // see the original environment.
  ~ScopedEnvironment() {
    if (Old) {
      setenv(Name, Old->c_str(), 1);
    } else {
      unsetenv(Name);
    }
  }

 private:
  // Held only as a pointer, so the name string must outlive this object.
  const char* Name;
  std::optional<std::string> Old;
};

struct PlatformCase {
  OffscreenGlPlatform Requested;
  bool HaveXDisplay;
  // The platforms to try, in the order they are tried.
  std::vector<OffscreenGlPlatform> Expected;
};

TEST(OffscreenGlPlatformTest, AutomaticPrefersWhatTheDisplayAllowsAndFallsBackWhileAChoiceIsFinal) {
  using P = OffscreenGlPlatform;
  // Automatic tries GLX first when a display exists and EGL first otherwise, keeping the other as
  // a fallback. An explicit request yields only that platform.
  const PlatformCase cases[] = {
      {P::Automatic, true, {P::Glx, P::Egl}},
      {P::Automatic, false, {P::Egl, P::Glx}},
      {P::Egl, true, {P::Egl}},
      {P::Egl, false, {P::Egl}},
      {P::Glx, true, {P::Glx}},
      {P::Glx, false, {P::Glx}},
  };
  for (const PlatformCase& c : cases) {
    EXPECT_EQ(OffscreenGlPlatformsToTry(c.Requested, c.HaveXDisplay), c.Expected)
        << OffscreenGlPlatformName(c.Requested) << (c.HaveXDisplay ? " with" : " without") << " a display";
  }
}

TEST(OffscreenGlPlatformTest, NamesParseBackAndOtherTextIsRefused) {
  for (OffscreenGlPlatform platform :
       {OffscreenGlPlatform::Automatic, OffscreenGlPlatform::Egl, OffscreenGlPlatform::Glx}) {
    // Preset to Glx so the refused cases below can check that a failed parse leaves the output
    // untouched.
    OffscreenGlPlatform parsed = OffscreenGlPlatform::Glx;
    EXPECT_TRUE(ParseOffscreenGlPlatform(OffscreenGlPlatformName(platform), &parsed));
    EXPECT_EQ(parsed, platform);
  }
  // Matching is exact: empty text, an unknown name, a trailing space and a prefix of a name are
  // all refused.
  for (const char* text : {"", "wayland", "egl ", "gl"}) {
    OffscreenGlPlatform parsed = OffscreenGlPlatform::Glx;
    EXPECT_FALSE(ParseOffscreenGlPlatform(text, &parsed)) << '"' << text << '"';
    EXPECT_EQ(parsed, OffscreenGlPlatform::Glx);
  }
}

TEST(OffscreenGlWindowTest, AnUnknownPlatformVariableIsAClearError) {
  // Create without an explicit platform reads this variable. The error must name both the variable
  // and the quoted bad value.
  ScopedEnvironment platform(OffscreenGlPlatformVariable, "wayland");
  std::string error;
  EXPECT_FALSE(OffscreenGlWindow::Create(Width, Height, &error));
  EXPECT_NE(error.find("ZARV_GL_PLATFORM"), std::string::npos) << error;
  EXPECT_NE(error.find("\"wayland\""), std::string::npos) << error;
}

// A device on the window; the picture: a 2 x 2 texture stretched over the left half, the
// background on the right.
ImagePixels DrawKnownPicture(OffscreenGlWindow& window) {
  ComPtr<IDirect3D9> direct3D(Direct3DCreate9(D3D_SDK_VERSION));
  D3DPRESENT_PARAMETERS parameters;
  parameters.Windowed = TRUE;
  parameters.BackBufferWidth = Width;
  parameters.BackBufferHeight = Height;
  parameters.EnableAutoDepthStencil = TRUE;
  parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
  ComPtr<IDirect3DDevice9> device;
  EXPECT_EQ(
      direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                             &parameters, device.ReleaseAndGetAddressOf()),
      D3D_OK);
  // Returns a value-initialised image, so the caller's size assertions report the failure instead
  // of this function using a null device.
  if (!device) return {};
  // With lighting off and no vertex colour, the diffuse colour is white, so the default MODULATE
  // stage shows the texels unchanged. Culling is turned off so the quad's winding cannot hide it.
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

  ComPtr<IDirect3DTexture9> texture;
  EXPECT_EQ(D3DXCreateTexture(device.Get(), 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                              texture.ReleaseAndGetAddressOf()),
            D3D_OK);
  D3DLOCKED_RECT locked;
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  const uint32_t texels[2][2] = {{Red, Green}, {Blue, White}};
  for (int y = 0; y < 2; ++y)
    std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, texels[y], 8);
  texture->UnlockRect(0);

  // With identity transforms, x from -1 to 0 covers the left half of the window, which is pixels 0
  // to 23. Texture coordinate (0, 0) sits at the top left. A depth of 0.5 lies in front of the
  // cleared depth of 1.0.
  const QuadVertex vertices[4] = {
      {-1, 1, 0.5f, 0, 0}, {0, 1, 0.5f, 1, 0}, {0, -1, 0.5f, 1, 1}, {-1, -1, 0.5f, 0, 1}};
  ComPtr<ID3DXMesh> quad;
  EXPECT_EQ(CreateQuadMesh(device.Get(), vertices, D3DFVF_XYZ | D3DFVF_TEX1, D3DXMESH_MANAGED, &quad),
            D3D_OK);

  device->SetTexture(0, texture.Get());
  EXPECT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Background, 1.0f, 0), D3D_OK);
  EXPECT_EQ(quad->DrawSubset(0), D3D_OK);
  EXPECT_EQ(device->EndScene(), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // Reads back what Present displayed, not the back buffer.
  return window.ReadPresentedImage();
}

void ExpectKnownPicture(const ImagePixels& image) {
  // Asserting here stops the helper before the pixel checks read outside a wrongly sized image.
  ASSERT_EQ(image.Width, Width);
  ASSERT_EQ(image.Height, Height);
  // Each texel covers 12 × 16 pixels of the 24 × 32 left half. Points (6, 8), (18, 8), (6, 24) and
  // (18, 24) sit at the texel centres, where filtering leaves the colours near their texel values.
  EXPECT_TRUE(ColorNear(image, 6, 8, Red));  // top left: the first texel
  EXPECT_TRUE(ColorNear(image, 18, 8, Green));
  EXPECT_TRUE(ColorNear(image, 6, 24, Blue));
  EXPECT_TRUE(ColorNear(image, 18, 24, White));
  // x = 36 lies inside the right half, which only the clear touched.
  EXPECT_TRUE(ColorNear(image, 36, 8, Background));
  EXPECT_TRUE(ColorNear(image, 36, 24, Background));
}

TEST(OffscreenGlWindowTest, EglDrawsTheKnownPictureWhateverTheDisplay) {
  std::string error;
  auto window = OffscreenGlWindow::Create(Width, Height, OffscreenGlPlatform::Egl, &error);
  ASSERT_TRUE(window) << error;
  EXPECT_EQ(window->Platform(), OffscreenGlPlatform::Egl);
  // Fixed-function drawing needs anything but a core profile.
  EXPECT_EQ(window->RendererName().find("Core Profile"), std::string::npos) << window->RendererName();
  ExpectKnownPicture(DrawKnownPicture(*window));
}

TEST(OffscreenGlWindowTest, OnAnXDisplayAutomaticTakesGlxAndDrawsTheSamePicture) {
  if (!HaveXDisplay()) GTEST_SKIP() << "no X display";
  // Removing the variable leaves the choice to Automatic, which must pick GLX on a display.
  ScopedEnvironment platform(OffscreenGlPlatformVariable, nullptr);
  std::string error;
  auto window = OffscreenGlWindow::Create(Width, Height, &error);
  ASSERT_TRUE(window) << error;
  EXPECT_EQ(window->Platform(), OffscreenGlPlatform::Glx);
  ExpectKnownPicture(DrawKnownPicture(*window));
}

TEST(OffscreenGlWindowTest, ThePlatformVariableChoosesEglEvenOnAnXDisplay) {
  // The variable overrides Automatic's preference for GLX.
  ScopedEnvironment platform(OffscreenGlPlatformVariable, "egl");
  std::string error;
  auto window = OffscreenGlWindow::Create(Width, Height, &error);
  ASSERT_TRUE(window) << error;
  EXPECT_EQ(window->Platform(), OffscreenGlPlatform::Egl);
}

// One thread cannot hold a GLX and an EGL context at once; each window takes its turn.
TEST(OffscreenGlWindowTest, GlxAndEglWindowsDrawInTurnOnOneThread) {
  if (!HaveXDisplay()) GTEST_SKIP() << "no X display";
  std::string error;
  auto glx = OffscreenGlWindow::Create(Width, Height, OffscreenGlPlatform::Glx, &error);
  ASSERT_TRUE(glx) << error;
  auto egl = OffscreenGlWindow::Create(Width, Height, OffscreenGlPlatform::Egl, &error);
  ASSERT_TRUE(egl) << error;
  ExpectKnownPicture(DrawKnownPicture(*glx));
  ExpectKnownPicture(DrawKnownPicture(*egl));
  // Reading back GLX after drawing with EGL checks that switching between contexts on one thread
  // keeps each window's picture.
  ExpectKnownPicture(glx->ReadPresentedImage());
  // Destroying the GLX window must leave the EGL window's image intact.
  glx.reset();
  ExpectKnownPicture(egl->ReadPresentedImage());
}

// Runs this program's child tests with only the given variables (and the software
// renderer's, when set); returns its exit status and appends its output.
int RunChild(std::vector<std::string> environment, std::string* output) {
  // Only the software renderer's settings pass through, so the child never inherits DISPLAY unless
  // the caller supplies it.
  for (const char* passed : {"LIBGL_ALWAYS_SOFTWARE", "GALLIUM_DRIVER"}) {
    if (const char* value = std::getenv(passed)) environment.push_back(std::string(passed) + "=" + value);
  }
  environment.push_back(std::string(ChildVariable) + "=1");
  std::vector<char*> envp;
  // The pointers refer into `environment`, which stays alive until after the spawn.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = "zarv_gfx_gl_tests";
  std::string filter = "--gtest_filter=HeadlessChild.*";
  char* argv[] = {program.data(), filter.data(), nullptr};

  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Both stdout and stderr go to the pipe, so gtest's summary and any failure text reach `output`.
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  pid_t child = 0;
  // Runs this same test binary by its own path, whatever the binary is called or wherever it was
  // started from.
  const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must close its write end. Otherwise read never sees end-of-file and the loop below
  // blocks after the child exits.
  close(pipeEnds[1]);
  char buffer[4096];
  ssize_t count = 0;
  // Drains the pipe before waiting, so a child writing more than the pipe holds cannot block
  // forever.
  while ((count = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
    output->append(buffer, static_cast<size_t>(count));
  close(pipeEnds[0]);
  // Checked only after reading. If the spawn failed, the write end is already closed and the read
  // loop ended at once.
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  // A child killed by a signal yields -1, the same as a spawn or wait failure.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(OffscreenGlWindowTest, WithoutAnyXDisplayAChildProgramDrawsWithEgl) {
  std::string output;
  // An empty list leaves the child without DISPLAY.
  ASSERT_EQ(RunChild({}, &output), 0) << output;
  // A skipped test also exits 0, so the output must show the one child test passing and nothing
  // skipped.
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
  EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;
}

TEST(OffscreenGlWindowTest, WithAnUnreachableXDisplayAChildProgramFallsBackToEgl) {
  std::string output;
  // Here DISPLAY is set but unreachable, so GLX must fail at connection time and Automatic must
  // fall back to EGL.
  ASSERT_EQ(RunChild({"DISPLAY=:9876"}, &output), 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
  EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;
}

// Runs only in the child, with no reachable X display.
TEST(HeadlessChild, DrawsWithEglAndGlxExplainsWhyItCannot) {
  // The variable is set only by RunChild, so in the main run this test skips.
  if (!std::getenv(ChildVariable)) GTEST_SKIP() << "runs in a child process without an X display";
  std::string error;
  EXPECT_FALSE(OffscreenGlWindow::Create(Width, Height, OffscreenGlPlatform::Glx, &error));
  EXPECT_EQ(error, "GLX: no X display (DISPLAY not set or unreachable)");
  // With GLX impossible, Automatic must still succeed through EGL.
  auto window = OffscreenGlWindow::Create(Width, Height, &error);
  ASSERT_TRUE(window) << error;
  EXPECT_EQ(window->Platform(), OffscreenGlPlatform::Egl);
  ExpectKnownPicture(DrawKnownPicture(*window));
}

}  // namespace

}  // namespace zarv::platform
