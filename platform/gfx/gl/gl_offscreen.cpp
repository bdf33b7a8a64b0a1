#include "platform/gfx/gl/gl_offscreen.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include <cstring>
#include <vector>

namespace zarv::platform {

// X11 defines these as macros; nothing below needs them.
#undef None
#undef Bool

struct OffscreenGlWindow::GlxState {
  Display* XDisplay = nullptr;
  GLXContext Context = nullptr;
  GLXPbuffer Pbuffer = 0;
};

OffscreenGlWindow::OffscreenGlWindow(UINT width, UINT height)
    : Glx(std::make_unique<GlxState>()), Width(width), Height(height) {}

std::unique_ptr<OffscreenGlWindow> OffscreenGlWindow::Create(UINT width, UINT height, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return std::unique_ptr<OffscreenGlWindow>();
  };
  if (width == 0 || height == 0 || width > D3DMaxTextureSize || height > D3DMaxTextureSize) {
    return fail("invalid size");
  }
  std::unique_ptr<OffscreenGlWindow> window(new OffscreenGlWindow(width, height));
  GlxState& glx = *window->Glx;
  glx.XDisplay = XOpenDisplay(nullptr);
  if (!glx.XDisplay) return fail("no X display (DISPLAY not set or unreachable)");
  const int attributes[] = {GLX_DRAWABLE_TYPE,
                            GLX_PBUFFER_BIT,
                            GLX_RENDER_TYPE,
                            GLX_RGBA_BIT,
                            GLX_RED_SIZE,
                            8,
                            GLX_GREEN_SIZE,
                            8,
                            GLX_BLUE_SIZE,
                            8,
                            0};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(glx.XDisplay, DefaultScreen(glx.XDisplay), attributes, &count);
  if (!configs || count == 0) {
    if (configs) XFree(configs);
    return fail("no OpenGL pixel buffer configuration");
  }
  const int pbufferAttributes[] = {GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, 0};
  glx.Pbuffer = glXCreatePbuffer(glx.XDisplay, configs[0], pbufferAttributes);
  glx.Context = glXCreateNewContext(glx.XDisplay, configs[0], GLX_RGBA_TYPE, nullptr, 1);
  XFree(configs);
  if (!glx.Pbuffer || !glx.Context) return fail("no OpenGL context");
  if (!window->MakeGlCurrent() || !window->CreatePresentTarget()) return fail("OpenGL context unusable");
  return window;
}

OffscreenGlWindow::~OffscreenGlWindow() {
  if (Glx->Context && glXMakeContextCurrent(Glx->XDisplay, Glx->Pbuffer, Glx->Pbuffer, Glx->Context)) {
    if (Backend) Backend->ReleaseGlObjects();
    if (Framebuffer) glDeleteFramebuffers(1, &Framebuffer);
    if (ColorBuffer) glDeleteRenderbuffers(1, &ColorBuffer);
    glXMakeContextCurrent(Glx->XDisplay, 0, 0, nullptr);
  }
  if (Glx->Context) glXDestroyContext(Glx->XDisplay, Glx->Context);
  if (Glx->Pbuffer) glXDestroyPbuffer(Glx->XDisplay, Glx->Pbuffer);
  if (Glx->XDisplay) XCloseDisplay(Glx->XDisplay);
}

bool OffscreenGlWindow::CreatePresentTarget() {
  glGenFramebuffers(1, &Framebuffer);
  glGenRenderbuffers(1, &ColorBuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, ColorBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(Width), static_cast<GLsizei>(Height));
  glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, ColorBuffer);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  return complete;
}

std::unique_ptr<RenderBackend> OffscreenGlWindow::CreateRenderBackend(const D3DPRESENT_PARAMETERS& params) {
  if (Backend) return nullptr;  // one device per window
  auto backend = std::make_unique<GlRenderBackend>(this, params.BackBufferWidth, params.BackBufferHeight,
                                                   params.EnableAutoDepthStencil != FALSE);
  Backend = backend.get();
  return backend;
}

void OffscreenGlWindow::GetClientSize(UINT* width, UINT* height) const {
  *width = Width;
  *height = Height;
}

bool OffscreenGlWindow::MakeGlCurrent() {
  if (ContextLost || !Glx->Context) return false;
  return glXMakeContextCurrent(Glx->XDisplay, Glx->Pbuffer, Glx->Pbuffer, Glx->Context) != 0;
}

void OffscreenGlWindow::BackendDestroyed(GlRenderBackend* backend) {
  if (Backend == backend) Backend = nullptr;
}

ImagePixels OffscreenGlWindow::ReadPresentedImage() {
  ImagePixels image;
  if (!MakeGlCurrent()) return image;
  image.Width = Width;
  image.Height = Height;
  std::vector<uint32_t> bottomUp(static_cast<size_t>(Width) * Height);
  glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, static_cast<GLsizei>(Width), static_cast<GLsizei>(Height), GL_BGRA, GL_UNSIGNED_BYTE,
               bottomUp.data());
  image.Argb.resize(bottomUp.size());
  for (UINT y = 0; y < Height; ++y) {
    std::memcpy(image.Argb.data() + static_cast<size_t>(y) * Width,
                bottomUp.data() + static_cast<size_t>(Height - 1 - y) * Width,
                static_cast<size_t>(Width) * 4);
  }
  return image;
}

std::string OffscreenGlWindow::RendererName() {
  if (!MakeGlCurrent()) return {};
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return std::string(renderer ? renderer : "?") + " | " + (version ? version : "?");
}

}  // namespace zarv::platform
