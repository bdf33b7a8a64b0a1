/*
 * Makes a window that exists only as an image, for drawing without a screen. Create picks the
 * window-system interface, either from its argument or from ZARV_GL_PLATFORM, and then tries each
 * candidate in turn. For each one it builds an OpenGL context, makes that context current and
 * builds an RGBA8 framebuffer object of the client size, keeping the first candidate that
 * succeeds. A device created on the window gets a GlRenderBackend, which blits each presented
 * frame into that framebuffer. ReadPresentedImage then reads the frame back with its rows top
 * first. The window keeps a raw pointer to its one backend and frees the backend's GL objects
 * before its own.
 */
#include "platform/gfx/gl/gl_offscreen.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <cstring>

#include "platform/gfx/gl/gl_offscreen_context.h"

namespace zarv::platform {

namespace {

// Counts DISPLAY only when it is set and not empty.
bool HaveXDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

std::unique_ptr<OffscreenGlContext> CreateContext(OffscreenGlPlatform platform, std::string* error) {
  return platform == OffscreenGlPlatform::Egl ? CreateEglOffscreenContext(error)
                                              : CreateGlxOffscreenContext(error);
}

}  // namespace

// Matches the exact lower-case names that OffscreenGlPlatformName returns, so "auto" parses as
// Automatic, while "EGL" or " egl" is refused and *platform is left unchanged.
bool ParseOffscreenGlPlatform(std::string_view text, OffscreenGlPlatform* platform) {
  for (OffscreenGlPlatform candidate :
       {OffscreenGlPlatform::Automatic, OffscreenGlPlatform::Egl, OffscreenGlPlatform::Glx}) {
    if (text == OffscreenGlPlatformName(candidate)) {
      *platform = candidate;
      return true;
    }
  }
  return false;
}

const char* OffscreenGlPlatformName(OffscreenGlPlatform platform) {
  switch (platform) {
    case OffscreenGlPlatform::Egl:
      return "egl";
    case OffscreenGlPlatform::Glx:
      return "glx";
    // Automatic and any value outside the enum both fall through to "auto".
    case OffscreenGlPlatform::Automatic:
      break;
  }
  return "auto";
}

// An explicit request yields only itself with no fallback. Automatic tries GLX first when an X
// display is named and EGL first otherwise.
std::vector<OffscreenGlPlatform> OffscreenGlPlatformsToTry(OffscreenGlPlatform requested, bool haveXDisplay) {
  if (requested != OffscreenGlPlatform::Automatic) return {requested};
  if (haveXDisplay) return {OffscreenGlPlatform::Glx, OffscreenGlPlatform::Egl};
  return {OffscreenGlPlatform::Egl, OffscreenGlPlatform::Glx};
}

OffscreenGlWindow::OffscreenGlWindow(UINT width, UINT height, OffscreenGlPlatform platform,
                                     std::unique_ptr<OffscreenGlContext> context)
    : Context(std::move(context)), ContextPlatform(platform), Width(width), Height(height) {}

std::unique_ptr<OffscreenGlWindow> OffscreenGlWindow::Create(UINT width, UINT height, std::string* error) {
  const char* chosen = std::getenv(OffscreenGlPlatformVariable);
  OffscreenGlPlatform platform = OffscreenGlPlatform::Automatic;
  // An unset or empty variable keeps Automatic. Any other text that does not parse fails creation
  // instead of falling back.
  if (chosen && *chosen && !ParseOffscreenGlPlatform(chosen, &platform)) {
    if (error) {
      *error = std::string(OffscreenGlPlatformVariable) + " is \"" + chosen + "\": use egl, glx or auto";
    }
    return nullptr;
  }
  return Create(width, height, platform, error);
}

std::unique_ptr<OffscreenGlWindow> OffscreenGlWindow::Create(UINT width, UINT height,
                                                             OffscreenGlPlatform platform,
                                                             std::string* error) {
  // Rejects a zero size, and any size larger than the biggest texture the device allows, before
  // any context is made.
  if (width == 0 || height == 0 || width > D3DMaxTextureSize || height > D3DMaxTextureSize) {
    if (error) *error = "invalid size";
    return nullptr;
  }
  std::string reasons;
  // Collects one reason per failed candidate, for example "GLX: no X display (DISPLAY not set or
  // unreachable); EGL: no EGL display".
  for (OffscreenGlPlatform candidate : OffscreenGlPlatformsToTry(platform, HaveXDisplay())) {
    std::string why;
    std::unique_ptr<OffscreenGlContext> context = CreateContext(candidate, &why);
    // The context must be current here, because CreatePresentTarget issues its GL calls on the
    // current context.
    if (context && context->MakeCurrent()) {
      std::unique_ptr<OffscreenGlWindow> window(
          new OffscreenGlWindow(width, height, candidate, std::move(context)));
      // On an incomplete framebuffer, the window goes out of scope and its destructor deletes what
      // was made. The loop then moves on to the next candidate.
      if (window->CreatePresentTarget()) return window;
      why = "OpenGL context unusable";
    } else if (context) {
      why = "OpenGL context cannot be made current";
    }
    if (!reasons.empty()) reasons += "; ";
    reasons += std::string(candidate == OffscreenGlPlatform::Egl ? "EGL: " : "GLX: ") + why;
  }
  if (error) *error = reasons;
  return nullptr;
}

OffscreenGlWindow::~OffscreenGlWindow() {
  // The backend's objects are released through this same context first. That detaches the backend,
  // so its own destructor later never calls back into this destroyed window. If the context cannot
  // be made current, nothing is deleted.
  if (Context->MakeCurrent()) {
    if (Backend) Backend->ReleaseGlObjects();
    if (Framebuffer) glDeleteFramebuffers(1, &Framebuffer);
    if (ColorBuffer) glDeleteRenderbuffers(1, &ColorBuffer);
    Context->ReleaseCurrent();
  }
}

bool OffscreenGlWindow::CreatePresentTarget() {
  glGenFramebuffers(1, &Framebuffer);
  glGenRenderbuffers(1, &ColorBuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, ColorBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(Width), static_cast<GLsizei>(Height));
  glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, ColorBuffer);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // Clears the target to opaque black, so an image read before the first Present is black rather
  // than undefined.
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  return complete;
}

std::unique_ptr<RenderBackend> OffscreenGlWindow::CreateRenderBackend(const D3DPRESENT_PARAMETERS& params) {
  if (Backend) return nullptr;  // one device per window
  auto backend = std::make_unique<GlRenderBackend>(this, params.BackBufferWidth, params.BackBufferHeight,
                                                   params.EnableAutoDepthStencil != FALSE);
  // Kept as a non-owning pointer. The backend clears it through BackendDestroyed when it goes
  // away.
  Backend = backend.get();
  return backend;
}

void OffscreenGlWindow::GetClientSize(UINT* width, UINT* height) const {
  *width = Width;
  *height = Height;
}

bool OffscreenGlWindow::MakeGlCurrent() {
  // A simulated loss fails here before the real context is touched, so Prepare in the backend sees
  // a lost device.
  if (ContextLost) return false;
  return Context->MakeCurrent();
}

void OffscreenGlWindow::BackendDestroyed(GlRenderBackend* backend) {
  if (Backend == backend) Backend = nullptr;
}

ImagePixels OffscreenGlWindow::ReadPresentedImage() {
  ImagePixels image;
  // With no usable context, the result is an ImagePixels with nothing filled in.
  if (!MakeGlCurrent()) return image;
  image.Width = Width;
  image.Height = Height;
  std::vector<uint32_t> bottomUp(static_cast<size_t>(Width) * Height);
  glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
  // Each row is Width times 4 bytes, so rows read back tightly packed. On a little-endian machine
  // the bytes B, G, R, A read as one 0xAARRGGBB word.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, static_cast<GLsizei>(Width), static_cast<GLsizei>(Height), GL_BGRA, GL_UNSIGNED_BYTE,
               bottomUp.data());
  image.Argb.resize(bottomUp.size());
  // GL rows run bottom first, so output row y takes GL row Height-1-y. With Height 4, output row 0
  // comes from GL row 3.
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
  // A string that GL does not give back shows as "?", so the text always has both parts.
  return std::string(renderer ? renderer : "?") + " | " + (version ? version : "?");
}

}  // namespace zarv::platform
