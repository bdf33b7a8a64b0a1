// A window that is only an image: an OpenGL context of its own (GLX with a pixel
// buffer on the X display named by DISPLAY, so it works under Xvfb with Mesa's
// software renderer) and a framebuffer object of the client size that Present draws
// into. Tests and previews create a device on it and read the presented picture.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx/gl/gl_render_backend.h"
#include "platform/gfx/image_codec.h"

namespace zarv::platform {

class OffscreenGlWindow : public D3DWindow, public GlSurface {
 public:
  // None when no display or no suitable OpenGL configuration exists; error says why.
  static std::unique_ptr<OffscreenGlWindow> Create(UINT width, UINT height, std::string* error);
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

 private:
  struct GlxState;
  OffscreenGlWindow(UINT width, UINT height);
  bool CreatePresentTarget();

  std::unique_ptr<GlxState> Glx;
  UINT Width;
  UINT Height;
  uint32_t Framebuffer = 0;
  uint32_t ColorBuffer = 0;
  bool ContextLost = false;
  GlRenderBackend* Backend = nullptr;
};

}  // namespace zarv::platform
