// The drawing panel of a program: a Qt OpenGL widget that hosts the Direct3D device.
// Its handle goes to InitDirect3D; the device then draws into the widget through the
// OpenGL backend, and the program's frame function runs whenever the program is idle
// (each painted frame asks for the next at once).
#pragma once

#include <QOpenGLWidget>

#include <cstdint>
#include <functional>

#include "platform/gfx/gl/gl_render_backend.h"
#include "tools/common/namespaces.h"

namespace zarv::tools {

class D3DViewWidget : public QOpenGLWidget, public platform::D3DWindow, public platform::GlSurface {
 public:
  explicit D3DViewWidget(QWidget* parent = nullptr);
  ~D3DViewWidget() override;

  // What InitDirect3D takes as the window.
  platform::HWND Handle() { return this; }
  // The program's frame (begin, clear, draw, end, present); none stops the idle loop.
  void SetRenderFrame(std::function<void()> renderFrame);
  // Off: frames are drawn only when RequestFrame asks (or the window system needs one), so
  // a program left alone does not keep a core busy. On (the start): one frame after another.
  void SetContinuousFrames(bool continuous);
  void RequestFrame() { update(); }
  // Frames run so far (for tests and diagnostics).
  uint64_t FramesRendered() const { return FrameCount; }

  // D3DWindow
  std::unique_ptr<platform::RenderBackend> CreateRenderBackend(
      const platform::D3DPRESENT_PARAMETERS& params) override;
  void GetClientSize(platform::UINT* width, platform::UINT* height) const override;

  // GlSurface
  bool MakeGlCurrent() override;
  uint32_t PresentFramebuffer() const override;
  void GetPresentSize(platform::UINT* width, platform::UINT* height) const override;
  void PresentDone() override;
  void BackendDestroyed(platform::GlRenderBackend* backend) override;

 protected:
  void paintGL() override;

 private:
  void ReleaseBackendObjects();

  std::function<void()> RenderFrame;
  platform::GlRenderBackend* Backend = nullptr;
  bool Painting = false;
  bool Continuous = true;
  uint64_t FrameCount = 0;
};

}  // namespace zarv::tools
