// Drawing the Direct3D 9 fixed-function state with OpenGL 2.1 (compatibility profile,
// plus framebuffer objects):
// - a back buffer of the presentation size in a framebuffer object (colour and 24-bit
//   depth with 8-bit stencil); Present scales it into the host surface's framebuffer,
//   so a host window that grows keeps the first back-buffer size, as Direct3D does;
// - world, view and projection loaded as they are (a row-vector matrix read by OpenGL
//   is the same transform), with the projection's 0..1 depth remapped to -1..1;
// - Direct3D's clockwise front faces, culling, fill mode, depth test, depth writes,
//   depth bias, alpha test, alpha blending, colour write mask, stencil and fog;
// - lights 0-7 (directional, point, spot), material, ambient render state;
// - texture stages with their colour and alpha operations and arguments mapped to
//   GL_COMBINE (TFACTOR is the constant colour), texture coordinate index, texture
//   transforms with COUNT2 semantics, address modes (wrap, mirror, clamp, border with
//   its colour, mirror once), point, linear and mipmapped filtering. A stage without a
//   texture reads opaque white.
//
// The backend draws with whatever context its GlSurface makes current; texture and
// buffer contents are uploaded when their revision changes. Each draw sends only the
// groups of OpenGL state that differ from what it sent last (gl_state_cache.h); a scene,
// Present and a lost context start from nothing known, and the cache can be switched
// off (SetStateCacheEnabled, ZARV_GL_NO_STATE_CACHE=1) to tell its faults from others.
//
// Vertices and indices of batches that name a lasting source (meshes without the
// dynamic options) are kept in buffer objects, uploaded once and again only after their
// source's revision moves (a lock that wrote); the CPU copy stays the truth. Other
// batches are drawn from client memory. A lost context or a destroyed resource drops
// the buffer objects; SetBufferObjectsEnabled(false) or ZARV_GL_NO_BUFFER_OBJECTS=1 draws
// everything from client memory, to compare the two paths.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gfx/device/render_backend.h"
#include "platform/gfx/gl/gl_state_cache.h"

namespace zarv::platform {

struct FvfLayout;
class IDirect3DTexture9;

class GlRenderBackend;

// What the backend needs from its host: a context and a framebuffer to present into.
class GlSurface {
 public:
  virtual ~GlSurface() = default;
  // Makes the host's context current; false when it cannot be used (the device then
  // counts as lost).
  virtual bool MakeGlCurrent() = 0;
  // The framebuffer object Present draws into (0 for the default framebuffer).
  virtual uint32_t PresentFramebuffer() const = 0;
  virtual void GetPresentSize(UINT* width, UINT* height) const = 0;
  // After Present has drawn: show the picture (swap, request a repaint, ...).
  virtual void PresentDone() {}
  // The backend tells its surface that it is going away.
  virtual void BackendDestroyed(GlRenderBackend* backend) = 0;
};

class GlRenderBackend : public RenderBackend {
 public:
  GlRenderBackend(GlSurface* surface, UINT backBufferWidth, UINT backBufferHeight, bool depthStencil);
  ~GlRenderBackend() override;

  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(const DeviceState& state, DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
                float z, DWORD stencil) override;
  HRESULT DrawTriangles(const DeviceState& state, const TriangleBatch& batch) override;
  HRESULT Present() override;
  bool IsLost() const override;
  void ResourceDestroyed(uint64_t resourceId) override;

  // The surface's context is about to go away: frees every OpenGL object (the context
  // must be current) and leaves the backend lost.
  void ReleaseGlObjects();
  // The back buffer, rows top first, as 32-bit ARGB.
  bool ReadBackBuffer(std::vector<uint32_t>* argb);
  UINT BackBufferWidth() const { return Width; }
  UINT BackBufferHeight() const { return Height; }

  // Forgets what was sent to OpenGL, so that the next draw sends the whole state. Hosts
  // call it after drawing with the context themselves; scenes and Present do it anyway.
  void InvalidateStateCache();
  // Off: every draw sends the whole state (also with ZARV_GL_NO_STATE_CACHE=1).
  void SetStateCacheEnabled(bool enabled);
  bool IsStateCacheEnabled() const { return StateCacheEnabled; }
  void SetBufferObjectsEnabled(bool enabled) { BufferObjectsEnabled = enabled; }
  bool AreBufferObjectsEnabled() const { return BufferObjectsEnabled; }
  // How many sources are held in buffer objects and how often one was uploaded.
  size_t StoredBufferCount() const { return Buffers.size(); }
  uint64_t BufferUploadCount() const { return BufferUploads; }

 private:
  struct GlTexture {
    uint32_t Name = 0;
    uint64_t Revision = 0;
    DWORD SamplerKey[6] = {0, 0, 0, 0, 0, 0};
    bool SamplerValid = false;
    UINT Levels = 1;
  };

  struct GlBuffer {
    uint32_t Name = 0;
    uint64_t Revision = 0;
  };
  // Where a batch's vertices or indices are read from: a buffer object and an offset in
  // it, or client memory (Buffer 0, Address the pointer).
  struct GlArraySource {
    uint32_t Buffer = 0;
    const uint8_t* Address = nullptr;
    const void* At(size_t offset) const;
  };

  bool Prepare();
  GlArraySource ArraySource(int slot, const TriangleSource& source, const void* data, size_t bytesFromData);
  void BindBuffer(int slot, uint32_t name);
  void ForgetBuffers();
  bool EnsureBackBuffer();
  void BindBackBuffer();
  void SelectTextureUnit(UINT unit);
  void SelectClientTextureUnit(UINT unit);
  void ApplyViewport(const DeviceState& state);
  void ApplyProjection(const DeviceState& state, bool screenSpace);
  static GlLightValues LightValuesFor(const DeviceState& state, UINT index);
  static void SendLight(UINT index, const GlLightValues& values);
  void ApplyLightsAndModelView(const DeviceState& state, bool screenSpace, bool lighting);
  void ApplyLightModel(const DeviceState& state, bool lighting);
  void ApplyMaterial(const DeviceState& state, const FvfLayout& layout);
  void ApplyFaceState(const DeviceState& state);
  void ApplyDepthState(const DeviceState& state);
  void ApplyAlphaTest(const DeviceState& state);
  void ApplyBlend(const DeviceState& state);
  void ApplyColorMask(const DeviceState& state);
  void ApplyStencil(const DeviceState& state);
  void ApplyFog(const DeviceState& state);
  void ApplyRasterState(const DeviceState& state);
  UINT ApplyTextureStages(const DeviceState& state, bool screenSpace);
  void BindStageTexture(const DeviceState& state, UINT stage);
  static void UploadTexture(IDirect3DTexture9* source, GlTexture& texture);
  void ApplySampler(const DeviceState& state, UINT stage, GlTexture& texture);
  void ApplyStageEnvironment(const DeviceState& state, UINT stage);
  void ApplyTextureMatrix(const DeviceState& state, UINT stage, bool screenSpace);
  static void SetClientArray(CachedGlGroup<GlUintValue>& cached, uint32_t array, bool enabled);
  void SetVertexArrays(const DeviceState& state, const GlArraySource& vertices, UINT stride,
                       const FvfLayout& layout, UINT activeStages);
  void DeletePending();

  GlSurface* Surface;
  UINT Width;
  UINT Height;
  bool HasDepthStencil;
  bool Lost = false;
  bool Detached = false;
  uint32_t Framebuffer = 0;
  uint32_t ColorBuffer = 0;
  uint32_t DepthBuffer = 0;
  uint32_t WhiteTexture = 0;
  std::unordered_map<uint64_t, GlTexture> Textures;
  std::vector<uint32_t> PendingDeletes;
  std::unordered_map<uint64_t, GlBuffer> Buffers;  // by resource id
  std::vector<uint32_t> PendingBufferDeletes;
  static constexpr uint32_t UnknownBinding = 0xFFFFFFFFu;
  static constexpr int ArrayBufferSlot = 0;
  static constexpr int ElementBufferSlot = 1;
  uint32_t BoundBuffers[2] = {UnknownBinding, UnknownBinding};  // by slot
  uint64_t BufferUploads = 0;
  bool StateCacheEnabled = true;
  bool BufferObjectsEnabled = true;
  GlStateCache Cache;
};

}  // namespace zarv::platform
