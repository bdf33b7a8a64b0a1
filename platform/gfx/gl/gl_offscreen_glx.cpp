/*
 * Provides the GLX form of an offscreen context. CreateGlxOffscreenContext opens a connection to
 * the X display named by DISPLAY and hands it to a GlxOffscreenContext. That object picks an RGBA8
 * pixel-buffer configuration and makes a 1 x 1 pixel buffer and a context from it. MakeCurrent
 * releases any current EGL context on the thread before binding. The object owns its display
 * connection, so it destroys the context and pixel buffer before closing that connection.
 */
#include <GL/glx.h>

#include "platform/gfx/gl/gl_offscreen_context.h"

namespace zarv::platform {

namespace {

// A context with a 1 x 1 pixel buffer on its own connection to the display named by
// DISPLAY (Xvfb in the test runs).
class GlxOffscreenContext : public OffscreenGlContext {
 public:
  // Takes ownership of the connection and closes it in the destructor.
  explicit GlxOffscreenContext(Display* display) : XDisplay(display) {}
  // Runs after a failed CreateContext as well, freeing whichever of the two handles was made. The
  // handles belong to the connection, so they go before XCloseDisplay.
  ~GlxOffscreenContext() override {
    if (Context) glXDestroyContext(XDisplay, Context);
    if (Pbuffer) glXDestroyPbuffer(XDisplay, Pbuffer);
    XCloseDisplay(XDisplay);
  }

  bool CreateContext(std::string* error) {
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
    // Only the first matching configuration is used, for both the pixel buffer and the context.
    GLXFBConfig* configs = glXChooseFBConfig(XDisplay, DefaultScreen(XDisplay), attributes, &count);
    if (!configs || count == 0) {
      // XFree runs even when a list came back with zero entries.
      if (configs) XFree(configs);
      *error = "no OpenGL pixel buffer configuration";
      return false;
    }
    const int pbufferAttributes[] = {GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, 0};
    Pbuffer = glXCreatePbuffer(XDisplay, configs[0], pbufferAttributes);
    // No shared context, and the last argument asks for direct rendering.
    Context = glXCreateNewContext(XDisplay, configs[0], GLX_RGBA_TYPE, nullptr, 1);
    XFree(configs);
    // The configuration list is freed before this check, so a failure leaks neither the list nor a
    // half-made pair, because the destructor frees the rest.
    if (!Pbuffer || !Context) {
      *error = "no OpenGL context";
      return false;
    }
    return true;
  }

  bool MakeCurrent() override {
    // Returns at once when already current, which avoids releasing EGL and rebinding on every
    // call.
    if (glXGetCurrentContext() == Context && glXGetCurrentDrawable() == Pbuffer) return true;
    ReleaseCurrentEglContext();
    return glXMakeContextCurrent(XDisplay, Pbuffer, Pbuffer, Context) != 0;
  }

  void ReleaseCurrent() override { glXMakeContextCurrent(XDisplay, 0, 0, nullptr); }

 private:
  Display* XDisplay;
  GLXContext Context = nullptr;
  GLXPbuffer Pbuffer = 0;
};

}  // namespace

// Uses the thread's current display, which may belong to any GlxOffscreenContext, not a particular
// one.
void ReleaseCurrentGlxContext() {
  if (glXGetCurrentContext()) glXMakeContextCurrent(glXGetCurrentDisplay(), 0, 0, nullptr);
}

std::unique_ptr<OffscreenGlContext> CreateGlxOffscreenContext(std::string* error) {
  // A null name makes Xlib use the DISPLAY variable.
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    *error = "no X display (DISPLAY not set or unreachable)";
    return nullptr;
  }
  auto context = std::make_unique<GlxOffscreenContext>(display);
  // On failure the unique_ptr destroys the object, which closes the connection opened above.
  if (!context->CreateContext(error)) return nullptr;
  return context;
}

}  // namespace zarv::platform
