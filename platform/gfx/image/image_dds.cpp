// DirectDraw surfaces. Supported: plain 2D textures with their mip levels, stored
// uncompressed with bit masks of 8, 16, 24 or 32 bits (RGB with or without alpha,
// luminance, alpha only), or compressed as DXT1, DXT3 or DXT5 (decoded by libsquish).
// Not supported: cube maps, volume textures, premultiplied DXT2/DXT4, the DX10
// extension header and other FourCC codes. Level data must lie inside the file.
#include <squish.h>

#include <algorithm>
#include <cstring>

#include "platform/gfx/device/d3d9_resources.h"
#include "platform/gfx/image/image_bits.h"
#include "platform/gfx/image/image_codec.h"

namespace zarv::platform {

namespace {

// Offsets below count from the start of the file, including the 4-byte magic: header fields start
// at 4 and the pixel format at 76.
constexpr size_t HeaderSize = 128;  // magic + 124-byte header
constexpr uint32_t FlagMipMapCount = 0x20000;
constexpr uint32_t PfAlphaPixels = 0x1;
constexpr uint32_t PfAlpha = 0x2;
constexpr uint32_t PfFourCC = 0x4;
constexpr uint32_t PfRgb = 0x40;
constexpr uint32_t PfLuminance = 0x20000;
constexpr uint32_t Caps2CubeMap = 0x200;
constexpr uint32_t Caps2Volume = 0x200000;

// Parsed once by ParseLayout and shared by the info and decode paths. After a successful parse,
// FourCC is non-zero only for the three DXT codes, and BitCount and Masks are used only when it is
// zero.
struct DdsLayout {
  UINT Width = 0;
  UINT Height = 0;
  UINT Levels = 1;
  uint32_t FourCC = 0;
  uint32_t BitCount = 0;
  uint32_t Masks[4] = {0, 0, 0, 0};  // red (or luminance), green, blue, alpha
  bool Luminance = false;
  D3DFORMAT Format = D3DFMT_UNKNOWN;
};

HRESULT Fail(std::string* error, const char* message) {
  if (error) *error = message;
  return D3DXERR_INVALIDDATA;
}

bool MasksAre(const DdsLayout& layout, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return layout.Masks[0] == r && layout.Masks[1] == g && layout.Masks[2] == b && layout.Masks[3] == a;
}

// Names the format for the image information; decoding goes by the masks, not by this value. Masks
// that no case matches fall back by bit count and by whether an alpha mask is set. 8-bit data
// without luminance or colour masks is A8.
D3DFORMAT UncompressedFormat(const DdsLayout& layout) {
  switch (layout.BitCount) {
    case 32:
      if (MasksAre(layout, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)) return D3DFMT_A8R8G8B8;
      if (MasksAre(layout, 0xFF0000, 0xFF00, 0xFF, 0)) return D3DFMT_X8R8G8B8;
      if (MasksAre(layout, 0xFF, 0xFF00, 0xFF0000, 0xFF000000)) return D3DFMT_A8B8G8R8;
      if (MasksAre(layout, 0xFF, 0xFF00, 0xFF0000, 0)) return D3DFMT_X8B8G8R8;
      return layout.Masks[3] ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    case 24:
      return D3DFMT_R8G8B8;
    case 16:
      if (layout.Luminance) return D3DFMT_A8L8;
      if (MasksAre(layout, 0xF800, 0x07E0, 0x001F, 0)) return D3DFMT_R5G6B5;
      if (MasksAre(layout, 0x7C00, 0x03E0, 0x001F, 0x8000)) return D3DFMT_A1R5G5B5;
      if (MasksAre(layout, 0x7C00, 0x03E0, 0x001F, 0)) return D3DFMT_X1R5G5B5;
      if (MasksAre(layout, 0x0F00, 0x00F0, 0x000F, 0xF000)) return D3DFMT_A4R4G4B4;
      if (MasksAre(layout, 0x0F00, 0x00F0, 0x000F, 0)) return D3DFMT_X4R4G4B4;
      return layout.Masks[3] ? D3DFMT_A1R5G5B5 : D3DFMT_R5G6B5;
    default:
      if (layout.Luminance) return layout.Masks[3] ? D3DFMT_A4L4 : D3DFMT_L8;
      if (layout.Masks[0] == 0 && layout.Masks[1] == 0 && layout.Masks[2] == 0) return D3DFMT_A8;
      return D3DFMT_R3G3B2;
  }
}

// Colour masks are read only with the RGB or luminance flag, and the alpha mask only with an alpha
// flag. A format with neither colour nor luminance needs the alpha flag. Every mask is cut to the
// declared bit count.
HRESULT ParsePixelFormat(std::string_view bytes, DdsLayout& layout, std::string* error) {
  const uint32_t flags = ReadU32(bytes, 80);
  if (flags & PfFourCC) {
    layout.FourCC = ReadU32(bytes, 84);
    if (layout.FourCC == D3DFMT_DXT1 || layout.FourCC == D3DFMT_DXT3 || layout.FourCC == D3DFMT_DXT5) {
      layout.Format = static_cast<D3DFORMAT>(layout.FourCC);
      return D3D_OK;
    }
    if (layout.FourCC == MAKEFOURCC('D', 'X', '1', '0')) return Fail(error, "DDS unsupported: DX10 header");
    return Fail(error, "DDS unsupported: compression format");
  }
  layout.BitCount = ReadU32(bytes, 88);
  if (layout.BitCount != 8 && layout.BitCount != 16 && layout.BitCount != 24 && layout.BitCount != 32) {
    return Fail(error, "DDS unsupported: bit depth");
  }
  // The bits a pixel of this size can hold, for example 0xFFFF at 16 bits. 32 is handled apart
  // because shifting 1u by 32 is undefined.
  const uint32_t usedBits = layout.BitCount == 32 ? 0xFFFFFFFFu : (1u << layout.BitCount) - 1;
  layout.Luminance = (flags & PfLuminance) != 0;
  if (flags & (PfRgb | PfLuminance)) {
    layout.Masks[0] = ReadU32(bytes, 92) & usedBits;
    // Luminance keeps one mask in the red slot; DecodeUncompressed copies that value to green and
    // blue.
    if (!layout.Luminance) {
      layout.Masks[1] = ReadU32(bytes, 96) & usedBits;
      layout.Masks[2] = ReadU32(bytes, 100) & usedBits;
    }
  } else if (!(flags & PfAlpha)) {
    return Fail(error, "DDS malformed: pixel format without colour or alpha");
  }
  if (flags & (PfAlphaPixels | PfAlpha)) layout.Masks[3] = ReadU32(bytes, 104) & usedBits;
  if (!layout.Masks[0] && !layout.Masks[1] && !layout.Masks[2] && !layout.Masks[3]) {
    return Fail(error, "DDS malformed: empty bit masks");
  }
  layout.Format = UncompressedFormat(layout);
  return D3D_OK;
}

// The full 128 bytes must be present before any field is read. The mip count is used only when the
// mip-count flag is set, and never above FullMipLevelCount for the size; otherwise there is one
// level.
HRESULT ParseLayout(std::string_view bytes, DdsLayout& layout, std::string* error) {
  if (bytes.size() < HeaderSize || !LooksLikeDds(bytes))
    return Fail(error, "DDS malformed: header too short");
  if (ReadU32(bytes, 4) != 124) return Fail(error, "DDS malformed: header size");
  layout.Height = ReadU32(bytes, 12);
  layout.Width = ReadU32(bytes, 16);
  if (layout.Width == 0 || layout.Height == 0) return Fail(error, "DDS malformed: zero size");
  if (layout.Width > MaxImageSide() || layout.Height > MaxImageSide()) {
    return Fail(error, "DDS unsupported: image too large");
  }
  const uint32_t caps2 = ReadU32(bytes, 112);
  if (caps2 & Caps2CubeMap) return Fail(error, "DDS unsupported: cube map");
  if (caps2 & Caps2Volume) return Fail(error, "DDS unsupported: volume texture");
  const uint32_t mipCount = ReadU32(bytes, 28);
  if ((ReadU32(bytes, 8) & FlagMipMapCount) && mipCount > 1) {
    layout.Levels = std::min<UINT>(mipCount, FullMipLevelCount(layout.Width, layout.Height));
  }
  return ParsePixelFormat(bytes, layout, error);
}

bool IsCompressed(const DdsLayout& layout) {
  return layout.FourCC != 0;
}

// Bytes one level takes, with rows packed without padding. DXT uses 4 x 4 blocks of 8 bytes (DXT1)
// or 16 bytes. A 10 x 6 level in DXT1 is 3 x 2 blocks, 48 bytes; the same level at 24 bits is 180
// bytes.
size_t LevelSize(const DdsLayout& layout, UINT width, UINT height) {
  if (IsCompressed(layout)) {
    const size_t blockBytes = layout.FourCC == D3DFMT_DXT1 ? 8 : 16;
    return static_cast<size_t>((width + 3) / 4) * ((height + 3) / 4) * blockBytes;
  }
  return static_cast<size_t>(width) * height * (layout.BitCount / 8);
}

void FillInfo(const DdsLayout& layout, D3DXIMAGE_INFO& info) {
  info = D3DXIMAGE_INFO{};
  info.Width = layout.Width;
  info.Height = layout.Height;
  info.Depth = 1;
  info.MipLevels = layout.Levels;
  info.Format = layout.Format;
  info.ResourceType = D3DRTYPE_TEXTURE;
  info.ImageFileFormat = D3DXIFF_DDS;
}

// out must already hold Width x Height values. libsquish writes R, G, B, A bytes per pixel into a
// scratch buffer, which is then repacked as ARGB.
void DecodeCompressed(const uint8_t* blocks, const DdsLayout& layout, ImagePixels& out) {
  int flags = squish::kDxt1;
  if (layout.FourCC == D3DFMT_DXT3) flags = squish::kDxt3;
  if (layout.FourCC == D3DFMT_DXT5) flags = squish::kDxt5;
  std::vector<uint8_t> rgba(static_cast<size_t>(out.Width) * out.Height * 4);
  squish::DecompressImage(rgba.data(), static_cast<int>(out.Width), static_cast<int>(out.Height), blocks,
                          flags);
  for (size_t i = 0; i < out.Argb.size(); ++i) {
    const uint8_t* p = rgba.data() + i * 4;
    out.Argb[i] = (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[0]) << 16) |
                  (static_cast<uint32_t>(p[1]) << 8) | p[2];
  }
}

// Each pixel is built little-endian from 1 to 4 bytes. A channel with a zero mask extracts 0, so
// alpha-only data reads as black, and a missing alpha mask means opaque.
void DecodeUncompressed(const uint8_t* data, const DdsLayout& layout, ImagePixels& out) {
  const MaskChannel red(layout.Masks[0]);
  const MaskChannel green(layout.Masks[1]);
  const MaskChannel blue(layout.Masks[2]);
  const MaskChannel alpha(layout.Masks[3]);
  const uint32_t bytesPerPixel = layout.BitCount / 8;
  for (size_t i = 0; i < out.Argb.size(); ++i) {
    const uint8_t* p = data + i * bytesPerPixel;
    uint32_t pixel = 0;
    for (uint32_t b = 0; b < bytesPerPixel; ++b) pixel |= static_cast<uint32_t>(p[b]) << (8 * b);
    const uint32_t a = alpha.Present() ? alpha.Extract(pixel) : 0xFF;
    uint32_t r = red.Extract(pixel);
    uint32_t g = green.Extract(pixel);
    uint32_t bl = blue.Extract(pixel);
    if (layout.Luminance) g = bl = r;
    out.Argb[i] = (a << 24) | (r << 16) | (g << 8) | bl;
  }
}

// Stops at the first pixel whose alpha is not 0xFF. For DXT1, only the decoded pixels show whether
// any block used transparency.
bool AnyTransparent(const std::vector<ImagePixels>& levels) {
  for (const ImagePixels& level : levels) {
    for (uint32_t pixel : level.Argb) {
      if ((pixel >> 24) != 0xFF) return true;
    }
  }
  return false;
}

}  // namespace

// Checks only the four-byte magic; ParseLayout checks the rest.
bool LooksLikeDds(std::string_view bytes) {
  return bytes.size() >= 4 && bytes.substr(0, 4) == "DDS ";
}

HRESULT ReadDdsInfo(std::string_view bytes, D3DXIMAGE_INFO* info, std::string* error) {
  DdsLayout layout;
  HRESULT hr = ParseLayout(bytes, layout, error);
  if (FAILED(hr)) return hr;
  FillInfo(layout, *info);
  return D3D_OK;
}

HRESULT DecodeDds(std::string_view bytes, DecodedImage* image, std::string* error, UINT levelLimit) {
  DdsLayout layout;
  HRESULT hr = ParseLayout(bytes, layout, error);
  if (FAILED(hr)) return hr;
  // A levelLimit of 0 reads every level; otherwise at most that many are read.
  const UINT levelsToRead = levelLimit == 0 ? layout.Levels : std::min(levelLimit, layout.Levels);
  size_t offset = HeaderSize;
  UINT width = layout.Width;
  UINT height = layout.Height;
  image->Levels.clear();
  for (UINT level = 0; level < levelsToRead; ++level) {
    const size_t size = LevelSize(layout, width, height);
    // offset never passes bytes.size(), because it only grows by sizes already checked, so the
    // subtraction cannot wrap. On failure no partial levels are left behind.
    if (bytes.size() - offset < size) {
      image->Levels.clear();
      return Fail(error, "DDS malformed: pixel data truncated");
    }
    ImagePixels pixels;
    pixels.Width = width;
    pixels.Height = height;
    pixels.Argb.resize(static_cast<size_t>(width) * height);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data()) + offset;
    if (IsCompressed(layout)) {
      DecodeCompressed(data, layout, pixels);
    } else {
      DecodeUncompressed(data, layout, pixels);
    }
    image->Levels.push_back(std::move(pixels));
    offset += size;
    // Halving rounds down and stops at 1: 5 x 3 gives 2 x 1, then 1 x 1.
    width = std::max(1u, width / 2);
    height = std::max(1u, height / 2);
  }
  // MipLevels reports the file's level count even when levelLimit read fewer.
  FillInfo(layout, image->Info);
  image->AlphaOnly = layout.Format == D3DFMT_A8;
  // DXT3 and DXT5 count as having alpha whatever their values. Uncompressed data has alpha when an
  // alpha mask is set.
  if (layout.FourCC == D3DFMT_DXT1) {
    image->HasAlpha = AnyTransparent(image->Levels);
  } else {
    image->HasAlpha = IsCompressed(layout) || layout.Masks[3] != 0;
  }
  return D3D_OK;
}

// Writes the 128-byte header, then each level's values as they are. On a little-endian host each
// ARGB value lands as B, G, R, A, matching the masks written. No levels gives an empty string,
// without even the magic.
std::string EncodeDdsArgb(const std::vector<ImagePixels>& levels) {
  std::string out = "DDS ";
  if (levels.empty()) return {};
  const ImagePixels& top = levels.front();
  AppendU32(out, 124);
  // The mip-count flag is added only when more than one level is given.
  AppendU32(out, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000 | (levels.size() > 1 ? FlagMipMapCount : 0));
  AppendU32(out, top.Height);
  AppendU32(out, top.Width);
  AppendU32(out, top.Width * 4);  // pitch
  AppendU32(out, 0);
  AppendU32(out, static_cast<uint32_t>(levels.size()));
  // Eleven reserved words, which bring the pixel format to byte 76.
  out.append(44, '\0');
  AppendU32(out, 32);
  AppendU32(out, PfRgb | PfAlphaPixels);
  // No FourCC, so the data is uncompressed 32-bit.
  AppendU32(out, 0);
  AppendU32(out, 32);
  AppendU32(out, 0x00FF0000);
  AppendU32(out, 0x0000FF00);
  AppendU32(out, 0x000000FF);
  AppendU32(out, 0xFF000000);
  AppendU32(out, 0x1000 | (levels.size() > 1 ? 0x400008u : 0u));  // texture, mip map, complex
  // The remaining capability and reserved words end the header at byte 128.
  out.append(16, '\0');
  for (const ImagePixels& level : levels) {
    out.append(reinterpret_cast<const char*>(level.Argb.data()), level.Argb.size() * 4);
  }
  return out;
}

}  // namespace zarv::platform
