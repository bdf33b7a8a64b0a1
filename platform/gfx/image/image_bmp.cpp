// Windows bitmaps. Supported: 1, 4, 8 bit with palette; 16 bit plain (5-5-5) or with
// bit fields; 24 bit; 32 bit plain or with bit fields (an alpha mask keeps alpha; a
// plain 32-bit file keeps its fourth byte as alpha unless that byte is zero in every
// pixel, which is how most writers leave it). Headers: core (12 bytes), 40 bytes with
// separate masks, and the 52 to 124-byte versions. Not supported: run-length coding,
// embedded JPEG or PNG, bit depths other than the ones named.
#include <algorithm>
#include <cstring>

#include "platform/gfx/image/image_bits.h"
#include "platform/gfx/image/image_codec.h"
#include "platform/memory/large_buffers.h"

namespace zarv::platform {

namespace {

// Compression codes from the info header. ParseLayout refuses any value other than these.
constexpr uint32_t BiRgb = 0;
constexpr uint32_t BiRle8 = 1;
constexpr uint32_t BiRle4 = 2;
constexpr uint32_t BiBitfields = 3;
constexpr uint32_t BiAlphaBitfields = 6;
constexpr size_t FileHeaderSize = 14;

// What ParseLayout learns from the headers, shared by the info and decode paths. Width and Height
// are already positive, with a negative stored height recorded in TopDown. Masks stay zero for
// palette and 24-bit images.
struct BmpLayout {
  uint32_t DataOffset = 0;
  UINT Width = 0;
  UINT Height = 0;
  bool TopDown = false;
  uint32_t BitCount = 0;
  uint32_t Compression = 0;
  uint32_t Masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  size_t PaletteOffset = 0;
  // Palette entries take 4 bytes (B, G, R, unused), or 3 for core headers.
  size_t PaletteEntrySize = 4;
  uint32_t PaletteCount = 0;
  size_t Stride = 0;
  // True when the input holds Stride x Height bytes from DataOffset on. Pixel bytes may be read
  // only when it is set.
  bool PixelsPresent = false;
};

// Stores the message if a string was given and returns the shared invalid-data result.
HRESULT Fail(std::string* error, const char* message) {
  if (error) *error = message;
  return D3DXERR_INVALIDDATA;
}

// A 40-byte header is followed by its masks, and the longer headers hold them at the same place,
// so one offset serves both. The alpha mask is read for the alpha-bitfields code or for headers of
// 56 bytes or more; otherwise it stays zero. Red, green and blue all zero is refused.
HRESULT ReadMasks(std::string_view bytes, uint32_t dibSize, BmpLayout& layout, std::string* error) {
  const size_t maskOffset = FileHeaderSize + 40;
  const int maskCount = layout.Compression == BiAlphaBitfields || dibSize >= 56 ? 4 : 3;
  if (bytes.size() < maskOffset + 4 * static_cast<size_t>(maskCount)) {
    return Fail(error, "BMP malformed: bit fields missing");
  }
  for (int i = 0; i < maskCount; ++i) layout.Masks[i] = ReadU32(bytes, maskOffset + 4 * i);
  if (layout.Masks[0] == 0 && layout.Masks[1] == 0 && layout.Masks[2] == 0) {
    return Fail(error, "BMP malformed: empty bit fields");
  }
  return D3D_OK;
}

// Masks for uncompressed 16 and 32-bit data: 5-5-5, and 8-8-8 in the low three bytes. Alpha stays
// zero here; for a plain 32-bit file the fourth byte is judged by PlainAlphaUsed.
void SetDefaultMasks(BmpLayout& layout) {
  if (layout.BitCount == 16) {
    layout.Masks[0] = 0x7C00;
    layout.Masks[1] = 0x03E0;
    layout.Masks[2] = 0x001F;
    layout.Masks[3] = 0;
  } else if (layout.BitCount == 32) {
    layout.Masks[0] = 0x00FF0000;
    layout.Masks[1] = 0x0000FF00;
    layout.Masks[2] = 0x000000FF;
    layout.Masks[3] = 0;
  }
}

// With requirePixels false, ReadBmpInfo can answer for a file whose pixel data is cut short;
// PixelsPresent still records whether that data is there.
HRESULT ParseLayout(std::string_view bytes, BmpLayout& layout, std::string* error, bool requirePixels) {
  // 26 bytes cover the file header plus the core header fields read below.
  if (bytes.size() < FileHeaderSize + 12 || bytes[0] != 'B' || bytes[1] != 'M') {
    return Fail(error, "BMP malformed: header too short");
  }
  layout.DataOffset = ReadU32(bytes, 10);
  const uint32_t dibSize = ReadU32(bytes, 14);
  int64_t width = 0;
  int64_t height = 0;
  // Core header: 16-bit unsigned sizes, no compression field and 3-byte palette entries.
  if (dibSize == 12) {
    width = ReadU16(bytes, 18);
    height = ReadU16(bytes, 20);
    layout.BitCount = ReadU16(bytes, 24);
    layout.PaletteEntrySize = 3;
  } else if (dibSize >= 40 && dibSize <= 124) {
    // The longer headers are read only after checking that the whole declared header is in the
    // input.
    if (bytes.size() < FileHeaderSize + dibSize) return Fail(error, "BMP malformed: header too short");
    // Sizes are signed 32-bit values widened to 64 bits, so negating the height cannot overflow.
    width = static_cast<int32_t>(ReadU32(bytes, 18));
    height = static_cast<int32_t>(ReadU32(bytes, 22));
    layout.BitCount = ReadU16(bytes, 28);
    layout.Compression = ReadU32(bytes, 30);
    layout.PaletteCount = ReadU32(bytes, 46);
  } else {
    return Fail(error, "BMP unsupported: unknown header size");
  }
  // A negative height means rows are stored top first: -4 becomes height 4 with TopDown set.
  if (height < 0) {
    layout.TopDown = true;
    height = -height;
  }
  if (width <= 0 || height <= 0) return Fail(error, "BMP malformed: zero or negative size");
  if (width > MaxImageSide() || height > MaxImageSide())
    return Fail(error, "BMP unsupported: image too large");
  layout.Width = static_cast<UINT>(width);
  layout.Height = static_cast<UINT>(height);

  const uint32_t bits = layout.BitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    return Fail(error, "BMP unsupported: bit depth");
  }
  if (layout.Compression == BiRle8 || layout.Compression == BiRle4) {
    return Fail(error, "BMP unsupported: run-length compression");
  }
  if (layout.Compression == BiBitfields || layout.Compression == BiAlphaBitfields) {
    if (bits != 16 && bits != 32) return Fail(error, "BMP malformed: bit fields need 16 or 32 bits");
    HRESULT hr = ReadMasks(bytes, dibSize, layout, error);
    if (FAILED(hr)) return hr;
  } else if (layout.Compression != BiRgb) {
    return Fail(error, "BMP unsupported: compression");
  } else {
    SetDefaultMasks(layout);
  }

  // A palette count of 0, or one above 2^bits, means the full 2^bits entries: an 8-bit file
  // declaring 300 gets 256.
  if (bits <= 8) {
    const uint32_t maxEntries = 1u << bits;
    if (layout.PaletteCount == 0 || layout.PaletteCount > maxEntries) layout.PaletteCount = maxEntries;
    layout.PaletteOffset = FileHeaderSize + dibSize;
    if (layout.Compression == BiBitfields && dibSize == 40) layout.PaletteOffset += 12;
    const size_t paletteEnd = layout.PaletteOffset + layout.PaletteEntrySize * layout.PaletteCount;
    if (paletteEnd > bytes.size()) {
      // Some writers list fewer entries than the depth allows; take what is there.
      const size_t available = bytes.size() > layout.PaletteOffset ? bytes.size() - layout.PaletteOffset : 0;
      layout.PaletteCount = static_cast<uint32_t>(available / layout.PaletteEntrySize);
      if (layout.PaletteCount == 0) return Fail(error, "BMP malformed: palette missing");
    }
  }
  // Rows are padded to 4-byte multiples. Width 3 at 24 bits is 72 bits, and (72 + 31) / 32 = 3
  // words, giving a stride of 12 bytes.
  layout.Stride = ((static_cast<size_t>(layout.Width) * bits + 31) / 32) * 4;
  const size_t dataSize = layout.Stride * layout.Height;
  // Testing the difference makes a DataOffset beyond the input fail instead of wrapping.
  layout.PixelsPresent = layout.DataOffset <= bytes.size() && bytes.size() - layout.DataOffset >= dataSize;
  if (requirePixels && !layout.PixelsPresent) return Fail(error, "BMP malformed: pixel data truncated");
  return D3D_OK;
}

// Reports the format D3DX would name for the file; decoding does not use it. 16-bit masks that
// match no known layout are reported as X1R5G5B5, or as A1R5G5B5 when the alpha mask is 0x8000.
D3DFORMAT FormatOf(const BmpLayout& layout, bool hasAlpha) {
  const uint32_t* m = layout.Masks;
  switch (layout.BitCount) {
    case 1:
    case 4:
    case 8:
      return D3DFMT_P8;
    case 16:
      if (m[0] == 0xF800 && m[1] == 0x07E0 && m[2] == 0x001F) return D3DFMT_R5G6B5;
      if (m[0] == 0x0F00 && m[1] == 0x00F0 && m[2] == 0x000F) {
        return m[3] == 0xF000 ? D3DFMT_A4R4G4B4 : D3DFMT_X4R4G4B4;
      }
      return m[3] == 0x8000 ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
    case 24:
      return D3DFMT_R8G8B8;
    default:
      return hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  }
}

// Scans the fourth byte of each pixel row by row, stepping by the padded stride, and stops at the
// first non-zero one. It needs PixelsPresent.
bool PlainAlphaUsed(std::string_view bytes, const BmpLayout& layout) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data()) + layout.DataOffset;
  for (UINT y = 0; y < layout.Height; ++y) {
    const uint8_t* row = data + layout.Stride * y;
    for (UINT x = 0; x < layout.Width; ++x) {
      if (row[x * 4 + 3] != 0) return true;
    }
  }
  return false;
}

// A plain 32-bit file has alpha only if its pixels are present and some fourth byte is non-zero,
// so ReadBmpInfo on a truncated file reports no alpha. Files with bit fields have alpha when the
// alpha mask is set. Other depths never do.
bool LayoutHasAlpha(std::string_view bytes, const BmpLayout& layout) {
  if (layout.BitCount == 32 && layout.Compression == BiRgb)
    return layout.PixelsPresent && PlainAlphaUsed(bytes, layout);
  return (layout.BitCount == 16 || layout.BitCount == 32) && layout.Masks[3] != 0;
}

void FillInfo(const BmpLayout& layout, bool hasAlpha, D3DXIMAGE_INFO& info) {
  info = D3DXIMAGE_INFO{};
  info.Width = layout.Width;
  info.Height = layout.Height;
  info.Depth = 1;
  info.MipLevels = 1;
  info.Format = FormatOf(layout, hasAlpha);
  info.ResourceType = D3DRTYPE_TEXTURE;
  info.ImageFileFormat = D3DXIFF_BMP;
}

// Always returns 256 opaque entries, so any index an 8-bit pixel holds is in range. Entries beyond
// PaletteCount stay opaque black. File entries are stored B, G, R.
std::vector<uint32_t> ReadPalette(std::string_view bytes, const BmpLayout& layout) {
  std::vector<uint32_t> palette(256, 0xFF000000u);
  for (uint32_t i = 0; i < layout.PaletteCount && i < 256; ++i) {
    const auto* entry =
        reinterpret_cast<const uint8_t*>(bytes.data()) + layout.PaletteOffset + layout.PaletteEntrySize * i;
    palette[i] = 0xFF000000u | (static_cast<uint32_t>(entry[2]) << 16) |
                 (static_cast<uint32_t>(entry[1]) << 8) | entry[0];
  }
  return palette;
}

// Pixels are packed from the high bits of each byte. At 4 bits perByte is 2, so pixel 0 uses shift
// 4 and pixel 1 shift 0. At 1 bit, pixel 0 uses shift 7.
void DecodeIndexedRow(const uint8_t* row, const BmpLayout& layout, const std::vector<uint32_t>& palette,
                      uint32_t* out) {
  const uint32_t bits = layout.BitCount;
  const uint32_t perByte = 8 / bits;
  const uint32_t mask = (1u << bits) - 1;
  for (UINT x = 0; x < layout.Width; ++x) {
    const uint8_t byte = row[x / perByte];
    const uint32_t shift = 8 - bits * (x % perByte + 1);
    out[x] = palette[(byte >> shift) & mask];
  }
}

// Each pixel is read little-endian (2 or 4 bytes), and MaskChannel scales each channel to 8 bits.
// With keepAlpha false, or no alpha mask, alpha is 0xFF.
void DecodeMaskedRow(const uint8_t* row, const BmpLayout& layout, bool keepAlpha, uint32_t* out) {
  const MaskChannel red(layout.Masks[0]);
  const MaskChannel green(layout.Masks[1]);
  const MaskChannel blue(layout.Masks[2]);
  const MaskChannel alpha(keepAlpha ? layout.Masks[3] : 0);
  const bool wide = layout.BitCount == 32;
  for (UINT x = 0; x < layout.Width; ++x) {
    uint32_t pixel;
    if (wide) {
      std::memcpy(&pixel, row + x * 4, 4);
    } else {
      pixel = static_cast<uint32_t>(row[x * 2] | (row[x * 2 + 1] << 8));
    }
    const uint32_t a = alpha.Present() ? alpha.Extract(pixel) : 0xFF;
    out[x] = (a << 24) | (red.Extract(pixel) << 16) | (green.Extract(pixel) << 8) | blue.Extract(pixel);
  }
}

// Bytes are stored B, G, R, and the result is opaque.
void Decode24Row(const uint8_t* row, UINT width, uint32_t* out) {
  for (UINT x = 0; x < width; ++x) {
    const uint8_t* p = row + x * 3;
    out[x] = 0xFF000000u | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
  }
}

// Copies the row as it stands: on a little-endian host the bytes B, G, R, A read as 0xAARRGGBB.
// Without alpha, the fourth byte is replaced by 0xFF.
void Decode32PlainRow(const uint8_t* row, UINT width, bool keepAlpha, uint32_t* out) {
  std::memcpy(out, row, static_cast<size_t>(width) * 4);
  if (!keepAlpha) {
    for (UINT x = 0; x < width; ++x) out[x] |= 0xFF000000u;
  }
}

}  // namespace

bool LooksLikeBmp(std::string_view bytes) {
  return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

HRESULT ReadBmpInfo(std::string_view bytes, D3DXIMAGE_INFO* info, std::string* error) {
  BmpLayout layout;
  HRESULT hr = ParseLayout(bytes, layout, error, false);
  if (FAILED(hr)) return hr;
  FillInfo(layout, LayoutHasAlpha(bytes, layout), *info);
  return D3D_OK;
}

HRESULT DecodeBmp(std::string_view bytes, DecodedImage* image, std::string* error) {
  BmpLayout layout;
  HRESULT hr = ParseLayout(bytes, layout, error, true);
  if (FAILED(hr)) return hr;
  const bool hasAlpha = LayoutHasAlpha(bytes, layout);
  FillInfo(layout, hasAlpha, image->Info);
  image->HasAlpha = hasAlpha;
  image->AlphaOnly = false;
  image->Levels.assign(1, ImagePixels{});
  ImagePixels& pixels = image->Levels[0];
  pixels.Width = layout.Width;
  pixels.Height = layout.Height;
  // Rows are appended to room made without clearing it: every pixel is written once.
  ReserveUntouched(pixels.Argb, static_cast<size_t>(layout.Width) * layout.Height);
  std::vector<uint32_t> row(layout.Width);

  std::vector<uint32_t> palette;
  if (layout.BitCount <= 8) palette = ReadPalette(bytes, layout);
  // Uncompressed 32-bit data with the default 8-8-8 masks can be copied a whole row at a time.
  const bool plain32 = layout.BitCount == 32 && layout.Compression == BiRgb && layout.Masks[0] == 0x00FF0000;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data()) + layout.DataOffset;
  for (UINT y = 0; y < layout.Height; ++y) {
    // Bottom-up files store the last row first: with height 4, output row 0 comes from source row
    // 3.
    const UINT sourceRow = layout.TopDown ? y : layout.Height - 1 - y;
    const uint8_t* in = data + layout.Stride * sourceRow;
    if (layout.BitCount <= 8) {
      DecodeIndexedRow(in, layout, palette, row.data());
    } else if (layout.BitCount == 24) {
      Decode24Row(in, layout.Width, row.data());
    } else if (plain32) {
      Decode32PlainRow(in, layout.Width, hasAlpha, row.data());
    } else {
      DecodeMaskedRow(in, layout, hasAlpha, row.data());
    }
    pixels.Argb.insert(pixels.Argb.end(), row.begin(), row.end());
  }
  return D3D_OK;
}

// A 14-byte file header and a 124-byte V5 header put the pixels at byte 138. The masks put alpha
// in the top byte and blue in the bottom, matching the ARGB values EncodeBmp32 copies on a
// little-endian host.
std::string Bmp32Header(UINT width, UINT height) {
  constexpr uint32_t V5HeaderSize = 124;
  const uint32_t dataOffset = FileHeaderSize + V5HeaderSize;
  const uint32_t dataSize = width * height * 4;
  std::string out;
  out.reserve(dataOffset);
  out += "BM";
  AppendU32(out, dataOffset + dataSize);
  AppendU32(out, 0);
  AppendU32(out, dataOffset);
  AppendU32(out, V5HeaderSize);
  AppendU32(out, width);
  AppendU32(out, height);  // positive: bottom-up, which every reader handles
  AppendU16(out, 1);
  AppendU16(out, 32);
  AppendU32(out, BiBitfields);
  AppendU32(out, dataSize);
  AppendU32(out, 2835);  // 72 dpi
  AppendU32(out, 2835);
  AppendU32(out, 0);
  AppendU32(out, 0);
  AppendU32(out, 0x00FF0000);
  AppendU32(out, 0x0000FF00);
  AppendU32(out, 0x000000FF);
  AppendU32(out, 0xFF000000);
  AppendU32(out, 0x73524742);  // 'sRGB'
  out.append(36 + 12, '\0');   // end points and gamma, unused for sRGB
  AppendU32(out, 4);           // rendering intent: images
  AppendU32(out, 0);           // profile data
  AppendU32(out, 0);           // profile size
  AppendU32(out, 0);           // reserved
  return out;
}

std::string EncodeBmp32(const ImagePixels& image) {
  std::string out = Bmp32Header(image.Width, image.Height);
  out.reserve(out.size() + static_cast<size_t>(image.Width) * image.Height * 4);
  // Counts down from the last row so rows come out bottom first. The test-then-decrement form
  // stops at row 0 and writes nothing for height 0.
  for (UINT y = image.Height; y-- > 0;) {
    const char* row = reinterpret_cast<const char*>(image.Argb.data() + static_cast<size_t>(y) * image.Width);
    out.append(row, static_cast<size_t>(image.Width) * 4);
  }
  return out;
}

}  // namespace zarv::platform
