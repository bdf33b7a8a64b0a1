// The base type names of Direct3D 9 (DWORD, UINT, BOOL, HWND, RECT, ...) that every
// other Direct3D-style declaration is written in.
#pragma once

#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

namespace zarv::platform {

using DWORD = uint32_t;
using UINT = uint32_t;
using ULONG = uint32_t;
using INT = int32_t;
using LONG = int32_t;
using BOOL = int32_t;
using WORD = uint16_t;
using BYTE = uint8_t;
using FLOAT = float;
using LPCSTR = const char*;
using LPSTR = char*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

using D3DVECTOR = D3DXVECTOR3;
using D3DMATRIX = D3DXMATRIX;

// What a window handle stands for here: the host's drawing target (see d3d9_device.h).
class D3DWindow;
using HWND = D3DWindow*;

struct RECT {
  LONG left = 0, top = 0, right = 0, bottom = 0;
};

struct D3DRECT {
  LONG x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct PALETTEENTRY {
  BYTE peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
};

constexpr DWORD MAKEFOURCC(char a, char b, char c, char d) {
  return static_cast<DWORD>(static_cast<uint8_t>(a)) | (static_cast<DWORD>(static_cast<uint8_t>(b)) << 8) |
         (static_cast<DWORD>(static_cast<uint8_t>(c)) << 16) |
         (static_cast<DWORD>(static_cast<uint8_t>(d)) << 24);
}

}  // namespace zarv::platform
