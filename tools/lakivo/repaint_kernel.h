// The per-pixel step of the repaint bake: the painted bitmap, scaled and offset per
// channel, blended into the base texture through the mask; magenta keeps the base.
#pragma once

#include <cstdint>

namespace zarv::tools::lakivo {

// One 32-bit A8R8G8B8 image plane: `pitch` bytes from one row to the next.
struct TPixelPlane {
  const uint8_t* Bits = nullptr;
  int Pitch = 0;

  const uint32_t* Row(int y) const {
    return reinterpret_cast<const uint32_t*>(Bits + static_cast<long>(y) * Pitch);
  }
};

struct TRepaintPlanes {
  int Width = 0;
  int Height = 0;
  TPixelPlane Bitmap, Base, Alpha, Mask, Offset, Scale;  // Alpha.Bits may be null
};

// Nearest integer, halves to the even one, clamped to 0..255.
uint8_t RoundToByte(double value);

// One output channel: m x (b x s + off) + (1 - m) x base with every value / 255, in
// doubles in that order, times 255, rounded half to even and clamped to 0..255.
uint8_t RepaintChannel(uint8_t bitmap, uint8_t base, uint8_t mask, uint8_t offset, uint8_t scale);

// One output pixel from the six input pixels (alphaPixel is ignored without an alpha image).
uint32_t RepaintPixel(uint32_t bitmap, uint32_t base, bool hasAlpha, uint32_t alphaPixel, uint32_t mask,
                      uint32_t offset, uint32_t scale);

// Rows [firstRow, endRow) of the output.
void BakeRepaintRows(const TRepaintPlanes& in, uint8_t* outBits, int outPitch, int firstRow, int endRow);

// The whole image, split over the machine's cores when it is large (rows are independent).
void BakeRepaint(const TRepaintPlanes& in, uint8_t* outBits, int outPitch);

}  // namespace zarv::tools::lakivo
