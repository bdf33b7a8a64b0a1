// Device resources: textures, vertex and index buffers, and the D3DX data buffer.
//
// Every resource is a CPU-side object with managed-pool semantics: its memory is the
// truth, Lock hands it out, and each Unlock that may have written advances the
// resource's revision so that a drawing backend uploads it again before its next use.
// Resources know the device they were created on without keeping it alive; a device
// that goes away first detaches them, and a resource that goes away first tells its
// device so that the backend can drop what it uploaded.
//
// Textures come in A8R8G8B8, X8R8G8B8 (the unused byte reads as 0xFF once written by
// this layer) and A8, with any number of mip levels. Pixels are 32-bit values in
// memory order B, G, R, A (little-endian ARGB), rows top first, pitch = width x bytes per
// pixel. Default-pool textures can be locked only when created with D3DUSAGE_DYNAMIC,
// as in Direct3D 9.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/device/d3d9_unknown.h"

namespace zarv::platform {

class IDirect3DDevice9;

class D3DResource : public D3DUnknown {
 public:
  // Unique for the life of the process, never reused.
  uint64_t ResourceId() const { return Id; }
  // Advances with every change of the contents.
  uint64_t Revision() const { return ContentRevision; }
  // The device, with a reference added (as Direct3D hands it out); none once the device
  // has gone away.
  HRESULT GetDevice(IDirect3DDevice9** device) const;
  IDirect3DDevice9* Device() const { return OwnerDevice; }

 protected:
  explicit D3DResource(IDirect3DDevice9* device);
  ~D3DResource() override;
  void MarkChanged() { ++ContentRevision; }

 private:
  friend class IDirect3DDevice9;
  IDirect3DDevice9* OwnerDevice = nullptr;
  uint64_t Id = 0;
  uint64_t ContentRevision = 1;
};

class IDirect3DBaseTexture9 : public D3DResource {
 public:
  virtual DWORD GetLevelCount() const = 0;
  virtual D3DRESOURCETYPE GetType() const = 0;

 protected:
  using D3DResource::D3DResource;
};

// Bytes per pixel of the texture formats this layer stores; 0 for the others.
UINT BytesPerPixel(D3DFORMAT format);
bool IsTextureFormatSupported(D3DFORMAT format);
// Number of levels of a full mip chain down to 1 x 1.
UINT FullMipLevelCount(UINT width, UINT height);

class IDirect3DTexture9 : public IDirect3DBaseTexture9 {
 public:
  // levels 0 = the full chain. Fails with D3DERR_INVALIDCALL for a zero or too large
  // size or a format other than A8R8G8B8, X8R8G8B8 and A8.
  static HRESULT Create(IDirect3DDevice9* device, UINT width, UINT height, UINT levels, DWORD usage,
                        D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture);
  // The same without touching the level memory: for creators that hand every level
  // over with ReplaceLevelStorage before anyone reads it (saves clearing big images).
  static HRESULT CreateUnfilled(IDirect3DDevice9* device, UINT width, UINT height, UINT levels, DWORD usage,
                                D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture);

  DWORD GetLevelCount() const override { return static_cast<DWORD>(Levels.size()); }
  D3DRESOURCETYPE GetType() const override { return D3DRTYPE_TEXTURE; }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const;
  // rect none = the whole level. A level can be locked once at a time.
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags);
  HRESULT UnlockRect(UINT level);

  // Direct access for D3DX and the drawing backends.
  D3DFORMAT Format() const { return TextureFormat; }
  D3DPOOL Pool() const { return TexturePool; }
  DWORD Usage() const { return TextureUsage; }
  UINT LevelWidth(UINT level) const { return Levels[level].Width; }
  UINT LevelHeight(UINT level) const { return Levels[level].Height; }
  UINT LevelPitch(UINT level) const { return Levels[level].Width * BytesPerPixel(TextureFormat); }
  const uint8_t* LevelBytes(UINT level) const;
  // For A8R8G8B8 and X8R8G8B8: the level's pixels as 32-bit ARGB values.
  const uint32_t* LevelPixels(UINT level) const { return Levels[level].Words.data(); }
  uint32_t* MutableLevelPixels(UINT level);
  uint8_t* MutableLevelBytes(UINT level);
  // For A8R8G8B8 and X8R8G8B8: takes over a level's pixels (width x height values).
  void ReplaceLevelPixels(UINT level, std::vector<uint32_t>&& argb) {
    ReplaceLevelStorage(level, std::move(argb));
  }
  // Takes over a level's storage: ARGB values, or for A8 the bytes packed into words.
  void ReplaceLevelStorage(UINT level, std::vector<uint32_t>&& words);

 private:
  struct Level {
    UINT Width = 0;
    UINT Height = 0;
    // Storage in 32-bit words so that ARGB levels need no conversion; A8 levels use
    // the leading Width x Height bytes.
    std::vector<uint32_t> Words;
    bool Locked = false;
    bool LockedForWriting = false;
  };

  IDirect3DTexture9(IDirect3DDevice9* device, D3DFORMAT format, D3DPOOL pool, DWORD usage);
  static HRESULT CreateLevels(IDirect3DDevice9* device, UINT width, UINT height, UINT levels, DWORD usage,
                              D3DFORMAT format, D3DPOOL pool, bool fill, IDirect3DTexture9** texture);
  bool CanLock() const;

  D3DFORMAT TextureFormat;
  D3DPOOL TexturePool;
  DWORD TextureUsage;
  std::vector<Level> Levels;
};

// Shared by vertex and index buffers: a byte array with counted locks.
class D3DBufferResource : public D3DResource {
 public:
  // offset and size in bytes; size 0 locks from offset to the end.
  HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags);
  HRESULT Unlock();
  UINT SizeInBytes() const { return static_cast<UINT>(Bytes.size()); }
  const uint8_t* Data() const { return Bytes.data(); }
  uint8_t* MutableData() {
    MarkChanged();
    return Bytes.data();
  }

 protected:
  D3DBufferResource(IDirect3DDevice9* device, UINT size, DWORD usage, D3DPOOL pool);
  DWORD BufferUsage;
  D3DPOOL BufferPool;

 private:
  std::vector<uint8_t> Bytes;
  int LockCount = 0;
  bool WrittenSinceLock = false;
};

class IDirect3DVertexBuffer9 : public D3DBufferResource {
 public:
  static HRESULT Create(IDirect3DDevice9* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                        IDirect3DVertexBuffer9** buffer);
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) const;

 private:
  IDirect3DVertexBuffer9(IDirect3DDevice9* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
  DWORD Fvf;
};

class IDirect3DIndexBuffer9 : public D3DBufferResource {
 public:
  // Only D3DFMT_INDEX16 and D3DFMT_INDEX32.
  static HRESULT Create(IDirect3DDevice9* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DIndexBuffer9** buffer);
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) const;
  D3DFORMAT Format() const { return IndexFormat; }

 private:
  IDirect3DIndexBuffer9(IDirect3DDevice9* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  D3DFORMAT IndexFormat;
};

// A block of bytes handed out by D3DX functions (adjacency, materials, ...).
class ID3DXBuffer : public D3DUnknown {
 public:
  void* GetBufferPointer() { return Bytes.empty() ? nullptr : Bytes.data(); }
  DWORD GetBufferSize() const { return static_cast<DWORD>(Bytes.size()); }

 private:
  friend HRESULT D3DXCreateBuffer(DWORD numBytes, ID3DXBuffer** buffer);
  explicit ID3DXBuffer(DWORD size) : Bytes(size) {}
  // Heap storage is aligned for any record the functions place in it.
  std::vector<uint8_t> Bytes;
};

HRESULT D3DXCreateBuffer(DWORD numBytes, ID3DXBuffer** buffer);

}  // namespace zarv::platform
