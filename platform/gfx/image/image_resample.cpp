// Image scaling: separable filters with integer weights, one pass per axis, so that a
// 4096 x 4096 image is scaled in a fraction of a second.
#include <algorithm>
#include <cmath>

#include "platform/gfx/image/image_codec.h"
#include "platform/memory/large_buffers.h"

namespace zarv::platform {

namespace {

// Weights are fixed point with 14 fraction bits, so WeightOne (16384) stands for 1.0. Because the
// weights of one destination pixel sum to WeightOne, a channel sum is at most 255 x 16384 and fits
// in int32_t.
constexpr int WeightBits = 14;
constexpr int32_t WeightOne = 1 << WeightBits;

// For each destination index: the source taps and their weights (summing to WeightOne).
struct Taps {
  // Flattened layout: destination i uses entries First[i] to First[i] + Count[i] - 1 of Source and
  // Weight. BuildTaps pushes them in destination order, so First only rises.
  std::vector<uint32_t> First;   // first tap per destination index
  std::vector<uint32_t> Count;   // taps per destination index
  std::vector<uint32_t> Source;  // source index per tap
  std::vector<int32_t> Weight;   // weight per tap
};

// Only the low byte selects the filter, and higher flag bits are ignored. D3DX_DEFAULT, and any
// low byte outside the NONE..BOX range, fall back to the triangle filter.
DWORD FilterKind(DWORD filter) {
  if (filter == D3DX_DEFAULT) return D3DX_FILTER_TRIANGLE;
  const DWORD kind = filter & 0xFF;
  return kind >= D3DX_FILTER_NONE && kind <= D3DX_FILTER_BOX ? kind : D3DX_FILTER_TRIANGLE;
}

// Weight falls linearly from 1 at distance 0 to 0 at the radius and beyond. For example, distance
// 0.5 with radius 2 gives 0.75.
double Tent(double distance, double radius) {
  return std::max(0.0, 1.0 - std::fabs(distance) / radius);
}

// Length of the overlap between source pixel [s - 0.5, s + 0.5] and the window center ± halfWidth.
// For example, s = 1, center 1.5 and halfWidth 1 give 1.0, and s = 3 gives 0.
double BoxOverlap(double sourceIndex, double center, double halfWidth) {
  const double low = std::max(sourceIndex - 0.5, center - halfWidth);
  const double high = std::min(sourceIndex + 0.5, center + halfWidth);
  return std::max(0.0, high - low);
}

// Appends the taps of one destination pixel and needs raw to be non-empty with a positive total,
// which BuildTaps ensures. Each weight is divided by the total and rounded to fixed point. The
// rounding remainder goes to the largest tap, the earliest one on ties, so the weights sum to
// exactly WeightOne and a flat image stays flat. For example, three equal weights round to 5461
// each, which sum to 16383, so the first becomes 5462.
void AddNormalisedTaps(Taps& taps, const std::vector<std::pair<uint32_t, double>>& raw) {
  double total = 0;
  for (const auto& [index, weight] : raw) total += weight;
  taps.First.push_back(static_cast<uint32_t>(taps.Source.size()));
  taps.Count.push_back(static_cast<uint32_t>(raw.size()));
  int32_t sum = 0;
  size_t largest = taps.Source.size();
  for (const auto& [index, weight] : raw) {
    const auto scaled = static_cast<int32_t>(std::lround(weight / total * WeightOne));
    // largest starts at the index of this pixel's first tap, and the equality test claims that tap
    // on the first pass, before Weight[largest] is ever read.
    if (taps.Source.size() == largest || scaled > taps.Weight[largest]) largest = taps.Source.size();
    taps.Source.push_back(index);
    taps.Weight.push_back(scaled);
    sum += scaled;
  }
  taps.Weight[largest] += WeightOne - sum;
}

// Builds the taps of one axis; scale is the number of source pixels per destination pixel.
Taps BuildTaps(UINT sourceSize, UINT destSize, DWORD kind) {
  Taps taps;
  const double scale = static_cast<double>(sourceSize) / destSize;
  std::vector<std::pair<uint32_t, double>> raw;
  for (UINT i = 0; i < destSize; ++i) {
    raw.clear();
    // Maps the destination pixel centre into source coordinates, where pixel centres sit at
    // integers. Shrinking 4 to 2 (scale 2) gives centres 0.5 and 2.5.
    const double center = (i + 0.5) * scale - 0.5;
    if (kind == D3DX_FILTER_POINT) {
      // Point sampling takes the source pixel that contains the destination centre. Enlarging 2 to
      // 4 (scale 0.5) gives floor(0.25, 0.75, 1.25, 1.75), which is 0, 0, 1, 1.
      const auto nearest =
          static_cast<uint32_t>(std::min<double>(sourceSize - 1, std::floor((i + 0.5) * scale)));
      raw.emplace_back(nearest, 1.0);
    } else {
      const bool box = kind == D3DX_FILTER_BOX;
      // The tent spans one source pixel when enlarging or for the linear filter. When shrinking,
      // the triangle widens to scale so that every source pixel contributes.
      const double radius = (kind == D3DX_FILTER_LINEAR || scale <= 1.0) ? 1.0 : scale;
      // The box window's half width is never below half a pixel. reach adds 0.5 because a source
      // pixel extends half a pixel either side of its index.
      const double reach = box ? std::max(0.5, scale / 2) + 0.5 : radius;
      const auto low = static_cast<int64_t>(std::floor(center - reach));
      const auto high = static_cast<int64_t>(std::ceil(center + reach));
      for (int64_t s = low; s <= high; ++s) {
        const double weight = box ? BoxOverlap(static_cast<double>(s), center, std::max(0.5, scale / 2))
                                  : Tent(static_cast<double>(s) - center, radius);
        if (weight <= 0) continue;
        // Taps outside the image are clamped to the edge pixel, which repeats it. Because s rises,
        // the clamped indices never fall, so a repeat can only match the last entry and is merged
        // into it.
        const auto clamped = static_cast<uint32_t>(std::clamp<int64_t>(s, 0, sourceSize - 1));
        // Example: triangle, 4 to 2, destination 0 (center 0.5, radius 2). Here s = -1 (0.25) and
        // s = 0 (0.75) both land on pixel 0, giving raw (0, 1.0), (1, 0.75), (2, 0.25), which
        // normalise to 8192, 6144 and 2048.
        if (!raw.empty() && raw.back().first == clamped) {
          raw.back().second += weight;
        } else {
          raw.emplace_back(clamped, weight);
        }
      }
      // Falls back to the rounded nearest pixel, so AddNormalisedTaps never receives an empty
      // list.
      if (raw.empty())
        raw.emplace_back(static_cast<uint32_t>(std::clamp<double>(std::round(center), 0, sourceSize - 1)),
                         1.0);
    }
    AddNormalisedTaps(taps, raw);
  }
  return taps;
}

// The sums carry the WeightOne scale, so adding half of it before the shift rounds to nearest, and
// the clamp keeps each channel within 0..255. With the taps above on black, black, white, blue
// comes out as (2048 x 255 + 8192) >> 14 = 32.
uint32_t Pack(int32_t a, int32_t r, int32_t g, int32_t b) {
  auto channel = [](int32_t sum) {
    return static_cast<uint32_t>(std::clamp((sum + WeightOne / 2) >> WeightBits, 0, 255));
  };
  return (channel(a) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

// Horizontal pass: each row is filtered on its own, with taps indexed by destination x. The taps
// must have been built for source.Width to width.
ImagePixels ResizeRows(const ImagePixels& source, UINT width, const Taps& taps) {
  ImagePixels out;
  out.Width = width;
  out.Height = source.Height;
  out.Argb.resize(static_cast<size_t>(width) * source.Height);
  for (UINT y = 0; y < source.Height; ++y) {
    const uint32_t* row = source.Argb.data() + static_cast<size_t>(y) * source.Width;
    uint32_t* dest = out.Argb.data() + static_cast<size_t>(y) * width;
    for (UINT x = 0; x < width; ++x) {
      int32_t a = 0, r = 0, g = 0, b = 0;
      const uint32_t first = taps.First[x];
      for (uint32_t t = first; t < first + taps.Count[x]; ++t) {
        const uint32_t pixel = row[taps.Source[t]];
        const int32_t w = taps.Weight[t];
        a += w * static_cast<int32_t>(pixel >> 24);
        r += w * static_cast<int32_t>((pixel >> 16) & 0xFF);
        g += w * static_cast<int32_t>((pixel >> 8) & 0xFF);
        b += w * static_cast<int32_t>(pixel & 0xFF);
      }
      dest[x] = Pack(a, r, g, b);
    }
  }
  return out;
}

// Vertical pass: for each destination row, whole weighted source rows are added into sums, four
// channels per column. This reads memory row by row instead of down the columns. sums is cleared
// before each destination row.
ImagePixels ResizeColumns(const ImagePixels& source, UINT height, const Taps& taps) {
  ImagePixels out;
  out.Width = source.Width;
  out.Height = height;
  out.Argb.resize(static_cast<size_t>(source.Width) * height);
  std::vector<int32_t> sums(static_cast<size_t>(source.Width) * 4);
  for (UINT y = 0; y < height; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    const uint32_t first = taps.First[y];
    for (uint32_t t = first; t < first + taps.Count[y]; ++t) {
      const uint32_t* row = source.Argb.data() + static_cast<size_t>(taps.Source[t]) * source.Width;
      const int32_t w = taps.Weight[t];
      int32_t* sum = sums.data();
      for (UINT x = 0; x < source.Width; ++x, sum += 4) {
        const uint32_t pixel = row[x];
        sum[0] += w * static_cast<int32_t>(pixel >> 24);
        sum[1] += w * static_cast<int32_t>((pixel >> 16) & 0xFF);
        sum[2] += w * static_cast<int32_t>((pixel >> 8) & 0xFF);
        sum[3] += w * static_cast<int32_t>(pixel & 0xFF);
      }
    }
    uint32_t* dest = out.Argb.data() + static_cast<size_t>(y) * source.Width;
    const int32_t* sum = sums.data();
    for (UINT x = 0; x < source.Width; ++x, sum += 4) dest[x] = Pack(sum[0], sum[1], sum[2], sum[3]);
  }
  return out;
}

// Filter NONE: the top-left overlap is copied unchanged and the rest is left 0, which is
// transparent black. For example, 2x1 to 3x2 gives the two source pixels followed by four zeros.
ImagePixels CopyOverlap(const ImagePixels& source, UINT width, UINT height) {
  ImagePixels out;
  out.Width = width;
  out.Height = height;
  out.Argb.assign(static_cast<size_t>(width) * height, 0);
  const UINT copyWidth = std::min(width, source.Width);
  for (UINT y = 0; y < std::min(height, source.Height); ++y) {
    std::copy_n(source.Argb.data() + static_cast<size_t>(y) * source.Width, copyWidth,
                out.Argb.data() + static_cast<size_t>(y) * width);
  }
  return out;
}

uint32_t Average4(uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3) {
  // Two channels per 32-bit lane pair: each 16-bit half holds a sum of at most 4 x 255.
  const uint32_t lowPairs = (p0 & 0x00FF00FFu) + (p1 & 0x00FF00FFu) + (p2 & 0x00FF00FFu) + (p3 & 0x00FF00FFu);
  const uint32_t highPairs = ((p0 >> 8) & 0x00FF00FFu) + ((p1 >> 8) & 0x00FF00FFu) +
                             ((p2 >> 8) & 0x00FF00FFu) + ((p3 >> 8) & 0x00FF00FFu);
  // Adding 2 to each lane before shifting right by 2 rounds half up. The mask drops the bits that
  // the upper lane shifts into the lower one. For example, blue values 0x00 + 0x10 + 0x20 + 0xF0 =
  // 288 give 290 >> 2 = 72.
  const uint32_t low = ((lowPairs + 0x00020002u) >> 2) & 0x00FF00FFu;
  const uint32_t high = ((highPairs + 0x00020002u) >> 2) & 0x00FF00FFu;
  return low | (high << 8);
}

}  // namespace

// A same-size request returns a copy. When the width does not grow, rows are filtered first and
// columns second. When the width grows, the column pass runs first on the narrower source and the
// rows are widened last. An axis whose size stays the same skips its pass.
ImagePixels ResizeImage(const ImagePixels& source, UINT width, UINT height, DWORD filter) {
  if (source.Width == width && source.Height == height) return source;
  const DWORD kind = FilterKind(filter);
  if (kind == D3DX_FILTER_NONE) return CopyOverlap(source, width, height);
  // Shrinking first keeps the second pass small.
  if (width <= source.Width) {
    ImagePixels rows =
        width == source.Width ? source : ResizeRows(source, width, BuildTaps(source.Width, width, kind));
    if (height == rows.Height) return rows;
    return ResizeColumns(rows, height, BuildTaps(rows.Height, height, kind));
  }
  ImagePixels columns = height == source.Height
                            ? source
                            : ResizeColumns(source, height, BuildTaps(source.Height, height, kind));
  return ResizeRows(columns, width, BuildTaps(columns.Width, width, kind));
}

// Box-averages 2x2 blocks, and each output side is at least 1. Indexes clamp to the last row and
// column, so a side of 1 averages a pixel with itself, and an odd side drops the last source row
// or column.
ImagePixels HalveImage(const ImagePixels& source) {
  ImagePixels out;
  out.Width = std::max(1u, source.Width / 2);
  out.Height = std::max(1u, source.Height / 2);
  // Each row is appended once, to room that is not cleared first.
  ReserveUntouched(out.Argb, static_cast<size_t>(out.Width) * out.Height);
  // Scratch space for one output row, which is appended whole for each y.
  std::vector<uint32_t> dest(out.Width);
  const UINT lastX = source.Width - 1;
  const UINT lastY = source.Height - 1;
  for (UINT y = 0; y < out.Height; ++y) {
    const UINT y0 = std::min(2 * y, lastY);
    const UINT y1 = std::min(2 * y + 1, lastY);
    const uint32_t* row0 = source.Argb.data() + static_cast<size_t>(y0) * source.Width;
    const uint32_t* row1 = source.Argb.data() + static_cast<size_t>(y1) * source.Width;
    for (UINT x = 0; x < out.Width; ++x) {
      const UINT x0 = std::min(2 * x, lastX);
      const UINT x1 = std::min(2 * x + 1, lastX);
      dest[x] = Average4(row0[x0], row0[x1], row1[x0], row1[x1]);
    }
    out.Argb.insert(out.Argb.end(), dest.begin(), dest.end());
  }
  return out;
}

// Default, box and triangle take the fast 2x2 average. Point and linear resize to half size
// through ResizeImage, and none keeps only the top-left quarter by way of CopyOverlap.
ImagePixels NextMipLevel(const ImagePixels& source, DWORD filter) {
  const DWORD kind = FilterKind(filter);
  if (filter == D3DX_DEFAULT || kind == D3DX_FILTER_BOX || kind == D3DX_FILTER_TRIANGLE)
    return HalveImage(source);
  return ResizeImage(source, std::max(1u, source.Width / 2), std::max(1u, source.Height / 2), filter);
}

}  // namespace zarv::platform
