// GlRenderBackend: its life with a context, the frame (back buffer, clear, present, read back)
// and the drawing of triangles. State and buffers are in the files beside.
#include "platform/gfx/gl/gl_render_backend.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/device/d3d9_resources.h"
#include "platform/gfx/device/d3d9_vertex_format.h"
#include "platform/gfx/gl/gl_state_translation.h"

namespace zarv::platform {

namespace {

// ZARV_GL_NO_STATE_CACHE=1 makes every draw send the whole state, to tell a fault of
// the state cache from one of the state translation.
bool StateCacheDisabledByEnvironment() {
  // Read once per process. Later changes to the variable have no effect, unlike
  // ZARV_GL_NO_BUFFER_OBJECTS, which is read for each backend.
  static const bool disabled = [] {
    const char* value = std::getenv("ZARV_GL_NO_STATE_CACHE");
    // Any non-empty value other than "0" disables the cache: "1" or "yes" disable it, while "0" or
    // "" keep it.
    return value && value[0] != '\0' && std::strcmp(value, "0") != 0;
  }();
  return disabled;
}

bool BufferObjectsDisabledByEnvironment() {
  const char* value = std::getenv("ZARV_GL_NO_BUFFER_OBJECTS");
  return value && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

}  // namespace

// Both environment switches are read here and stay fixed for the backend's life, apart from
// SetStateCacheEnabled.
GlRenderBackend::GlRenderBackend(GlSurface* surface, UINT backBufferWidth, UINT backBufferHeight,
                                 bool depthStencil)
    : Surface(surface),
      Width(backBufferWidth),
      Height(backBufferHeight),
      HasDepthStencil(depthStencil),
      StateCacheEnabled(!StateCacheDisabledByEnvironment()),
      BufferObjectsEnabled(!BufferObjectsDisabledByEnvironment()) {}

void GlRenderBackend::InvalidateStateCache() {
  Cache.InvalidateAll();
  // An unknown binding makes the next BindBackBuffer bind 0, rather than trusting whatever buffer
  // is bound now.
  BoundBuffers[ArrayBufferSlot] = BoundBuffers[ElementBufferSlot] = UnknownBinding;
}

void GlRenderBackend::SetStateCacheEnabled(bool enabled) {
  StateCacheEnabled = enabled;
  // Invalidating means neither setting reuses values cached under the other.
  InvalidateStateCache();
}

GlRenderBackend::~GlRenderBackend() {
  // Once the window has detached the backend, the surface pointer is not touched, because the
  // window may already be destroyed.
  if (!Detached && Surface) {
    if (Surface->MakeGlCurrent()) ReleaseGlObjects();
    Surface->BackendDestroyed(this);
  }
}

// Expects the context to be current. Names are queued and then deleted at once by DeletePending.
// Setting Detached and Lost makes IsLost true from then on and makes every later Prepare fail.
void GlRenderBackend::ReleaseGlObjects() {
  for (auto& [id, texture] : Textures) PendingDeletes.push_back(texture.Name);
  Textures.clear();
  for (auto& [id, buffer] : Buffers) PendingBufferDeletes.push_back(buffer.Name);
  Buffers.clear();
  if (WhiteTexture) PendingDeletes.push_back(WhiteTexture);
  WhiteTexture = 0;
  DeletePending();
  if (Framebuffer) glDeleteFramebuffers(1, &Framebuffer);
  if (ColorBuffer) glDeleteRenderbuffers(1, &ColorBuffer);
  if (DepthBuffer) glDeleteRenderbuffers(1, &DepthBuffer);
  Framebuffer = ColorBuffer = DepthBuffer = 0;
  InvalidateStateCache();
  Detached = true;
  Lost = true;
}

bool GlRenderBackend::IsLost() const {
  return Lost || Detached;
}

bool GlRenderBackend::Prepare() {
  if (Detached || !Surface) return false;
  // Lost is worked out again on each call, so it clears again once the context can be made
  // current.
  Lost = !Surface->MakeGlCurrent();
  if (Lost) {
    // The context may come back as a new one with none of the state sent.
    InvalidateStateCache();
    ForgetBuffers();
    return false;
  }
  // Queued deletions run only while the context is current, before any new object is made.
  DeletePending();
  // A back buffer that is not complete counts as a lost device for this call.
  if (!EnsureBackBuffer()) {
    Lost = true;
    return false;
  }
  BindBackBuffer();
  return true;
}

bool GlRenderBackend::EnsureBackBuffer() {
  // Created once and kept. A non-zero Framebuffer skips the whole setup, white texture included.
  if (Framebuffer) return true;
  glGenFramebuffers(1, &Framebuffer);
  glGenRenderbuffers(1, &ColorBuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, ColorBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(Width), static_cast<GLsizei>(Height));
  glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, ColorBuffer);
  // A depth-stencil renderbuffer is attached only when the device asked for automatic depth and
  // stencil.
  if (HasDepthStencil) {
    glGenRenderbuffers(1, &DepthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, DepthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(Width),
                          static_cast<GLsizei>(Height));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, DepthBuffer);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

  // A 1 x 1 texture whose single texel has every byte set to 0xFF, built along with the back
  // buffer.
  const uint32_t white = 0xFFFFFFFFu;
  glGenTextures(1, &WhiteTexture);
  glBindTexture(GL_TEXTURE_2D, WhiteTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
  return complete;
}

void GlRenderBackend::BindBackBuffer() {
  glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
  // Program 0 and vertex array object 0 give the fixed-function pipeline and the default
  // client-array state for the draws that follow.
  glUseProgram(0);
  glBindVertexArray(0);
  // Buffers a host left bound are unbound; ours stay bound from draw to draw in a scene.
  if (BoundBuffers[ArrayBufferSlot] == UnknownBinding) BindBuffer(ArrayBufferSlot, 0);
  if (BoundBuffers[ElementBufferSlot] == UnknownBinding) BindBuffer(ElementBufferSlot, 0);
}

// The host may have drawn with the context since the last scene (Qt paints its widgets
// with it), so a scene starts from nothing known.
HRESULT GlRenderBackend::BeginScene() {
  // Invalidating comes before Prepare, so the bindings Prepare sets are sent in full. BeginScene
  // reports success even on a lost device.
  InvalidateStateCache();
  Prepare();
  return D3D_OK;
}

HRESULT GlRenderBackend::EndScene() {
  return D3D_OK;
}

HRESULT GlRenderBackend::Clear(const DeviceState& state, DWORD rectCount, const D3DRECT* rects, DWORD flags,
                               D3DCOLOR color, float z, DWORD stencil) {
  // On a lost device, Clear does nothing and still reports success.
  if (!Prepare()) return D3D_OK;
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) {
    float rgba[4];
    GlColorFloats(color, rgba);
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if ((flags & D3DCLEAR_ZBUFFER) && HasDepthStencil) {
    glClearDepth(z);
    glDepthMask(GL_TRUE);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if ((flags & D3DCLEAR_STENCIL) && HasDepthStencil) {
    // Only the low 8 bits are used, because the stencil buffer is 8-bit.
    glClearStencil(static_cast<GLint>(stencil & 0xFF));
    glStencilMask(0xFF);
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  const D3DVIEWPORT9& vp = state.Viewport;
  // The scissor limits each clear to its rectangle cut to the viewport. It is turned off again
  // afterwards.
  glEnable(GL_SCISSOR_TEST);
  auto clearArea = [&](LONG x1, LONG y1, LONG x2, LONG y2) {
    x1 = std::max<LONG>(x1, static_cast<LONG>(vp.X));
    y1 = std::max<LONG>(y1, static_cast<LONG>(vp.Y));
    x2 = std::min<LONG>(x2, static_cast<LONG>(vp.X + vp.Width));
    y2 = std::min<LONG>(y2, static_cast<LONG>(vp.Y + vp.Height));
    if (x2 <= x1 || y2 <= y1) return;
    // D3D rectangles count y downward and GL counts upward. With Height 480 and a rectangle from y
    // 10 to 110, the scissor starts at y 370 and is 100 high.
    glScissor(x1, static_cast<GLint>(Height) - y2, x2 - x1, y2 - y1);
    glClear(mask);
  };
  // With no rectangles, the whole back buffer is cleared, still cut to the viewport.
  if (rectCount == 0) {
    clearArea(0, 0, static_cast<LONG>(Width), static_cast<LONG>(Height));
  } else {
    for (DWORD i = 0; i < rectCount; ++i) clearArea(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
  }
  glDisable(GL_SCISSOR_TEST);
  // Clearing opened the write masks.
  Cache.ColorMask.Invalidate();
  Cache.Depth.Invalidate();
  Cache.Stencil.Invalidate();
  return D3D_OK;
}

HRESULT GlRenderBackend::DrawTriangles(const DeviceState& state, const TriangleBatch& batch) {
  if (!Prepare()) return D3D_OK;
  FvfLayout layout;
  // Formats that DescribeFvf refuses, or that have no position, are rejected before any state is
  // sent.
  if (!DescribeFvf(batch.Fvf, &layout) || layout.Position < 0) return D3DERR_INVALIDCALL;
  if (!StateCacheEnabled) InvalidateStateCache();
  const bool screenSpace = layout.Transformed;
  // Pretransformed vertices are never lit, whatever D3DRS_LIGHTING says.
  const bool lighting = state.Render(D3DRS_LIGHTING) != FALSE && !screenSpace;
  ApplyViewport(state);
  ApplyProjection(state, screenSpace);
  ApplyLightModel(state, lighting);
  ApplyLightsAndModelView(state, screenSpace, lighting);
  if (lighting) ApplyMaterial(state, layout);
  ApplyRasterState(state);
  const UINT activeStages = ApplyTextureStages(state, screenSpace);
  // Covers every vertex that the indices can reach. For example, MinIndex 10, VertexRange 20 and
  // stride 32 give 960 bytes.
  const size_t vertexBytes = static_cast<size_t>(batch.MinIndex + batch.VertexRange) * batch.VertexStride;
  const GlArraySource vertices = ArraySource(ArrayBufferSlot, batch.VertexStore, batch.Vertices, vertexBytes);
  SetVertexArrays(state, vertices, batch.VertexStride, layout, activeStages);
  const GlArraySource indices = ArraySource(ElementBufferSlot, batch.IndexStore, batch.Indices,
                                            static_cast<size_t>(batch.IndexCount) * sizeof(uint16_t));
  // The end index is inclusive, so MinIndex 10 with VertexRange 20 gives a range of 10 to 29.
  // Indices are 16-bit.
  glDrawRangeElements(GL_TRIANGLES, batch.MinIndex, batch.MinIndex + batch.VertexRange - 1,
                      static_cast<GLsizei>(batch.IndexCount), GL_UNSIGNED_SHORT, indices.At(0));
  // With colour tracking on, the material's diffuse now holds the last vertex colour.
  if (Cache.Material.IsValid() && Cache.Material.LastSent().ColorMaterial) Cache.Material.Invalidate();
  return D3D_OK;
}

HRESULT GlRenderBackend::Present() {
  // Only Present reports the lost device; Clear and DrawTriangles stay silent.
  if (!Prepare()) return D3DERR_DEVICELOST;
  UINT targetWidth = 0;
  UINT targetHeight = 0;
  Surface->GetPresentSize(&targetWidth, &targetHeight);
  if (targetWidth > 0 && targetHeight > 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, Framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, Surface->PresentFramebuffer());
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, static_cast<GLint>(Width), static_cast<GLint>(Height), 0, 0,
                      static_cast<GLint>(targetWidth), static_cast<GLint>(targetHeight), GL_COLOR_BUFFER_BIT,
                      (targetWidth == Width && targetHeight == Height) ? GL_NEAREST : GL_LINEAR);
    // Leaves the surface's framebuffer bound for whoever draws with the context next.
    glBindFramebuffer(GL_FRAMEBUFFER, Surface->PresentFramebuffer());
  }
  // Hosts that paint with the context after the frame expect the first texture unit and
  // client memory for their arrays.
  glActiveTexture(GL_TEXTURE0);
  glClientActiveTexture(GL_TEXTURE0);
  BindBuffer(ArrayBufferSlot, 0);
  BindBuffer(ElementBufferSlot, 0);
  // The host may change any state before the next scene, so nothing cached is trusted afterwards.
  InvalidateStateCache();
  Surface->PresentDone();
  return D3D_OK;
}

bool GlRenderBackend::ReadBackBuffer(std::vector<uint32_t>* argb) {
  // Prepare binds the back buffer, so the pixels are read from it rather than from the presented
  // surface.
  if (!Prepare()) return false;
  argb->assign(static_cast<size_t>(Width) * Height, 0);
  std::vector<uint32_t> bottomUp(argb->size());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, static_cast<GLsizei>(Width), static_cast<GLsizei>(Height), GL_BGRA, GL_UNSIGNED_BYTE,
               bottomUp.data());
  // Rows are flipped from GL's bottom-first order to top-first, in the same way as
  // ReadPresentedImage.
  for (UINT y = 0; y < Height; ++y) {
    std::memcpy(argb->data() + static_cast<size_t>(y) * Width,
                bottomUp.data() + static_cast<size_t>(Height - 1 - y) * Width,
                static_cast<size_t>(Width) * 4);
  }
  return true;
}

}  // namespace zarv::platform
