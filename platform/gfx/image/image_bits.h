// Little helpers shared by the image readers: bounded little-endian reads and channel
// extraction by bit mask.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarv::platform {

// Little-endian: bytes 01 02 03 04 at offset give 0x04030201. There is no bounds check, so callers
// must first make sure offset + 4 fits in bytes.
inline uint32_t ReadU32(std::string_view bytes, size_t offset) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + offset;
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline uint16_t ReadU16(std::string_view bytes, size_t offset) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + offset;
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Writes the low 16 bits of value, low byte first. Higher bits are dropped, so AppendU32 passes
// each half separately.
inline void AppendU16(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

inline void AppendU32(std::string& out, uint32_t value) {
  AppendU16(out, value & 0xFFFF);
  AppendU16(out, value >> 16);
}

// One colour channel described by a bit mask, scaled to 8 bits.
struct MaskChannel {
  uint32_t Mask = 0;
  int Shift = 0;
  int Bits = 0;

  // Shift is the mask's lowest set bit and Bits the width counted from there: 0x03E0 gives Shift 5
  // and Bits 5. A zero mask leaves both at 0.
  explicit MaskChannel(uint32_t mask = 0) : Mask(mask) {
    if (mask != 0) {
      Shift = std::countr_zero(mask);
      Bits = std::popcount(mask >> Shift);
    }
  }
  bool Present() const { return Mask != 0; }
  uint32_t Extract(uint32_t pixel) const {
    if (Mask == 0) return 0;
    const uint32_t value = (pixel & Mask) >> Shift;
    if (Bits == 8) return value & 0xFF;
    // For channels wider than 8 bits only the top 8 are kept, so a 10-bit value drops its low 2
    // bits.
    if (Bits > 8) return (value >> (Bits - 8)) & 0xFF;
    // Narrow channels are scaled up with rounding: at 5 bits, 16 becomes (16 * 255 + 15) / 31 =
    // 132 and 31 becomes 255.
    const uint32_t maxValue = (1u << Bits) - 1;
    return ((value & maxValue) * 255 + maxValue / 2) / maxValue;
  }
};

}  // namespace zarv::platform
