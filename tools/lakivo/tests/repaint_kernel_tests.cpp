/*
 * Tests the repaint arithmetic without files. RepaintChannel is checked against a double-precision
 * reference, both on hand-worked cases and on a large random sample. The tests also cover
 * RoundToByte's rounding, RepaintPixel's magenta and alpha rules, and BakeRepaint over whole
 * planes checked pixel by pixel against RepaintPixel. Any change to the kernel's arithmetic must
 * keep bit-for-bit agreement with ReferenceChannel.
 */
#include "tools/lakivo/repaint_kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace zarv::tools::lakivo {

namespace {

// The formula as written, evaluated the slow obvious way.
uint8_t ReferenceChannel(int b, int base, int m, int off, int s) {
  // All inputs are scaled to 0..1; the mask blends the scaled and offset bitmap over the base. For
  // the "mixed" case: mv = 0.2, 0.2 x (0.3076 + 0.0392) + 0.8 x 0.1961 = 0.2262, times 255 is
  // 57.69, which rounds to 58.
  const double mv = m / 255.0;
  const double value = mv * ((b / 255.0) * (s / 255.0) + off / 255.0) + (1.0 - mv) * (base / 255.0);
  // nearbyint in the default rounding mode sends halves to even, the rule RoundToByte is held to
  // below; the clamp handles overflow such as 255 + offset 200 = 455 -> 255.
  const double rounded = std::nearbyint(value * 255.0);
  return static_cast<uint8_t>(std::clamp(rounded, 0.0, 255.0));
}

uint32_t Argb(unsigned a, unsigned r, unsigned g, unsigned b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace

TEST(RepaintChannel, FormulaCases) {
  struct Case {
    int bitmap, base, mask, offset, scale, expected;
    const char* what;
  };
  const Case cases[] = {
      {200, 17, 255, 0, 255, 200, "full mask and scale keep the bitmap"},
      {200, 17, 0, 90, 30, 17, "empty mask keeps the base"},
      {255, 0, 255, 64, 128, 192, "scale 128 offset 64"},
      {0, 0, 255, 255, 255, 255, "offset alone"},
      {255, 0, 255, 200, 255, 255, "overflow clamps"},
      {255, 255, 128, 0, 0, 127, "half mask over white base"},
      {100, 50, 51, 10, 200, 58, "mixed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RepaintChannel(c.bitmap, c.base, c.mask, c.offset, c.scale), c.expected);
    EXPECT_EQ(RepaintChannel(c.bitmap, c.base, c.mask, c.offset, c.scale),
              ReferenceChannel(c.bitmap, c.base, c.mask, c.offset, c.scale));
  }
}

TEST(RepaintChannel, RoundsHalvesToEvenAndClamps) {
  // Exact halves go to the even neighbour (127.5 and 128.5 both give 128); negatives clamp to 0
  // and anything above 255 to 255.
  const std::pair<double, int> cases[] = {{127.5, 128}, {128.5, 128},  {126.5, 126}, {0.5, 0},
                                          {1.5, 2},     {127.49, 127}, {-0.4, 0},    {-3, 0},
                                          {254.5, 254}, {255.6, 255},  {1e9, 255}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(RoundToByte(value), expected) << value;
}

TEST(RepaintChannel, MatchesTheReferenceEverywhereOnASample) {
  // The fixed seed repeats the same input sets on every run.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < 200000; ++i) {
    const int b = byte(random), base = byte(random), m = byte(random), off = byte(random), s = byte(random);
    ASSERT_EQ(RepaintChannel(b, base, m, off, s), ReferenceChannel(b, base, m, off, s));
  }
}

TEST(RepaintPixel, MagentaKeepsTheBaseAndAlphaComesFromRed) {
  const uint32_t base = Argb(9, 10, 20, 30);
  // Magenta regardless of the bitmap's own alpha.
  EXPECT_EQ(RepaintPixel(Argb(0, 255, 0, 255), base, true, Argb(1, 77, 2, 3), 0xFFFFFFFF, 0, 0xFFFFFFFF),
            Argb(77, 10, 20, 30));
  EXPECT_EQ(RepaintPixel(Argb(255, 255, 0, 255), base, false, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF),
            Argb(255, 10, 20, 30));
  // Nearly magenta is painted.
  EXPECT_EQ(RepaintPixel(Argb(0, 255, 1, 255), base, false, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF),
            Argb(255, 255, 1, 255));
  // Channels are independent.
  EXPECT_EQ(RepaintPixel(Argb(0, 200, 100, 50), base, true, Argb(0, 128, 0, 0), Argb(0, 255, 0, 255), 0,
                         0xFFFFFFFF),
            Argb(128, 200, 20, 50));
}

TEST(BakeRepaint, SplitsRowsWithoutChangingTheResult) {
  const int w = 700, h = 900;  // large enough to use several threads
  std::mt19937 random(3);
  std::vector<std::vector<uint32_t>> images(6, std::vector<uint32_t>(static_cast<size_t>(w) * h));
  for (auto& image : images) {
    for (auto& p : image) p = random();
  }
  // One exact magenta pixel in the random bitmap makes sure the base-keeping branch runs.
  images[0][5] = Argb(0, 255, 0, 255);
  // Each plane views an image as bytes with a row stride of w x 4. The order is bitmap, base,
  // alpha, mask, offset, scale, as the RepaintPixel checks read them.
  auto plane = [&](int i) { return TPixelPlane{reinterpret_cast<const uint8_t*>(images[i].data()), w * 4}; };
  TRepaintPlanes in{w, h, plane(0), plane(1), plane(2), plane(3), plane(4), plane(5)};
  std::vector<uint32_t> whole(static_cast<size_t>(w) * h), rows(whole.size());
  BakeRepaint(in, reinterpret_cast<uint8_t*>(whole.data()), w * 4);
  BakeRepaintRows(in, reinterpret_cast<uint8_t*>(rows.data()), w * 4, 0, h);
  EXPECT_EQ(whole, rows);
  for (size_t i : {size_t{0}, size_t{5}, whole.size() - 1}) {
    EXPECT_EQ(whole[i], RepaintPixel(images[0][i], images[1][i], true, images[2][i], images[3][i],
                                     images[4][i], images[5][i]));
  }
  // The row loop uses integer arithmetic; every pixel must equal the double formula.
  for (size_t i = 0; i < whole.size(); ++i) {
    ASSERT_EQ(whole[i], RepaintPixel(images[0][i], images[1][i], true, images[2][i], images[3][i],
                                     images[4][i], images[5][i]))
        << i;
  }
}

TEST(BakeRepaint, WithoutAnAlphaImageEveryPixelIsOpaqueAndEqualsTheFormula) {
  const int w = 67, h = 5;  // a width that is no multiple of the vector length
  std::mt19937 random(11);
  std::vector<std::vector<uint32_t>> images(6, std::vector<uint32_t>(static_cast<size_t>(w) * h));
  for (auto& image : images) {
    for (auto& p : image) p = random();
  }
  images[0][3] = Argb(7, 255, 0, 255);
  auto plane = [&](int i) { return TPixelPlane{reinterpret_cast<const uint8_t*>(images[i].data()), w * 4}; };
  // An empty plane in the alpha slot means no alpha image, so RepaintPixel is compared with the
  // flag false.
  TRepaintPlanes in{w, h, plane(0), plane(1), TPixelPlane{}, plane(3), plane(4), plane(5)};
  std::vector<uint32_t> out(static_cast<size_t>(w) * h);
  BakeRepaint(in, reinterpret_cast<uint8_t*>(out.data()), w * 4);
  for (size_t i = 0; i < out.size(); ++i) {
    ASSERT_EQ(out[i],
              RepaintPixel(images[0][i], images[1][i], false, 0, images[3][i], images[4][i], images[5][i]))
        << i;
  }
}

}  // namespace zarv::tools::lakivo
