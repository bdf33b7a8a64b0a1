// A window that is only an image: an OpenGL context of its own and a framebuffer object
// of the client size that Present draws into. Tests and previews create a device on it
// and read the presented picture. The context comes from GLX on the X display named by
// DISPLAY (Xvfb with Mesa's software renderer in the test runs) or from EGL, which needs
// no X display at all (Mesa's surfaceless platform), so command-line previews draw on
// machines without an X server.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/gl/gl_render_backend.h"
#include "platform/gfx/image/image_codec.h"

namespace zarv::platform {

class OffscreenGlContext;

// Which window-system interface makes the context. Automatic takes GLX when DISPLAY
// names a display and EGL otherwise, and tries the other one when the first fails.
enum class OffscreenGlPlatform { Automatic, Egl, Glx };

// The environment variable that chooses the platform for Create without one:
// "egl", "glx" or "auto" (unset or empty: automatic).
inline constexpr const char* OffscreenGlPlatformVariable = "ZARV_GL_PLATFORM";

// "egl", "glx" or "auto"; false for any other text.
bool ParseOffscreenGlPlatform(std::string_view text, OffscreenGlPlatform* platform);
const char* OffscreenGlPlatformName(OffscreenGlPlatform platform);
// The interfaces Create tries, in order, for a request.
std::vector<OffscreenGlPlatform> OffscreenGlPlatformsToTry(OffscreenGlPlatform requested, bool haveXDisplay);

class OffscreenGlWindow : public D3DWindow, public GlSurface {
 public:
  // The platform from ZARV_GL_PLATFORM, automatic when it is unset.
  static std::unique_ptr<OffscreenGlWindow> Create(UINT width, UINT height, std::string* error);
  // None when no interface gives a suitable OpenGL context; error says why.
  static std::unique_ptr<OffscreenGlWindow> Create(UINT width, UINT height, OffscreenGlPlatform platform,
                                                   std::string* error);
  ~OffscreenGlWindow() override;

  // D3DWindow
  std::unique_ptr<RenderBackend> CreateRenderBackend(const D3DPRESENT_PARAMETERS& params) override;
  void GetClientSize(UINT* width, UINT* height) const override;

  // GlSurface
  bool MakeGlCurrent() override;
  uint32_t PresentFramebuffer() const override { return Framebuffer; }
  void GetPresentSize(UINT* width, UINT* height) const override { GetClientSize(width, height); }
  void BackendDestroyed(GlRenderBackend* backend) override;

  // The last presented picture, rows top first.
  ImagePixels ReadPresentedImage();
  // While set, the context counts as unusable and Present reports a lost device.
  void SetContextLost(bool lost) { ContextLost = lost; }
  // The backend of the device created on this window, if any.
  GlRenderBackend* DrawingBackend() const { return Backend; }
  // "renderer | version" of the context, for messages.
  std::string RendererName();
  // The interface that made the context: Egl or Glx.
  OffscreenGlPlatform Platform() const { return ContextPlatform; }

 private:
  OffscreenGlWindow(UINT width, UINT height, OffscreenGlPlatform platform,
                    std::unique_ptr<OffscreenGlContext> context);
  bool CreatePresentTarget();

  std::unique_ptr<OffscreenGlContext> Context;
  OffscreenGlPlatform ContextPlatform;
  UINT Width;
  UINT Height;
  uint32_t Framebuffer = 0;
  uint32_t ColorBuffer = 0;
  bool ContextLost = false;
  GlRenderBackend* Backend = nullptr;
};

}  // namespace zarv::platform
