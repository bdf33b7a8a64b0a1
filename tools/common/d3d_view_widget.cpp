/*
 * A Qt OpenGL widget serving as the window the Direct3D layer draws into. CreateRenderBackend
 * makes a GlRenderBackend tied to this widget and keeps a raw pointer to it. The backend calls
 * back through the GlSurface methods to make the context current, find the framebuffer and its
 * size, and ask for a repaint after presenting. paintGL runs the program's frame function while
 * reports are held, and in continuous mode schedules the next paint at once. The Painting flag
 * tells those callbacks that a Qt paint is already under way.
 */
#include "tools/common/d3d_view_widget.h"

#include <QOpenGLContext>
#include <QScreen>
#include <QSurfaceFormat>

#include "platform/gfx/device/d3d9_device.h"
#include "tools/common/frame_reports.h"
#include "tools/common/namespaces.h"

namespace zarv::tools {

using namespace zarv::platform;

namespace {

// The desktop mode the device reports, from the screen the widget starts on.
void TellDesktopMode(const QWidget& widget) {
  // A widget not yet on a screen leaves the desktop mode as it was.
  const QScreen* screen = widget.screen();
  if (!screen) return;
  D3DDISPLAYMODE mode;
  mode.Width = static_cast<UINT>(screen->size().width());
  mode.Height = static_cast<UINT>(screen->size().height());
  mode.RefreshRate = static_cast<UINT>(screen->refreshRate());
  // A 16-bit screen maps to R5G6B5; any other depth maps to X8R8G8B8.
  mode.Format = screen->depth() == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
  SetDesktopDisplayMode(mode);
}

}  // namespace

D3DViewWidget::D3DViewWidget(QWidget* parent) : QOpenGLWidget(parent) {
  // Starts from the default format so its other settings stay, then asks for an OpenGL 2.1
  // compatibility context.
  QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setVersion(2, 1);
  format.setSwapInterval(0);  // immediate presentation
  setFormat(format);
  // The mode is taken once, here; a later move to another screen is not reported by this widget.
  TellDesktopMode(*this);
}

D3DViewWidget::~D3DViewWidget() {
  ReleaseBackendObjects();
}

void D3DViewWidget::ReleaseBackendObjects() {
  // Backend is not owned. With none created, or one already destroyed, there is nothing to
  // release.
  if (!Backend) return;
  // The device may outlive the widget: it keeps working as a lost device.
  if (isValid()) makeCurrent();
  Backend->ReleaseGlObjects();
  if (isValid()) doneCurrent();
  Backend = nullptr;
}

void D3DViewWidget::SetRenderFrame(std::function<void()> renderFrame) {
  RenderFrame = std::move(renderFrame);
  // A new frame function gets a paint scheduled at once. An empty one schedules nothing, and
  // paintGL then draws nothing.
  if (RenderFrame) update();
}

void D3DViewWidget::SetContinuousFrames(bool continuous) {
  Continuous = continuous;
  if (Continuous) update();
}

std::unique_ptr<RenderBackend> D3DViewWidget::CreateRenderBackend(const D3DPRESENT_PARAMETERS& params) {
  // Only one backend at a time. A second request gets null until BackendDestroyed or
  // ReleaseBackendObjects clears the pointer.
  if (Backend) return nullptr;  // one device per panel
  // No context yet (before the first show) is allowed; only an existing but invalid context
  // refuses.
  if (context() && !context()->isValid()) return nullptr;
  auto backend = std::make_unique<GlRenderBackend>(this, params.BackBufferWidth, params.BackBufferHeight,
                                                   params.EnableAutoDepthStencil != FALSE);
  Backend = backend.get();
  return backend;
}

// Logical pixels, at least 1 each, so a collapsed widget never reports a zero size.
void D3DViewWidget::GetClientSize(UINT* width, UINT* height) const {
  *width = static_cast<UINT>(std::max(1, QOpenGLWidget::width()));
  *height = static_cast<UINT>(std::max(1, QOpenGLWidget::height()));
}

bool D3DViewWidget::MakeGlCurrent() {
  if (!isValid() || !context() || !context()->isValid()) return false;
  // Inside paintGL, Qt has already made the context current with the widget's framebuffer bound,
  // so it is not made current again.
  if (!Painting) makeCurrent();
  return true;
}

uint32_t D3DViewWidget::PresentFramebuffer() const {
  // Qt's framebuffer object for the widget, not 0: presenting must target this id.
  return defaultFramebufferObject();
}

void D3DViewWidget::GetPresentSize(UINT* width, UINT* height) const {
  // Device pixels: a 300x200 widget at ratio 1.5 gives 450x300, truncated and at least 1.
  const qreal ratio = devicePixelRatioF();
  *width = static_cast<UINT>(std::max(1, static_cast<int>(QOpenGLWidget::width() * ratio)));
  *height = static_cast<UINT>(std::max(1, static_cast<int>(QOpenGLWidget::height() * ratio)));
}

void D3DViewWidget::PresentDone() {
  // A present outside paintGL asks Qt for a paint so the frame appears; inside paintGL it is shown
  // when the paint returns.
  if (!Painting) update();
}

void D3DViewWidget::BackendDestroyed(GlRenderBackend* backend) {
  // Clears the pointer only when the destroyed backend is the tracked one.
  if (Backend == backend) Backend = nullptr;
}

void D3DViewWidget::paintGL() {
  // Without a frame function no next frame is requested either, which stops the continuous loop.
  if (!RenderFrame) return;
  FrameReportHold reports;
  Painting = true;
  RenderFrame();
  Painting = false;
  ++FrameCount;
  reports.End();             // the boxes of what the frame reported, now that it is drawn
  if (Continuous) update();  // the idle loop: the next frame as soon as this one is shown
}

}  // namespace zarv::tools
