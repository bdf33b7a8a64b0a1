// Builders for small BMP and DDS files, so that tests state the exact bytes they feed
// to the readers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/image/image_bits.h"

namespace zarv::platform {

namespace testimages {

// Input to BuildBmp. Rows are given without padding and in file order, so with a positive Height
// the first row is the bottom of the picture.
struct BmpSpec {
  int32_t Width = 2;
  int32_t Height = 2;  // negative: top-down rows
  uint16_t BitCount = 24;
  uint32_t Compression = 0;
  uint32_t HeaderSize = 40;
  std::vector<uint32_t> Masks;    // written after a 40-byte header, or inside larger ones
  std::vector<uint32_t> Palette;  // 0x00RRGGBB entries
  std::vector<std::string> Rows;  // raw row bytes in file order, padding added here
};

inline std::string BuildBmp(const BmpSpec& spec) {
  std::string header;
  std::string dib;
  // The 12-byte core header stores width and height in 16 bits and has no compression,
  // colour-count or mask fields.
  if (spec.HeaderSize == 12) {
    AppendU32(dib, 12);
    AppendU16(dib, static_cast<uint16_t>(spec.Width));
    AppendU16(dib, static_cast<uint16_t>(spec.Height));
    AppendU16(dib, 1);
    AppendU16(dib, spec.BitCount);
  } else {
    // After the first 40 bytes come the masks, then zero fill up to HeaderSize. In a 108-byte
    // header the masks land in its mask fields; with HeaderSize 40 they follow the header and the
    // DIB grows past 40 bytes.
    AppendU32(dib, spec.HeaderSize);
    AppendU32(dib, static_cast<uint32_t>(spec.Width));
    AppendU32(dib, static_cast<uint32_t>(spec.Height));
    AppendU16(dib, 1);
    AppendU16(dib, spec.BitCount);
    AppendU32(dib, spec.Compression);
    AppendU32(dib, 0);
    AppendU32(dib, 0);
    AppendU32(dib, 0);
    // The colours-used field is the palette length.
    AppendU32(dib, static_cast<uint32_t>(spec.Palette.size()));
    AppendU32(dib, 0);
    for (uint32_t mask : spec.Masks) AppendU32(dib, mask);
    while (dib.size() < spec.HeaderSize) dib.push_back('\0');
  }
  std::string palette;
  // Each entry is stored blue, green, red, plus a fourth zero byte except after a core header.
  for (uint32_t entry : spec.Palette) {
    palette.push_back(static_cast<char>(entry & 0xFF));
    palette.push_back(static_cast<char>((entry >> 8) & 0xFF));
    palette.push_back(static_cast<char>((entry >> 16) & 0xFF));
    if (spec.HeaderSize != 12) palette.push_back('\0');
  }
  std::string pixels;
  // Each row is padded to a multiple of four bytes. pixels is already aligned before every row, so
  // padding the total pads only the row just added.
  for (const std::string& row : spec.Rows) {
    pixels += row;
    while (pixels.size() % 4 != 0) pixels.push_back('\0');
  }
  // Pixel data starts after the 14-byte file header, the DIB header and the palette. The file
  // header holds the total size and this offset.
  const uint32_t offset = static_cast<uint32_t>(14 + dib.size() + palette.size());
  header = "BM";
  AppendU32(header, static_cast<uint32_t>(offset + pixels.size()));
  AppendU32(header, 0);
  AppendU32(header, offset);
  return header + dib + palette + pixels;
}

struct DdsSpec {
  uint32_t Width = 4;
  uint32_t Height = 4;
  uint32_t MipCount = 0;
  uint32_t PixelFlags = 0x40;  // DDPF_RGB
  uint32_t FourCC = 0;
  uint32_t BitCount = 32;
  uint32_t Masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
  uint32_t Caps2 = 0;
  std::string Data;
};

// Writes the magic and a 124-byte header with height stored before width. Flags 0x1007 mark caps,
// height, width and pixel format, and 0x20000 is added when MipCount is set.
inline std::string BuildDds(const DdsSpec& spec) {
  std::string out = "DDS ";
  AppendU32(out, 124);
  AppendU32(out, 0x1007 | (spec.MipCount ? 0x20000u : 0u));
  AppendU32(out, spec.Height);
  AppendU32(out, spec.Width);
  AppendU32(out, 0);
  AppendU32(out, 0);
  AppendU32(out, spec.MipCount);
  // Eleven reserved 32-bit words.
  out.append(44, '\0');
  AppendU32(out, 32);
  AppendU32(out, spec.PixelFlags);
  AppendU32(out, spec.FourCC);
  AppendU32(out, spec.BitCount);
  for (uint32_t mask : spec.Masks) AppendU32(out, mask);
  // Caps 0x1000 marks a texture. Caps2 lets a test ask for a cube map. The 12 trailing bytes fill
  // the remaining caps and reserved words.
  AppendU32(out, 0x1000);
  AppendU32(out, spec.Caps2);
  out.append(12, '\0');
  return out + spec.Data;
}

// Each int is narrowed to one char, so values 0..255 become those byte values.
inline std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

}  // namespace testimages

}  // namespace zarv::platform
