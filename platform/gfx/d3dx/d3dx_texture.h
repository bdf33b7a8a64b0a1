// The D3DX texture functions: create, load from a file or from memory, read image
// information, regenerate mip levels, save.
//
// Loading decodes the whole file (see image_codec.h for the formats), scales the top
// level to the requested size with the given filter and fills the mip chain: levels of
// a DDS file are taken as they are when the texture has the file's size, every other
// level is made from the one above with the mip filter. With format D3DFMT_UNKNOWN the
// texture is A8 for alpha-only files, A8R8G8B8 for images with alpha and X8R8G8B8 for
// the others; any other requested format becomes the nearest of those three. Size
// arguments follow D3DX: 0 or D3DX_DEFAULT take the file's size rounded up to a power of
// two, D3DX_DEFAULT_NONPOW2 and D3DX_FROM_FILE the file's size as it is.
//
// File names are content paths (platform/fs). Failures return an error code and leave
// the reason in D3DXLastErrorText().
#pragma once

#include <string>

#include "platform/gfx/device/d3d9_device.h"

namespace zarv::platform {

// Why the last failing D3DX call of this layer failed. After a success it is empty,
// unless the call left part of a file out (a mesh load that skipped a block it could
// not use keeps its warning here).
const std::string& D3DXLastErrorText();
void SetD3DXLastErrorText(std::string text);

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture);

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, LPCSTR srcFile, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                     DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                     D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                     IDirect3DTexture9** texture);
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* srcData, UINT srcDataSize,
                                            UINT width, UINT height, UINT mipLevels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                            D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                            IDirect3DTexture9** texture);
// All arguments D3DX_DEFAULT, format from the file, managed pool.
HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, LPCSTR srcFile, IDirect3DTexture9** texture);
HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, const void* srcData, UINT srcDataSize,
                                          IDirect3DTexture9** texture);

HRESULT D3DXGetImageInfoFromFileA(LPCSTR srcFile, D3DXIMAGE_INFO* srcInfo);
HRESULT D3DXGetImageInfoFromFileInMemory(const void* srcData, UINT srcDataSize, D3DXIMAGE_INFO* srcInfo);

// Remakes every level below srcLevel (D3DX_DEFAULT = 0) from the one above it with
// filter (D3DX_DEFAULT = box).
HRESULT D3DXFilterTexture(IDirect3DBaseTexture9* texture, const PALETTEENTRY* palette, UINT srcLevel,
                          DWORD filter);

// D3DXIFF_BMP writes the top level as a 32-bit bitmap with alpha; D3DXIFF_DDS writes
// every level uncompressed as A8R8G8B8. Other file formats are not supported.
HRESULT D3DXSaveTextureToFileA(LPCSTR destFile, D3DXIMAGE_FILEFORMAT destFormat,
                               IDirect3DBaseTexture9* srcTexture, const PALETTEENTRY* srcPalette);
HRESULT D3DXSaveTextureToFileInMemory(ID3DXBuffer** destBuf, D3DXIMAGE_FILEFORMAT destFormat,
                                      IDirect3DBaseTexture9* srcTexture, const PALETTEENTRY* srcPalette);

}  // namespace zarv::platform
