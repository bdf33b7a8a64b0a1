#include "tools/lakivo/repaint_kernel.h"

#include <algorithm>
#include <array>
#include <thread>
#include <vector>

namespace zarv::tools::lakivo {

namespace {

// v / 255 for every byte, computed once so the inner loop does no division.
const std::array<double, 256>& UnitTable() {
  static const std::array<double, 256> table = [] {
    std::array<double, 256> t{};
    for (int v = 0; v < 256; ++v) t[v] = static_cast<double>(v) / 255.0;
    return t;
  }();
  return table;
}

// Round half to even without a library call: adding and removing 2^52 + 2^51 leaves
// the integer that nearest-even rounding picks, for |x| < 2^51. (Strict IEEE arithmetic,
// which the build keeps, forbids folding the two steps away.)
inline double RoundHalfEven(double x) {
  constexpr double kShift = 6755399441055744.0;
  return (x + kShift) - kShift;
}

inline uint8_t ClampToByte(double rounded) {
  if (rounded <= 0) return 0;
  if (rounded >= 255) return 255;
  return static_cast<uint8_t>(rounded);
}

inline uint8_t RoundToByteInline(double value) {
  return ClampToByte(RoundHalfEven(value));
}

inline uint8_t Channel(const std::array<double, 256>& unit, unsigned b, unsigned base, unsigned m,
                       unsigned off, unsigned s) {
  const double mv = unit[m];
  const double value = mv * (unit[b] * unit[s] + unit[off]) + (1.0 - mv) * unit[base];
  return RoundToByteInline(value * 255.0);
}

inline unsigned Red(uint32_t p) {
  return (p >> 16) & 0xFF;
}
inline unsigned Green(uint32_t p) {
  return (p >> 8) & 0xFF;
}
inline unsigned Blue(uint32_t p) {
  return p & 0xFF;
}

constexpr uint32_t kMagentaRgb = 0x00FF00FF;

inline uint32_t Pixel(const std::array<double, 256>& unit, uint32_t b, uint32_t base, uint32_t alpha,
                      uint32_t m, uint32_t off, uint32_t s) {
  if ((b & 0x00FFFFFF) == kMagentaRgb) return (alpha << 24) | (base & 0x00FFFFFF);
  const uint32_t r = Channel(unit, Red(b), Red(base), Red(m), Red(off), Red(s));
  const uint32_t g = Channel(unit, Green(b), Green(base), Green(m), Green(off), Green(s));
  const uint32_t bl = Channel(unit, Blue(b), Blue(base), Blue(m), Blue(off), Blue(s));
  return (alpha << 24) | (r << 16) | (g << 8) | bl;
}

}  // namespace

uint8_t RoundToByte(double value) {
  return RoundToByteInline(value);
}

uint8_t RepaintChannel(uint8_t bitmap, uint8_t base, uint8_t mask, uint8_t offset, uint8_t scale) {
  return Channel(UnitTable(), bitmap, base, mask, offset, scale);
}

uint32_t RepaintPixel(uint32_t bitmap, uint32_t base, bool hasAlpha, uint32_t alphaPixel, uint32_t mask,
                      uint32_t offset, uint32_t scale) {
  return Pixel(UnitTable(), bitmap, base, hasAlpha ? Red(alphaPixel) : 255u, mask, offset, scale);
}

namespace {

// The same result as Channel, in integers. With every input a byte, value x 255 is the
// fraction N / 65025 with N = m(bs + 255 off) + 255 (255 - m) base. That fraction is never
// a half (2N is even, 65025 times an odd number is odd) and so lies at least 1/130050 from
// one, while the double evaluation errs by less than 1e-12: both round to the same integer,
// which is floor((2N + 65025) / 130050).
inline uint32_t ChannelExact(uint32_t b, uint32_t base, uint32_t m, uint32_t off, uint32_t s) {
  const uint32_t n = m * (b * s + 255 * off) + 255 * (255 - m) * base;
  const uint32_t rounded = (2 * n + 65025) / 130050;
  return rounded > 255 ? 255 : rounded;
}

// The alpha choice is a template argument, not a test per pixel: a load that may not
// happen keeps the compiler from vectorising the loop, and vectorised it is several
// times faster.
template <bool HasAlpha>
inline void BakeRow(const uint32_t* __restrict b, const uint32_t* __restrict base,
                    const uint32_t* __restrict a, const uint32_t* __restrict m,
                    const uint32_t* __restrict off, const uint32_t* __restrict s, uint32_t* __restrict out,
                    int width) {
  for (int x = 0; x < width; ++x) {
    uint32_t alpha = 255u;
    if constexpr (HasAlpha) alpha = Red(a[x]);
    const uint32_t bp = b[x], basep = base[x], mp = m[x], offp = off[x], sp = s[x];
    const uint32_t r = ChannelExact(Red(bp), Red(basep), Red(mp), Red(offp), Red(sp));
    const uint32_t g = ChannelExact(Green(bp), Green(basep), Green(mp), Green(offp), Green(sp));
    const uint32_t bl = ChannelExact(Blue(bp), Blue(basep), Blue(mp), Blue(offp), Blue(sp));
    const uint32_t painted = (r << 16) | (g << 8) | bl;
    const uint32_t rgb = (bp & 0x00FFFFFF) == kMagentaRgb ? (basep & 0x00FFFFFF) : painted;
    out[x] = (alpha << 24) | rgb;
  }
}

}  // namespace

// Built twice, for AVX2 and for any x86-64, the machine choosing at load time: twice the
// lanes per instruction, and the same integer arithmetic, so the same bytes.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__linux__)
__attribute__((target_clones("avx2", "default")))
#endif
void BakeRepaintRows(const TRepaintPlanes& in, uint8_t* outBits, int outPitch, int firstRow, int endRow) {
  const bool hasAlpha = in.Alpha.Bits != nullptr;
  for (int y = firstRow; y < endRow; ++y) {
    auto* out = reinterpret_cast<uint32_t*>(outBits + static_cast<long>(y) * outPitch);
    if (hasAlpha) {
      BakeRow<true>(in.Bitmap.Row(y), in.Base.Row(y), in.Alpha.Row(y), in.Mask.Row(y), in.Offset.Row(y),
                    in.Scale.Row(y), out, in.Width);
    } else {
      BakeRow<false>(in.Bitmap.Row(y), in.Base.Row(y), nullptr, in.Mask.Row(y), in.Offset.Row(y),
                     in.Scale.Row(y), out, in.Width);
    }
  }
}

void BakeRepaint(const TRepaintPlanes& in, uint8_t* outBits, int outPitch) {
  constexpr long kPixelsPerThread = 1 << 18;
  const long pixels = static_cast<long>(in.Width) * in.Height;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const int threads = static_cast<int>(std::min<long>(cores, std::max<long>(1, pixels / kPixelsPerThread)));
  if (threads <= 1 || in.Height < 2) {
    BakeRepaintRows(in, outBits, outPitch, 0, in.Height);
    return;
  }
  std::vector<std::thread> workers;
  const int rowsPerThread = (in.Height + threads - 1) / threads;
  for (int t = 1; t < threads; ++t) {
    const int first = t * rowsPerThread;
    const int end = std::min(in.Height, first + rowsPerThread);
    if (first < end) workers.emplace_back(BakeRepaintRows, std::cref(in), outBits, outPitch, first, end);
  }
  BakeRepaintRows(in, outBits, outPitch, 0, std::min(in.Height, rowsPerThread));
  for (auto& w : workers) w.join();
}

}  // namespace zarv::tools::lakivo
