// Image files in memory: reading BMP, DDS, PNG, JPEG and TGA into 32-bit ARGB pixels,
// writing 32-bit BMP and DDS, and scaling with the D3DX filters.
//
// Readers:
// - BMP (image_bmp.cpp): 1, 4 and 8 bit with palette, 16 bit (5-5-5 or bit fields),
//   24 bit, 32 bit (bit fields, or plain with the fourth byte taken as alpha unless it is
//   zero everywhere); core, 40-byte and V2 to V5 headers; bottom-up and top-down rows.
//   Run-length and embedded JPEG/PNG compression are reported as unsupported.
// - DDS (image_dds.cpp): plain 2D textures with their mip levels; uncompressed formats
//   described by bit masks (A8R8G8B8, X8R8G8B8, R5G6B5, A1R5G5B5, A4R4G4B4, L8, A8 and
//   other mask layouts of 8 to 32 bits) and DXT1, DXT3, DXT5 through libsquish. Cube
//   maps, volumes, DXT2/DXT4 and the DX10 extension header are unsupported.
// - PNG, JPEG and TGA through stb_image (image_stb.cpp).
//
// ReadImageInfo reads headers only (as D3DX does), so a file whose pixel data is cut
// short has information but does not decode.
// Every reader checks sizes against the input before it allocates, refuses images
// with a side above MaxImageSide(), and answers malformed or unsupported input with
// D3DXERR_INVALIDDATA and a message that tells which of the two it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/device/d3d9_types.h"

namespace zarv::platform {

struct ImagePixels {
  UINT Width = 0;
  UINT Height = 0;
  std::vector<uint32_t> Argb;  // Width x Height values, rows top first

  uint32_t At(UINT x, UINT y) const { return Argb[static_cast<size_t>(y) * Width + x]; }
};

struct DecodedImage {
  D3DXIMAGE_INFO Info;              // as the file describes itself
  bool HasAlpha = false;            // the alpha channel carries information
  bool AlphaOnly = false;           // the file holds alpha only (A8); colour reads as black
  std::vector<ImagePixels> Levels;  // top level first; only DDS files bring more than one
};

// Largest image side accepted by the readers (D3DMaxTextureSize unless lowered, for
// example by fuzz targets that must stay within a small memory budget).
UINT MaxImageSide();
void SetMaxImageSide(UINT side);

HRESULT ReadImageInfo(std::string_view bytes, D3DXIMAGE_INFO* info, std::string* error);
// levelLimit: how many levels of a DDS file to decode (0 = all).
HRESULT DecodeImage(std::string_view bytes, DecodedImage* image, std::string* error, UINT levelLimit = 0);

// The per-format entries behind the two functions above.
bool LooksLikeBmp(std::string_view bytes);
bool LooksLikeDds(std::string_view bytes);
HRESULT ReadBmpInfo(std::string_view bytes, D3DXIMAGE_INFO* info, std::string* error);
HRESULT DecodeBmp(std::string_view bytes, DecodedImage* image, std::string* error);
HRESULT ReadDdsInfo(std::string_view bytes, D3DXIMAGE_INFO* info, std::string* error);
HRESULT DecodeDds(std::string_view bytes, DecodedImage* image, std::string* error, UINT levelLimit = 0);
// PNG, JPEG or TGA.
HRESULT ReadStbInfo(std::string_view bytes, D3DXIMAGE_INFO* info, std::string* error);
HRESULT DecodeStb(std::string_view bytes, DecodedImage* image, std::string* error);

// 32-bit bottom-up BMP with a V5 header whose bit fields include alpha, so that both
// this reader and common viewers keep the alpha channel.
std::string EncodeBmp32(const ImagePixels& image);
// The headers EncodeBmp32 writes before the rows (bottom row first, width x 4 bytes each).
std::string Bmp32Header(UINT width, UINT height);
// Uncompressed A8R8G8B8 DDS of the given levels (top level first).
std::string EncodeDdsArgb(const std::vector<ImagePixels>& levels);

// Scaling with a D3DX_FILTER_* kind (flags such as DITHER or MIRROR are ignored):
// NONE copies the overlap and leaves the rest transparent black, POINT takes the
// nearest pixel, LINEAR interpolates between the nearest two, TRIANGLE weighs every
// covered source pixel with a tent as wide as the scale (D3DX_DEFAULT means TRIANGLE),
// BOX averages the covered area.
ImagePixels ResizeImage(const ImagePixels& source, UINT width, UINT height, DWORD filter);
// The next mip level: half the size (at least 1), each pixel the mean of the 2 x 2
// pixels it covers.
ImagePixels HalveImage(const ImagePixels& source);
// Next mip level with a D3DX filter (BOX, TRIANGLE and D3DX_DEFAULT halve; others
// resize with that filter).
ImagePixels NextMipLevel(const ImagePixels& source, DWORD filter);

}  // namespace zarv::platform
