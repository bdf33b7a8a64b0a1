// GlRenderBackend: the GL objects behind device resources: buffer objects for lasting vertex
// and index data, textures uploaded when their revision moves, deletion when they go.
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

// Indexed by slot: ArrayBufferSlot (0) is GL_ARRAY_BUFFER and ElementBufferSlot (1) is
// GL_ELEMENT_ARRAY_BUFFER, so BindBuffer and ArraySource rely on this order.
constexpr GLenum BufferTargets[2] = {GL_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER};

}  // namespace

// The names are only queued here; DeletePending frees them once the context is current. One id is
// checked for both a buffer and a texture, and erasing its entry means a later use of the same id
// generates a fresh name.
void GlRenderBackend::ResourceDestroyed(uint64_t resourceId) {
  auto buffer = Buffers.find(resourceId);
  if (buffer != Buffers.end()) {
    PendingBufferDeletes.push_back(buffer->second.Name);
    Buffers.erase(buffer);
  }
  auto found = Textures.find(resourceId);
  if (found == Textures.end()) return;
  PendingDeletes.push_back(found->second.Name);
  Textures.erase(found);
}

// The names belong to a context that is gone: a new context may hand them out again.
void GlRenderBackend::ForgetBuffers() {
  Buffers.clear();
  PendingBufferDeletes.clear();
  // The names are dropped without glDeleteBuffers. Both slots go back to UnknownBinding, so the
  // next BindBuffer always calls glBindBuffer, even when binding 0.
  BoundBuffers[ArrayBufferSlot] = BoundBuffers[ElementBufferSlot] = UnknownBinding;
}

// Frees every queued name with one call per kind. It must run while the context is current.
void GlRenderBackend::DeletePending() {
  if (!PendingBufferDeletes.empty()) {
    glDeleteBuffers(static_cast<GLsizei>(PendingBufferDeletes.size()), PendingBufferDeletes.data());
    PendingBufferDeletes.clear();
    // Deleting a bound buffer unbinds it.
    BoundBuffers[ArrayBufferSlot] = BoundBuffers[ElementBufferSlot] = UnknownBinding;
  }
  if (PendingDeletes.empty()) return;
  glDeleteTextures(static_cast<GLsizei>(PendingDeletes.size()), PendingDeletes.data());
  PendingDeletes.clear();
  // Deleting unbinds, and a new texture may get a deleted one's name.
  Cache.InvalidateTextureBindings();
}

// Writes into whichever texture is bound on the active unit, so the caller binds it first. An
// alignment of 1 means rows carry no padding. X8R8G8B8 gets an RGB8 internal format so its unused
// byte is dropped. Every other format is read as bytes B, G, R, A, the memory order of a
// little-endian 32-bit ARGB value.
void GlRenderBackend::UploadTexture(IDirect3DTexture9* source, GlTexture& texture) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  texture.Levels = source->GetLevelCount();
  for (UINT level = 0; level < texture.Levels; ++level) {
    const auto w = static_cast<GLsizei>(source->LevelWidth(level));
    const auto h = static_cast<GLsizei>(source->LevelHeight(level));
    const void* data = source->LevelBytes(level);
    switch (source->Format()) {
      case D3DFMT_A8:
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_ALPHA8, w, h, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                     data);
        break;
      case D3DFMT_X8R8G8B8:
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGB8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     data);
        break;
      default:
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     data);
        break;
    }
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  // Capping the maximum level at the uploaded count keeps the texture complete under a mipmapped
  // min filter. For example, 3 levels give a maximum level of 2.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(texture.Levels - 1));
  texture.Revision = source->Revision();
  // GlMinFilter depends on Levels, which may have just changed, so ApplySampler must resend the
  // sampler.
  texture.SamplerValid = false;
}

void GlRenderBackend::SetClientArray(CachedGlGroup<GlUintValue>& cached, GLenum array, bool enabled) {
  // OpenGL is called only when the cached group reports a different value.
  if (!cached.Update({enabled})) return;
  if (enabled) {
    glEnableClientState(array);
  } else {
    glDisableClientState(array);
  }
}

const void* GlRenderBackend::GlArraySource::At(size_t offset) const {
  // For a buffer object, Address holds a byte offset rather than a pointer. Integer arithmetic
  // turns, for example, 64 + 12 into 76, and gl*Pointer reads that as an offset into the bound
  // buffer.
  if (Buffer) return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(Address) + offset);
  return Address + offset;
}

void GlRenderBackend::BindBuffer(int slot, uint32_t name) {
  // A slot holding UnknownBinding never matches a real name or 0, so after a reset the next call
  // always binds.
  if (BoundBuffers[slot] == name) return;
  glBindBuffer(BufferTargets[slot], name);
  BoundBuffers[slot] = name;
}

// The buffer object holding source (uploaded when its revision moved) with data's offset
// in it, or client memory when the source is not a lasting one or does not hold data.
GlRenderBackend::GlArraySource GlRenderBackend::ArraySource(int slot, const TriangleSource& source,
                                                            const void* data, size_t bytesFromData) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  // The batch's range must lie inside the source. For example, Size 1000 with data at Bytes+900
  // and bytesFromData 200 reaches 1100 > 1000, so that batch is drawn from client memory.
  const bool lasting = BufferObjectsEnabled && source.Id != 0 && source.Bytes && bytes >= source.Bytes &&
                       static_cast<size_t>(bytes - source.Bytes) + bytesFromData <= source.Size;
  if (!lasting) {
    // Unbinding is needed; otherwise gl*Pointer would read the client pointer as an offset into
    // the buffer bound last.
    BindBuffer(slot, 0);
    return {0, bytes};
  }
  // operator[] creates an entry with Name 0 and Revision 0. A name is generated on first use.
  GlBuffer& stored = Buffers[source.Id];
  if (!stored.Name) glGenBuffers(1, &stored.Name);
  BindBuffer(slot, stored.Name);
  if (stored.Revision != source.Revision) {
    // The whole source is uploaded, not only this batch's range, so later batches from other parts
    // of the same source reuse it.
    glBufferData(BufferTargets[slot], static_cast<GLsizeiptr>(source.Size), source.Bytes, GL_STATIC_DRAW);
    stored.Revision = source.Revision;
    ++BufferUploads;
  }
  return {stored.Name, reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(bytes - source.Bytes))};
}

void GlRenderBackend::SetVertexArrays(const DeviceState& state, const GlArraySource& vertices,
                                      UINT vertexStride, const FvfLayout& layout, UINT activeStages) {
  // Must follow ArraySource, because each gl*Pointer call captures the GL_ARRAY_BUFFER bound at
  // that moment.
  const auto stride = static_cast<GLsizei>(vertexStride);
  SetClientArray(Cache.VertexArray, GL_VERTEX_ARRAY, true);
  glVertexPointer(3, GL_FLOAT, stride, vertices.At(layout.Position));
  SetClientArray(Cache.NormalArray, GL_NORMAL_ARRAY, layout.Normal >= 0);
  if (layout.Normal >= 0) {
    glNormalPointer(GL_FLOAT, stride, vertices.At(layout.Normal));
  } else {
    // Without per-vertex normals the current normal is set to zero, and without diffuse colours
    // the current colour is opaque white.
    glNormal3f(0, 0, 0);
  }
  SetClientArray(Cache.ColorArray, GL_COLOR_ARRAY, layout.Diffuse >= 0);
  if (layout.Diffuse >= 0) {
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, vertices.At(layout.Diffuse));
  } else {
    glColor4f(1, 1, 1, 1);
  }
  for (UINT stage = 0; stage < D3DMaxTextureStages; ++stage) {
    // Only the low 16 bits of the index select the coordinate set; the higher bits are ignored
    // here.
    const UINT set = state.Stage(stage, D3DTSS_TEXCOORDINDEX) & 0xFFFF;
    const bool hasCoordinates = stage < activeStages && set < layout.TexCount;
    // Differs is checked first, so the client unit changes only when this stage's array switches
    // on or off.
    if (Cache.Stages[stage].TexCoordArray.Differs({hasCoordinates})) {
      SelectClientTextureUnit(stage);
      SetClientArray(Cache.Stages[stage].TexCoordArray, GL_TEXTURE_COORD_ARRAY, hasCoordinates);
    }
    if (hasCoordinates) {
      SelectClientTextureUnit(stage);
      glTexCoordPointer(static_cast<GLint>(layout.TexDimensions[set]), GL_FLOAT, stride,
                        vertices.At(layout.TexCoord[set]));
    } else if (stage < activeStages) {
      // An active stage with no coordinates in the layout gets the constant (0,0,0,1) rather than
      // whatever was current before.
      glMultiTexCoord4f(GL_TEXTURE0 + stage, 0, 0, 0, 1);
    }
  }
}

}  // namespace zarv::platform
