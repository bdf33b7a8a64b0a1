// The OpenGL context behind an offscreen window, made by one of the two window-system
// interfaces Mesa offers: GLX (needs an X display) or EGL (needs none). Drawing goes to
// the window's framebuffer object, so the context's own surface is at most a 1 x 1
// pixel buffer or none at all.
#pragma once

#include <memory>
#include <string>

namespace zarv::platform {

class OffscreenGlContext {
 public:
  virtual ~OffscreenGlContext() = default;
  // Makes the context current on the calling thread; false when it cannot be used.
  virtual bool MakeCurrent() = 0;
  // Leaves no context current on the calling thread.
  virtual void ReleaseCurrent() = 0;
};

// None when the interface has no usable context here; error says why.
std::unique_ptr<OffscreenGlContext> CreateGlxOffscreenContext(std::string* error);
std::unique_ptr<OffscreenGlContext> CreateEglOffscreenContext(std::string* error);

// A thread cannot have a GLX and an EGL context current at once (the dispatch library
// refuses the second), so making one current first releases the other interface's.
void ReleaseCurrentGlxContext();
void ReleaseCurrentEglContext();

}  // namespace zarv::platform
