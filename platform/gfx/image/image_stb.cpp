// PNG, JPEG and TGA through stb_image, compiled here with only those three readers,
// without file access and with the image size bounded before anything is allocated.
#include <cstring>
#include <limits>
#include <string>

#include "platform/gfx/image/image_codec.h"

#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#define STBI_MAX_DIMENSIONS 16384
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image.h>

namespace zarv::platform {

#pragma GCC diagnostic pop

namespace {

HRESULT Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return D3DXERR_INVALIDDATA;
}

bool IsPng(std::string_view bytes) {
  return bytes.size() >= 8 && bytes.substr(0, 8) == "\x89PNG\r\n\x1a\n";
}

bool IsJpeg(std::string_view bytes) {
  return bytes.size() >= 3 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
         static_cast<uint8_t>(bytes[1]) == 0xD8 && static_cast<uint8_t>(bytes[2]) == 0xFF;
}

uint32_t BigEndian32(std::string_view bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
}

// An empty IDAT chunk is allowed and carries no pixels, but stb_image copies its zero bytes
// into a buffer it has not allocated yet when such a chunk comes first (a null pointer handed
// to memcpy). Such chunks are dropped from a copy, which decodes to the same image; a PNG
// without them is decoded as it stands, and a chunk list that runs past the end is left for
// stb_image to refuse. Calls visit(offset, size, empty data chunk) for each whole chunk and
// returns where the whole chunks end.
template <typename Visit>
size_t ForEachPngChunk(std::string_view png, const Visit& visit) {
  constexpr size_t kSignature = 8;
  constexpr size_t kChunkFrame = 12;  // length, type and CRC
  size_t at = kSignature;
  while (at + kChunkFrame <= png.size()) {
    const uint32_t length = BigEndian32(png, at);
    if (length > png.size() - at - kChunkFrame) break;
    visit(at, kChunkFrame + length, length == 0 && png.substr(at + 4, 4) == "IDAT");
    at += kChunkFrame + length;
  }
  return at;
}

// Empty when the PNG has no empty data chunk to drop.
std::string WithoutEmptyDataChunks(std::string_view png) {
  bool anyEmpty = false;
  ForEachPngChunk(png, [&](size_t, size_t, bool emptyData) { anyEmpty = anyEmpty || emptyData; });
  if (!anyEmpty) return {};
  std::string kept(png.substr(0, 8));
  const size_t end = ForEachPngChunk(png, [&](size_t at, size_t size, bool emptyData) {
    if (!emptyData) kept.append(png.substr(at, size));
  });
  kept.append(png.substr(end));
  return kept;
}

D3DXIMAGE_FILEFORMAT FileFormatOf(std::string_view bytes) {
  if (IsPng(bytes)) return D3DXIFF_PNG;
  if (IsJpeg(bytes)) return D3DXIFF_JPG;
  return D3DXIFF_TGA;
}

D3DFORMAT FormatOf(D3DXIMAGE_FILEFORMAT fileFormat, int components) {
  switch (components) {
    case 1:
      return D3DFMT_L8;
    case 2:
      return D3DFMT_A8L8;
    case 3:
      return fileFormat == D3DXIFF_JPG ? D3DFMT_X8R8G8B8 : D3DFMT_R8G8B8;
    default:
      return D3DFMT_A8R8G8B8;
  }
}

const char* FormatName(D3DXIMAGE_FILEFORMAT fileFormat) {
  switch (fileFormat) {
    case D3DXIFF_PNG:
      return "PNG";
    case D3DXIFF_JPG:
      return "JPEG";
    default:
      return "TGA";
  }
}

HRESULT ReadHeader(std::string_view bytes, D3DXIMAGE_INFO& info, int& components, std::string* error) {
  const D3DXIMAGE_FILEFORMAT fileFormat = FileFormatOf(bytes);
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    return Fail(error, std::string(FormatName(fileFormat)) + " unsupported: file too large");
  }
  int width = 0;
  int height = 0;
  if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                             &width, &height, &components)) {
    if (fileFormat == D3DXIFF_TGA) return Fail(error, "Image unsupported: unknown file format");
    return Fail(error, std::string(FormatName(fileFormat)) + " malformed: " + stbi_failure_reason());
  }
  if (width <= 0 || height <= 0)
    return Fail(error, std::string(FormatName(fileFormat)) + " malformed: zero size");
  if (static_cast<UINT>(width) > MaxImageSide() || static_cast<UINT>(height) > MaxImageSide()) {
    return Fail(error, std::string(FormatName(fileFormat)) + " unsupported: image too large");
  }
  info = D3DXIMAGE_INFO{};
  info.Width = static_cast<UINT>(width);
  info.Height = static_cast<UINT>(height);
  info.Depth = 1;
  info.MipLevels = 1;
  info.Format = FormatOf(fileFormat, components);
  info.ResourceType = D3DRTYPE_TEXTURE;
  info.ImageFileFormat = fileFormat;
  return D3D_OK;
}

}  // namespace

HRESULT ReadStbInfo(std::string_view bytes, D3DXIMAGE_INFO* info, std::string* error) {
  int components = 0;
  return ReadHeader(bytes, *info, components, error);
}

HRESULT DecodeStb(std::string_view bytes, DecodedImage* image, std::string* error) {
  int components = 0;
  HRESULT hr = ReadHeader(bytes, image->Info, components, error);
  if (FAILED(hr)) return hr;
  int width = 0;
  int height = 0;
  int fileComponents = 0;
  const std::string cleaned = IsPng(bytes) ? WithoutEmptyDataChunks(bytes) : std::string();
  const std::string_view decoded = cleaned.empty() ? bytes : std::string_view(cleaned);
  stbi_uc* rgba =
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(decoded.data()),
                            static_cast<int>(decoded.size()), &width, &height, &fileComponents, 4);
  if (!rgba) {
    return Fail(
        error, std::string(FormatName(image->Info.ImageFileFormat)) + " malformed: " + stbi_failure_reason());
  }
  if (static_cast<UINT>(width) != image->Info.Width || static_cast<UINT>(height) != image->Info.Height) {
    stbi_image_free(rgba);
    return Fail(error,
                std::string(FormatName(image->Info.ImageFileFormat)) + " malformed: inconsistent size");
  }
  image->HasAlpha = components == 2 || components == 4;
  image->AlphaOnly = false;
  image->Levels.assign(1, ImagePixels{});
  ImagePixels& pixels = image->Levels[0];
  pixels.Width = image->Info.Width;
  pixels.Height = image->Info.Height;
  pixels.Argb.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < pixels.Argb.size(); ++i) {
    const stbi_uc* p = rgba + i * 4;
    pixels.Argb[i] = (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[0]) << 16) |
                     (static_cast<uint32_t>(p[1]) << 8) | p[2];
  }
  stbi_image_free(rgba);
  return D3D_OK;
}

}  // namespace zarv::platform
