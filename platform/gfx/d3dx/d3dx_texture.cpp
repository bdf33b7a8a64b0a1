/*
 * Builds and saves textures for the D3DX layer. Image bytes from a mapped file or from memory are
 * decoded into ARGB levels and checked against the requested size, level count and format. They
 * are colour-keyed, resized or mip-filtered, and stored into a texture created unfilled. Saving
 * reads levels back as ARGB and encodes BMP or DDS; A8R8G8B8 textures bound for BMP instead stream
 * their rows to the file. One process-wide string holds the last error text: Fail sets it, Succeed
 * clears it, and D3DXLastErrorText reads it.
 */
#include "platform/gfx/d3dx/d3dx_texture.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/fs/content_path.h"
#include "platform/fs/file_view.h"
#include "platform/gfx/image/image_codec.h"

namespace zarv::platform {

namespace {

// A function-local static, created on first use and shared by every caller; the mesh code writes
// it too, through SetD3DXLastErrorText.
std::string& LastError() {
  static std::string text;
  return text;
}

HRESULT Fail(HRESULT hr, std::string text) {
  LastError() = std::move(text);
  return hr;
}

HRESULT Succeed() {
  LastError().clear();
  return D3D_OK;
}

// 0 and D3DX_DEFAULT round the file's size up to a power of two, so 300 becomes 512 and 256 stays
// 256. The non-power-of-two and from-file markers keep the file's size, and any other value is
// used as given.
UINT ResolveSize(UINT requested, UINT fileSize) {
  if (requested == 0 || requested == D3DX_DEFAULT) return std::bit_ceil(fileSize);
  if (requested == D3DX_DEFAULT_NONPOW2 || requested == D3DX_FROM_FILE) return fileSize;
  return requested;
}

// D3DX_FROM_FILE takes the file's level count; D3DX_DEFAULT becomes 0, the Direct3D 9 request for
// a full mip chain.
UINT ResolveLevels(UINT requested, UINT fileLevels) {
  if (requested == D3DX_FROM_FILE) return fileLevels;
  if (requested == D3DX_DEFAULT) return 0;
  return requested;
}

// UNKNOWN or FROM_FILE picks from the image: A8 for alpha-only images, A8R8G8B8 with alpha,
// X8R8G8B8 without. A supported request is kept. An unsupported one becomes X8R8G8B8 for the
// formats listed below and A8R8G8B8 for all others.
D3DFORMAT ResolveFormat(D3DFORMAT requested, const DecodedImage& image) {
  if (requested == D3DFMT_UNKNOWN || requested == D3DFMT_FROM_FILE) {
    if (image.AlphaOnly) return D3DFMT_A8;
    return image.HasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  }
  if (IsTextureFormatSupported(requested)) return requested;
  switch (requested) {
    case D3DFMT_R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_L8:
    case D3DFMT_R3G3B2:
    case D3DFMT_DXT1:
      return D3DFMT_X8R8G8B8;
    default:
      return D3DFMT_A8R8G8B8;
  }
}

void ApplyColorKey(ImagePixels& pixels, D3DCOLOR colorKey) {
  // A key of 0 turns keying off. Matching uses all 32 bits, alpha included, and a matched pixel
  // becomes transparent black.
  if (colorKey == 0) return;
  for (uint32_t& pixel : pixels.Argb) {
    if (pixel == colorKey) pixel = 0;
  }
}

// Stores ARGB pixels into a level of the texture's format.
void StoreLevel(IDirect3DTexture9& texture, UINT level, ImagePixels&& pixels) {
  // A8 levels keep only each pixel's alpha byte, packed four to a 32-bit word: 5 pixels need (5 +
  // 3) / 4 = 2 words.
  if (texture.Format() == D3DFMT_A8) {
    std::vector<uint32_t> words((pixels.Argb.size() + 3) / 4, 0);
    auto* out = reinterpret_cast<uint8_t*>(words.data());
    for (size_t i = 0; i < pixels.Argb.size(); ++i) out[i] = static_cast<uint8_t>(pixels.Argb[i] >> 24);
    texture.ReplaceLevelStorage(level, std::move(words));
    return;
  }
  // X8R8G8B8 levels are stored with alpha forced to 0xFF.
  if (texture.Format() == D3DFMT_X8R8G8B8) {
    for (uint32_t& pixel : pixels.Argb) pixel |= 0xFF000000u;
  }
  texture.ReplaceLevelPixels(level, std::move(pixels.Argb));
}

// A level of the texture as ARGB pixels (A8 levels read as black with their alpha).
ImagePixels LoadLevel(const IDirect3DTexture9& texture, UINT level) {
  ImagePixels pixels;
  pixels.Width = texture.LevelWidth(level);
  pixels.Height = texture.LevelHeight(level);
  // The product is taken in size_t so width × height cannot wrap in 32 bits.
  const size_t count = static_cast<size_t>(pixels.Width) * pixels.Height;
  if (texture.Format() == D3DFMT_A8) {
    pixels.Argb.resize(count);
    const uint8_t* in = texture.LevelBytes(level);
    for (size_t i = 0; i < count; ++i) pixels.Argb[i] = static_cast<uint32_t>(in[i]) << 24;
  } else {
    const uint32_t* in = texture.LevelPixels(level);
    pixels.Argb.assign(in, in + count);
  }
  return pixels;
}

// Makes every level below fromLevel from the one above it; current is fromLevel's pixels.
void FillLowerLevels(IDirect3DTexture9& texture, UINT fromLevel, ImagePixels current, DWORD mipFilter) {
  // Each level is filtered from the one just made, not from fromLevel. Every level but the last
  // stores a copy, because current is needed again to make the next level.
  for (UINT level = fromLevel + 1; level < texture.GetLevelCount(); ++level) {
    current = NextMipLevel(current, mipFilter);
    if (level + 1 == texture.GetLevelCount()) {
      StoreLevel(texture, level, std::move(current));
    } else {
      ImagePixels stored = current;
      StoreLevel(texture, level, std::move(stored));
    }
  }
}

// Creates the texture unfilled from the resolved size, levels and format, then fills it from the
// top down. When the texture has the file's top-level size and a mip filter is set, the file's own
// lower levels are used while they last. After that, each level is filtered from the previous one.
// A resized top level goes through ResizeImage with filter. The colour key is applied to the top
// level and to each level taken from the file. On success *texture takes the creation reference.
HRESULT CreateFromImage(IDirect3DDevice9* device, DecodedImage& image, UINT width, UINT height,
                        UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                        DWORD mipFilter, D3DCOLOR colorKey, IDirect3DTexture9** texture) {
  const UINT textureWidth = ResolveSize(width, image.Info.Width);
  const UINT textureHeight = ResolveSize(height, image.Info.Height);
  ComPtr<IDirect3DTexture9> created;
  HRESULT hr = IDirect3DTexture9::CreateUnfilled(
      device, textureWidth, textureHeight, ResolveLevels(mipLevels, image.Info.MipLevels), usage,
      ResolveFormat(format, image), pool, created.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return Fail(hr, "Texture could not be created at the requested size and format");
  const bool fileSize = textureWidth == image.Info.Width && textureHeight == image.Info.Height;
  const bool takeFileLevels = fileSize && mipFilter != D3DX_FILTER_NONE;
  ImagePixels current = fileSize ? std::move(image.Levels[0])
                                 : ResizeImage(image.Levels[0], textureWidth, textureHeight, filter);
  ApplyColorKey(current, colorKey);
  const UINT levelCount = created->GetLevelCount();
  for (UINT level = 0; level < levelCount; ++level) {
    ImagePixels next;
    const bool last = level + 1 == levelCount;
    if (!last && takeFileLevels && level + 1 < image.Levels.size()) {
      next = std::move(image.Levels[level + 1]);
      ApplyColorKey(next, colorKey);
    } else if (!last && mipFilter != D3DX_FILTER_NONE) {
      next = NextMipLevel(current, mipFilter);
    }
    StoreLevel(*created.Get(), level, std::move(current));
    // next is empty on the last level, or below the top when D3DX_FILTER_NONE makes nothing;
    // either way the loop stops, and any unfilled levels are cleared.
    if (next.Argb.empty()) {
      // Levels no filter makes stay transparent black.
      for (UINT rest = level + 1; rest < levelCount; ++rest) created->ReplaceLevelStorage(rest, {});
      break;
    }
    current = std::move(next);
  }
  *texture = created.Detach();
  return Succeed();
}

// The error text is prefixed with the source name. An image with no levels is rejected as invalid
// data, so callers can rely on Levels[0].
HRESULT DecodeForTexture(std::string_view bytes, const std::string& name, DecodedImage& image) {
  std::string reason;
  HRESULT hr = DecodeImage(bytes, &image, &reason);
  if (FAILED(hr)) return Fail(hr, name + ": " + reason);
  if (image.Levels.empty()) return Fail(D3DXERR_INVALIDDATA, name + ": no image data");
  return D3D_OK;
}

// Maps the file rather than copying it: big images are read once, straight from the
// system's cache.
HRESULT ReadContentFile(LPCSTR file, TFileView& view, bool wholeFile = true) {
  // Both a missing name and a failed open record an error text; wholeFile goes to TFileView::Open
  // unchanged.
  if (!file) return Fail(D3DERR_INVALIDCALL, "No file name");
  if (!view.Open(file, wholeFile))
    return Fail(D3DERR_NOTFOUND, std::string(file) + ": file could not be read");
  return D3D_OK;
}

// Only 2D textures in A8R8G8B8 qualify: their top-level pixels are already the 32-bit rows the BMP
// writer streams.
bool IsArgbTexture(IDirect3DBaseTexture9* texture) {
  return texture && texture->GetType() == D3DRTYPE_TEXTURE &&
         static_cast<const IDirect3DTexture9&>(*texture).Format() == D3DFMT_A8R8G8B8;
}

// The rows go to the file straight from the texture's memory: a big image is neither
// copied into a pixel array nor gathered into one string first.
bool WriteBmpFromTopLevel(LPCSTR file, const IDirect3DTexture9& texture) {
  // BMP stores rows bottom-up, so the parts list the texture's rows from last to first. The views
  // point into texture memory and must stay valid until WriteFileParts returns. 32-bit rows need
  // no padding, so each part is width × 4 bytes.
  const UINT width = texture.LevelWidth(0);
  const UINT height = texture.LevelHeight(0);
  const std::string header = Bmp32Header(width, height);
  std::vector<std::string_view> parts;
  parts.reserve(height + 1);
  parts.push_back(header);
  const auto* pixels = reinterpret_cast<const char*>(texture.LevelPixels(0));
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (UINT y = height; y-- > 0;) parts.emplace_back(pixels + y * rowBytes, rowBytes);
  return WriteFileParts(file, parts);
}

// Only 2D textures are encoded: BMP takes the top level and DDS every level. X8R8G8B8 pixels get
// alpha 0xFF first, so unused alpha bytes read as opaque. Any other file format fails.
HRESULT EncodeTexture(D3DXIMAGE_FILEFORMAT format, IDirect3DBaseTexture9* texture, std::string& bytes) {
  if (!texture || texture->GetType() != D3DRTYPE_TEXTURE)
    return Fail(D3DERR_INVALIDCALL, "No texture to save");
  const auto& source = static_cast<const IDirect3DTexture9&>(*texture);
  if (format == D3DXIFF_BMP) {
    ImagePixels top = LoadLevel(source, 0);
    if (source.Format() == D3DFMT_X8R8G8B8) {
      for (uint32_t& pixel : top.Argb) pixel |= 0xFF000000u;
    }
    bytes = EncodeBmp32(top);
    return D3D_OK;
  }
  if (format == D3DXIFF_DDS) {
    std::vector<ImagePixels> levels;
    for (UINT level = 0; level < source.GetLevelCount(); ++level) {
      levels.push_back(LoadLevel(source, level));
      if (source.Format() == D3DFMT_X8R8G8B8) {
        for (uint32_t& pixel : levels.back().Argb) pixel |= 0xFF000000u;
      }
    }
    bytes = EncodeDdsArgb(levels);
    return D3D_OK;
  }
  return Fail(D3DERR_INVALIDCALL, "Saving textures in this file format is not supported");
}

}  // namespace

const std::string& D3DXLastErrorText() {
  return LastError();
}

void SetD3DXLastErrorText(std::string text) {
  LastError() = std::move(text);
}

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture) {
  // A8 is kept as requested; any other format is resolved as for an image with alpha, so UNKNOWN
  // gives A8R8G8B8 and unsupported requests fall back as in ResolveFormat.
  if (!device || !texture) return Fail(D3DERR_INVALIDCALL, "D3DXCreateTexture: no device or output");
  // As D3DX: D3DX_DEFAULT means 256, 0 means 1.
  if (width == D3DX_DEFAULT) width = 256;
  if (height == D3DX_DEFAULT) height = 256;
  width = std::max(width, 1u);
  height = std::max(height, 1u);
  if (mipLevels == D3DX_DEFAULT) mipLevels = 0;
  DecodedImage formatSource;
  formatSource.HasAlpha = true;
  const D3DFORMAT resolved = format == D3DFMT_A8 ? D3DFMT_A8 : ResolveFormat(format, formatSource);
  HRESULT hr = IDirect3DTexture9::Create(device, width, height, mipLevels, usage, resolved, pool, texture);
  if (FAILED(hr)) return Fail(hr, "D3DXCreateTexture: unsupported size or format");
  return Succeed();
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* srcData, UINT srcDataSize,
                                            UINT width, UINT height, UINT mipLevels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                            D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                            PALETTEENTRY* /*palette*/, IDirect3DTexture9** texture) {
  // The palette is ignored. *texture is cleared before the other checks, so every failure leaves
  // it null. srcInfo receives the decoded file's description even if texture creation then fails.
  if (!texture) return Fail(D3DERR_INVALIDCALL, "No output texture");
  *texture = nullptr;
  if (!device || !srcData) return Fail(D3DERR_INVALIDCALL, "No device or data");
  DecodedImage image;
  const std::string_view bytes(static_cast<const char*>(srcData), srcDataSize);
  HRESULT hr = DecodeForTexture(bytes, "Image in memory", image);
  if (FAILED(hr)) return hr;
  if (srcInfo) *srcInfo = image.Info;
  return CreateFromImage(device, image, width, height, mipLevels, usage, format, pool, filter, mipFilter,
                         colorKey, texture);
}

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, LPCSTR srcFile, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                     DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                     D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* /*palette*/,
                                     IDirect3DTexture9** texture) {
  // Same path as the in-memory version, except the bytes come from a mapped file that is released
  // before the texture is built.
  if (!texture) return Fail(D3DERR_INVALIDCALL, "No output texture");
  *texture = nullptr;
  if (!device) return Fail(D3DERR_INVALIDCALL, "No device");
  TFileView file;
  HRESULT hr = ReadContentFile(srcFile, file);
  if (FAILED(hr)) return hr;
  DecodedImage image;
  hr = DecodeForTexture(file.Bytes(), srcFile, image);
  if (FAILED(hr)) return hr;
  file.Close();  // the encoded file is no longer needed while the texture is built
  if (srcInfo) *srcInfo = image.Info;
  return CreateFromImage(device, image, width, height, mipLevels, usage, format, pool, filter, mipFilter,
                         colorKey, texture);
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, LPCSTR srcFile, IDirect3DTexture9** texture) {
  // All-default arguments: power-of-two size, full mip chain, format taken from the image, managed
  // pool and no colour key.
  return D3DXCreateTextureFromFileExA(device, srcFile, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                      D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                      nullptr, texture);
}

HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, const void* srcData, UINT srcDataSize,
                                          IDirect3DTexture9** texture) {
  return D3DXCreateTextureFromFileInMemoryEx(device, srcData, srcDataSize, D3DX_DEFAULT, D3DX_DEFAULT,
                                             D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                             D3DX_DEFAULT, 0, nullptr, nullptr, texture);
}

// Reads only the image's description; no texture is made.
HRESULT D3DXGetImageInfoFromFileInMemory(const void* srcData, UINT srcDataSize, D3DXIMAGE_INFO* srcInfo) {
  if (!srcData || !srcInfo) return Fail(D3DERR_INVALIDCALL, "No data or output");
  std::string reason;
  HRESULT hr =
      ReadImageInfo(std::string_view(static_cast<const char*>(srcData), srcDataSize), srcInfo, &reason);
  if (FAILED(hr)) return Fail(hr, "Image in memory: " + reason);
  return Succeed();
}

HRESULT D3DXGetImageInfoFromFileA(LPCSTR srcFile, D3DXIMAGE_INFO* srcInfo) {
  if (!srcInfo) return Fail(D3DERR_INVALIDCALL, "No output");
  TFileView file;
  HRESULT hr = ReadContentFile(srcFile, file, false);  // the headers are all it reads
  if (FAILED(hr)) return hr;
  std::string reason;
  hr = ReadImageInfo(file.Bytes(), srcInfo, &reason);
  if (FAILED(hr)) return Fail(hr, std::string(srcFile) + ": " + reason);
  return Succeed();
}

HRESULT D3DXFilterTexture(IDirect3DBaseTexture9* texture, const PALETTEENTRY* /*palette*/, UINT srcLevel,
                          DWORD filter) {
  // Regenerates every level below srcLevel, each from the level above it. D3DX_DEFAULT picks level
  // 0 and a box filter. Only the low byte selects the filter, so NONE there does nothing and
  // succeeds.
  if (!texture || texture->GetType() != D3DRTYPE_TEXTURE) return Fail(D3DERR_INVALIDCALL, "No texture");
  auto& target = static_cast<IDirect3DTexture9&>(*texture);
  if (srcLevel == D3DX_DEFAULT) srcLevel = 0;
  if (srcLevel >= target.GetLevelCount()) return Fail(D3DERR_INVALIDCALL, "D3DXFilterTexture: no such level");
  if (filter == D3DX_DEFAULT) filter = D3DX_FILTER_BOX;
  if ((filter & 0xFF) == D3DX_FILTER_NONE) return Succeed();
  FillLowerLevels(target, srcLevel, LoadLevel(target, srcLevel), filter);
  return Succeed();
}

HRESULT D3DXSaveTextureToFileInMemory(ID3DXBuffer** destBuf, D3DXIMAGE_FILEFORMAT destFormat,
                                      IDirect3DBaseTexture9* srcTexture, const PALETTEENTRY* /*srcPalette*/) {
  // Encodes before creating the buffer, so a failed encode leaves *destBuf untouched; an empty
  // encoding still yields a zero-size buffer.
  if (!destBuf) return Fail(D3DERR_INVALIDCALL, "No output buffer");
  std::string bytes;
  HRESULT hr = EncodeTexture(destFormat, srcTexture, bytes);
  if (FAILED(hr)) return hr;
  D3DXCreateBuffer(static_cast<DWORD>(bytes.size()), destBuf);
  if (!bytes.empty()) std::memcpy((*destBuf)->GetBufferPointer(), bytes.data(), bytes.size());
  return Succeed();
}

HRESULT D3DXSaveTextureToFileA(LPCSTR destFile, D3DXIMAGE_FILEFORMAT destFormat,
                               IDirect3DBaseTexture9* srcTexture, const PALETTEENTRY* /*srcPalette*/) {
  // A8R8G8B8 textures saved as BMP stream their rows to the file. Every other case is encoded in
  // memory first and written in one call.
  if (!destFile) return Fail(D3DERR_INVALIDCALL, "No file name");
  if (destFormat == D3DXIFF_BMP && IsArgbTexture(srcTexture)) {
    if (!WriteBmpFromTopLevel(destFile, static_cast<const IDirect3DTexture9&>(*srcTexture)))
      return Fail(E_FAIL, std::string(destFile) + ": file could not be written");
    return Succeed();
  }
  std::string bytes;
  HRESULT hr = EncodeTexture(destFormat, srcTexture, bytes);
  if (FAILED(hr)) return hr;
  if (!WriteFileBytes(destFile, bytes))
    return Fail(E_FAIL, std::string(destFile) + ": file could not be written");
  return Succeed();
}

}  // namespace zarv::platform
