/*
 * Implements CPU-side textures and vertex and index buffers whose memory lives in std::vector
 * storage. Each resource registers with its device when constructed and unregisters when
 * destroyed. It takes a process-wide id from a shared atomic counter. Textures build their mip
 * chain in CreateLevels and hand out level memory through LockRect and UnlockRect or the direct
 * accessors. Buffers share the counted Lock and Unlock of D3DBufferResource. The write paths call
 * MarkChanged to advance the revision, and the Create functions clear their out-parameter before
 * validating.
 */
#include "platform/gfx/device/d3d9_resources.h"
#include "platform/memory/large_buffers.h"

#include <algorithm>
#include <atomic>

#include "platform/gfx/device/d3d9_device.h"

namespace zarv::platform {

namespace {

// Buffers beyond this are refused rather than attempted.
constexpr UINT MaxBufferBytes = 256u << 20;

// Pre-increment makes the first id 1, so 0 never names a resource; the atomic keeps ids distinct
// when resources are created on several threads.
uint64_t NextResourceId() {
  static std::atomic<uint64_t> counter{0};
  return ++counter;
}

}  // namespace

// Registration runs in the body, after Id is set, so the device sees the resource with its final
// id; a null device skips registration.
D3DResource::D3DResource(IDirect3DDevice9* device) : OwnerDevice(device), Id(NextResourceId()) {
  if (OwnerDevice) OwnerDevice->Register(this);
}

// A resource whose device has already detached it has a null OwnerDevice here and so skips
// Unregister.
D3DResource::~D3DResource() {
  if (OwnerDevice) OwnerDevice->Unregister(this);
}

HRESULT D3DResource::GetDevice(IDirect3DDevice9** device) const {
  if (!device) return D3DERR_INVALIDCALL;
  *device = OwnerDevice;
  // The out-parameter is written before this check, so a caller whose device is gone gets null
  // along with D3DERR_INVALIDCALL.
  if (!OwnerDevice) return D3DERR_INVALIDCALL;
  // The added reference belongs to the caller, who must Release it.
  OwnerDevice->AddRef();
  return D3D_OK;
}

// Zero doubles as the unsupported-format marker that IsTextureFormatSupported tests.
UINT BytesPerPixel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      return 4;
    case D3DFMT_A8:
      return 1;
    default:
      return 0;
  }
}

bool IsTextureFormatSupported(D3DFORMAT format) {
  return BytesPerPixel(format) != 0;
}

// Halves each side, clamped at 1, until both reach 1, and counts the starting size as a level: 8 x
// 2 goes 8x2, 4x1, 2x1, 1x1, which is 4 levels.
UINT FullMipLevelCount(UINT width, UINT height) {
  UINT levels = 1;
  while (width > 1 || height > 1) {
    width = std::max(1u, width / 2);
    height = std::max(1u, height / 2);
    ++levels;
  }
  return levels;
}

// Textures

IDirect3DTexture9::IDirect3DTexture9(IDirect3DDevice9* device, D3DFORMAT format, D3DPOOL pool, DWORD usage)
    : IDirect3DBaseTexture9(device), TextureFormat(format), TexturePool(pool), TextureUsage(usage) {}

HRESULT IDirect3DTexture9::Create(IDirect3DDevice9* device, UINT width, UINT height, UINT levels, DWORD usage,
                                  D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture) {
  // Fills every level, unlike CreateUnfilled, which passes false and so leaves each level's Words
  // vector empty.
  return CreateLevels(device, width, height, levels, usage, format, pool, true, texture);
}

HRESULT IDirect3DTexture9::CreateUnfilled(IDirect3DDevice9* device, UINT width, UINT height, UINT levels,
                                          DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                          IDirect3DTexture9** texture) {
  return CreateLevels(device, width, height, levels, usage, format, pool, false, texture);
}

HRESULT IDirect3DTexture9::CreateLevels(IDirect3DDevice9* device, UINT width, UINT height, UINT levels,
                                        DWORD usage, D3DFORMAT format, D3DPOOL pool, bool fill,
                                        IDirect3DTexture9** texture) {
  // Clearing the out-parameter first means any later failure leaves the caller holding null.
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (width == 0 || height == 0 || width > D3DMaxTextureSize || height > D3DMaxTextureSize) {
    return D3DERR_INVALIDCALL;
  }
  // Pool values past D3DPOOL_SCRATCH are refused along with unstored formats.
  if (!IsTextureFormatSupported(format) || pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
  const UINT fullChain = FullMipLevelCount(width, height);
  // Zero or too many levels both mean the full chain: a 4 x 4 texture asked for 10 levels gets 3.
  if (levels == 0 || levels > fullChain) levels = fullChain;

  // No failure path follows this allocation, so the new object reaches the caller with its single
  // reference.
  auto* created = new IDirect3DTexture9(device, format, pool, usage);
  const UINT bytesPerPixel = BytesPerPixel(format);
  created->Levels.resize(levels);
  UINT w = width;
  UINT h = height;
  for (Level& level : created->Levels) {
    level.Width = w;
    level.Height = h;
    // Level sizes are counted in bytes, then rounded up to whole 32-bit words: an A8 level of 3 x
    // 3 takes 9 bytes, stored in (9 + 3) / 4 = 3 words.
    const size_t bytes = static_cast<size_t>(w) * h * bytesPerPixel;
    if (fill) {
      ReserveUntouched(level.Words, (bytes + 3) / 4);
      // X8R8G8B8 words start as 0xFF000000 so the unused top byte reads 0xFF; the other formats
      // start zeroed.
      level.Words.assign((bytes + 3) / 4, format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u);
    }
    // The same halving and clamp as FullMipLevelCount, so the level sizes match the chain length.
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
  }
  *texture = created;
  return D3D_OK;
}

HRESULT IDirect3DTexture9::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const {
  if (!desc || level >= Levels.size()) return D3DERR_INVALIDCALL;
  desc->Format = TextureFormat;
  desc->Type = D3DRTYPE_SURFACE;
  desc->Usage = TextureUsage;
  desc->Pool = TexturePool;
  // Multisampling is never stored, so every level reports none.
  desc->MultiSampleType = D3DMULTISAMPLE_NONE;
  desc->MultiSampleQuality = 0;
  desc->Width = Levels[level].Width;
  desc->Height = Levels[level].Height;
  return D3D_OK;
}

bool IDirect3DTexture9::CanLock() const {
  // Any pool other than D3DPOOL_DEFAULT locks freely; default-pool textures lock only with
  // D3DUSAGE_DYNAMIC.
  return TexturePool != D3DPOOL_DEFAULT || (TextureUsage & D3DUSAGE_DYNAMIC) != 0;
}

HRESULT IDirect3DTexture9::LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
  if (!lockedRect || level >= Levels.size() || !CanLock()) return D3DERR_INVALIDCALL;
  Level& target = Levels[level];
  // A second lock of the same level fails until UnlockRect; other levels lock independently.
  if (target.Locked) return D3DERR_INVALIDCALL;
  RECT area{0, 0, static_cast<LONG>(target.Width), static_cast<LONG>(target.Height)};
  if (rect) {
    // The rectangle is half-open: right and bottom are exclusive and must stay within the level,
    // and empty or inverted rectangles are refused.
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
        rect->right > area.right || rect->bottom > area.bottom) {
      return D3DERR_INVALIDCALL;
    }
    area = *rect;
  }
  const UINT pitch = LevelPitch(level);
  auto* base = reinterpret_cast<uint8_t*>(target.Words.data());
  lockedRect->Pitch = static_cast<INT>(pitch);
  // The pitch stays that of the whole level while the pointer moves top rows and left pixels in:
  // for A8R8G8B8 at width 16 (pitch 64), left 2 and top 3 give 3 * 64 + 2 * 4 = 200 bytes past the
  // level start.
  lockedRect->pBits = base + static_cast<size_t>(area.top) * pitch +
                      static_cast<size_t>(area.left) * BytesPerPixel(TextureFormat);
  target.Locked = true;
  // Read-only locks are remembered so that UnlockRect leaves the revision alone.
  target.LockedForWriting = (flags & D3DLOCK_READONLY) == 0;
  return D3D_OK;
}

HRESULT IDirect3DTexture9::UnlockRect(UINT level) {
  if (level >= Levels.size() || !Levels[level].Locked) return D3DERR_INVALIDCALL;
  Levels[level].Locked = false;
  // Only a writable lock advances the revision, so backends upload the level again.
  if (Levels[level].LockedForWriting) MarkChanged();
  return D3D_OK;
}

const uint8_t* IDirect3DTexture9::LevelBytes(UINT level) const {
  return reinterpret_cast<const uint8_t*>(Levels[level].Words.data());
}

uint32_t* IDirect3DTexture9::MutableLevelPixels(UINT level) {
  // The revision advances when the pointer is handed out, because later writes through it are not
  // observed.
  MarkChanged();
  return Levels[level].Words.data();
}

uint8_t* IDirect3DTexture9::MutableLevelBytes(UINT level) {
  MarkChanged();
  return reinterpret_cast<uint8_t*>(Levels[level].Words.data());
}

void IDirect3DTexture9::ReplaceLevelStorage(UINT level, std::vector<uint32_t>&& words) {
  // The incoming vector is resized to the level's word count, padded with zeros or cut short.
  // Afterwards the storage matches width x height x bytes per pixel rounded up to words, whatever
  // size the caller passed.
  Levels[level].Words = std::move(words);
  Levels[level].Words.resize(
      (static_cast<size_t>(Levels[level].Width) * Levels[level].Height * BytesPerPixel(TextureFormat) + 3) /
      4);
  MarkChanged();
}

// Buffers

D3DBufferResource::D3DBufferResource(IDirect3DDevice9* device, UINT size, DWORD usage, D3DPOOL pool)
    : D3DResource(device), BufferUsage(usage), BufferPool(pool), Bytes(size) {}

HRESULT D3DBufferResource::Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = nullptr;
  const size_t size = Bytes.size();
  // The offset may equal the size; with size 0 that locks an empty range at the end.
  if (offsetToLock > size) return D3DERR_INVALIDCALL;
  // The end is summed in size_t; on a 64-byte buffer Lock(60, 8) reaches 68 and fails.
  if (sizeToLock != 0 && static_cast<size_t>(offsetToLock) + sizeToLock > size) return D3DERR_INVALIDCALL;
  *data = Bytes.data() + offsetToLock;
  // Locks nest, so each successful Lock needs one matching Unlock.
  ++LockCount;
  if ((flags & D3DLOCK_READONLY) == 0) WrittenSinceLock = true;
  return D3D_OK;
}

HRESULT D3DBufferResource::Unlock() {
  if (LockCount == 0) return D3DERR_INVALIDCALL;
  // The revision advances once, when the outermost Unlock closes a nesting in which any lock was
  // writable; WrittenSinceLock then resets for the next round.
  if (--LockCount == 0 && WrittenSinceLock) {
    WrittenSinceLock = false;
    MarkChanged();
  }
  return D3D_OK;
}

IDirect3DVertexBuffer9::IDirect3DVertexBuffer9(IDirect3DDevice9* device, UINT length, DWORD usage, DWORD fvf,
                                               D3DPOOL pool)
    : D3DBufferResource(device, length, usage, pool), Fvf(fvf) {}

HRESULT IDirect3DVertexBuffer9::Create(IDirect3DDevice9* device, UINT length, DWORD usage, DWORD fvf,
                                       D3DPOOL pool, IDirect3DVertexBuffer9** buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  // A zero length is an invalid call, while a length above MaxBufferBytes (256 MiB) reports
  // E_OUTOFMEMORY without allocating.
  if (length == 0) return D3DERR_INVALIDCALL;
  if (length > MaxBufferBytes) return E_OUTOFMEMORY;
  *buffer = new IDirect3DVertexBuffer9(device, length, usage, fvf, pool);
  return D3D_OK;
}

HRESULT IDirect3DVertexBuffer9::GetDesc(D3DVERTEXBUFFER_DESC* desc) const {
  if (!desc) return D3DERR_INVALIDCALL;
  // Vertex buffers always report D3DFMT_VERTEXDATA; the FVF goes in its own field.
  desc->Format = D3DFMT_VERTEXDATA;
  desc->Type = D3DRTYPE_VERTEXBUFFER;
  desc->Usage = BufferUsage;
  desc->Pool = BufferPool;
  desc->Size = SizeInBytes();
  desc->FVF = Fvf;
  return D3D_OK;
}

IDirect3DIndexBuffer9::IDirect3DIndexBuffer9(IDirect3DDevice9* device, UINT length, DWORD usage,
                                             D3DFORMAT format, D3DPOOL pool)
    : D3DBufferResource(device, length, usage, pool), IndexFormat(format) {}

HRESULT IDirect3DIndexBuffer9::Create(IDirect3DDevice9* device, UINT length, DWORD usage, D3DFORMAT format,
                                      D3DPOOL pool, IDirect3DIndexBuffer9** buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  // Any index format but 16-bit and 32-bit is refused before the size limit is checked.
  if (length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) return D3DERR_INVALIDCALL;
  if (length > MaxBufferBytes) return E_OUTOFMEMORY;
  *buffer = new IDirect3DIndexBuffer9(device, length, usage, format, pool);
  return D3D_OK;
}

HRESULT IDirect3DIndexBuffer9::GetDesc(D3DINDEXBUFFER_DESC* desc) const {
  if (!desc) return D3DERR_INVALIDCALL;
  desc->Format = IndexFormat;
  desc->Type = D3DRTYPE_INDEXBUFFER;
  desc->Usage = BufferUsage;
  desc->Pool = BufferPool;
  desc->Size = SizeInBytes();
  return D3D_OK;
}

HRESULT D3DXCreateBuffer(DWORD numBytes, ID3DXBuffer** buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = new ID3DXBuffer(numBytes);
  return D3D_OK;
}

}  // namespace zarv::platform
