#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <map>
#include <mutex>
#include <string_view>

#include "platform/gfx/gl/gl_offscreen_context.h"

namespace zarv::platform {

namespace {

bool HasExtension(const char* extensions, std::string_view name) {
  if (!extensions) return false;
  std::string_view rest(extensions);
  while (!rest.empty()) {
    const size_t end = rest.find(' ');
    if (rest.substr(0, end) == name) return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

// The same arguments give the same display everywhere in the process, and eglTerminate
// ends every use of it at once, so only the last context on a display terminates it.
std::mutex DisplayUsersMutex;
std::map<EGLDisplay, int> DisplayUsers;

bool AcquireDisplay(EGLDisplay display) {
  const std::lock_guard<std::mutex> lock(DisplayUsersMutex);
  int& users = DisplayUsers[display];
  if (users == 0 && !eglInitialize(display, nullptr, nullptr)) {
    DisplayUsers.erase(display);
    return false;
  }
  ++users;
  return true;
}

void ReleaseDisplay(EGLDisplay display) {
  const std::lock_guard<std::mutex> lock(DisplayUsersMutex);
  auto found = DisplayUsers.find(display);
  if (found == DisplayUsers.end() || --found->second > 0) return;
  DisplayUsers.erase(found);
  eglTerminate(display);
}

// Mesa's surfaceless platform needs neither an X server nor a GPU: without a render
// node it draws with the software rasteriser.
EGLDisplay SurfacelessDisplay() {
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!HasExtension(clientExtensions, "EGL_EXT_platform_base") ||
      !HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    return EGL_NO_DISPLAY;
  }
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) return EGL_NO_DISPLAY;
  return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

// An initialised display: the surfaceless one, else whatever the implementation's
// default platform is.
EGLDisplay AcquireOffscreenDisplay() {
  EGLDisplay display = SurfacelessDisplay();
  if (display != EGL_NO_DISPLAY && AcquireDisplay(display)) return display;
  display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (display != EGL_NO_DISPLAY && AcquireDisplay(display)) return display;
  return EGL_NO_DISPLAY;
}

class EglOffscreenContext : public OffscreenGlContext {
 public:
  explicit EglOffscreenContext(EGLDisplay display) : Display(display) {}
  ~EglOffscreenContext() override {
    if (Context != EGL_NO_CONTEXT) eglDestroyContext(Display, Context);
    if (Surface != EGL_NO_SURFACE) eglDestroySurface(Display, Surface);
    ReleaseDisplay(Display);
  }

  bool CreateContext(std::string* error) {
    if (!eglBindAPI(EGL_OPENGL_API)) {
      *error = "EGL offers no desktop OpenGL";
      return false;
    }
    const bool surfacelessContext =
        HasExtension(eglQueryString(Display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    EGLConfig config = nullptr;
    const bool pbufferConfig = ChooseConfig(EGL_PBUFFER_BIT, &config);
    if (!pbufferConfig && !(surfacelessContext && ChooseConfig(0, &config))) {
      *error = "no EGL configuration for desktop OpenGL";
      return false;
    }
    // The fixed-function drawing needs the compatibility profile; an EGL without
    // profiles (no EGL_KHR_create_context) gives it anyway.
    const EGLint compatibility[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                    EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    Context = eglCreateContext(Display, config, EGL_NO_CONTEXT, compatibility);
    if (Context == EGL_NO_CONTEXT) Context = eglCreateContext(Display, config, EGL_NO_CONTEXT, nullptr);
    if (Context == EGL_NO_CONTEXT) {
      *error = "no EGL OpenGL context";
      return false;
    }
    // Drawing goes to a framebuffer object; a 1 x 1 pixel buffer is only needed where a
    // context cannot be current without a surface.
    if (!surfacelessContext) {
      const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
      Surface = eglCreatePbufferSurface(Display, config, size);
      if (Surface == EGL_NO_SURFACE) {
        *error = "no EGL pixel buffer";
        return false;
      }
    }
    return true;
  }

  bool MakeCurrent() override {
    if (eglGetCurrentContext() == Context && eglGetCurrentSurface(EGL_DRAW) == Surface) return true;
    ReleaseCurrentGlxContext();
    // The client API is per thread: a context may be made current on another thread.
    return eglBindAPI(EGL_OPENGL_API) && eglMakeCurrent(Display, Surface, Surface, Context);
  }

  void ReleaseCurrent() override { eglMakeCurrent(Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }

 private:
  bool ChooseConfig(EGLint surfaceType, EGLConfig* config) {
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 surfaceType,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_NONE};
    EGLint count = 0;
    return eglChooseConfig(Display, attributes, config, 1, &count) && count > 0;
  }

  EGLDisplay Display;
  EGLContext Context = EGL_NO_CONTEXT;
  EGLSurface Surface = EGL_NO_SURFACE;
};

}  // namespace

void ReleaseCurrentEglContext() {
  if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
    eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
}

std::unique_ptr<OffscreenGlContext> CreateEglOffscreenContext(std::string* error) {
  const EGLDisplay display = AcquireOffscreenDisplay();
  if (display == EGL_NO_DISPLAY) {
    *error = "no EGL display";
    return nullptr;
  }
  auto context = std::make_unique<EglOffscreenContext>(display);
  if (!context->CreateContext(error)) return nullptr;
  return context;
}

}  // namespace zarv::platform
