/*
 * Checks the image readers, writers and resampler against exact expected values. BMP and DDS
 * inputs are assembled byte by byte with the testimages builders, PNG, TGA and JPEG with
 * stb_image_write, and DXT5 reference data with squish. Each input is decoded through DecodeImage,
 * and the ARGB pixels, reported format and alpha flags are compared, with ReadImageInfo checked on
 * the same bytes. Broken inputs must fail with D3DXERR_INVALIDDATA and an error text that starts
 * with a given prefix. The resampling tests trace known numbers through ResizeImage and
 * HalveImage.
 */
#include "platform/gfx/image/image_codec.h"

#include <gtest/gtest.h>
#include <squish.h>

#include <string>
#include <vector>

#include "platform/gfx/image/tests/image_builders.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>

namespace zarv::platform {

#pragma GCC diagnostic pop

using testimages::BmpSpec;
using testimages::Bytes;
using testimages::DdsSpec;

namespace {

// Uses EXPECT rather than ASSERT, so a failed decode records its error text and the test carries
// on with the default image.
DecodedImage MustDecode(const std::string& bytes) {
  DecodedImage image;
  std::string error;
  EXPECT_EQ(DecodeImage(bytes, &image, &error), D3D_OK) << error;
  return image;
}

// Expected lists ARGB values with the top row first, whatever row order the file uses.
struct BmpCase {
  const char* Name;
  BmpSpec Spec;
  std::vector<uint32_t> Expected;  // top row first
  D3DFORMAT Format;
  bool HasAlpha;
};

// The defaults give a plain 40-byte header with no compression, masks or palette.
BmpSpec Spec(int32_t w, int32_t h, uint16_t bits, std::vector<std::string> rows, uint32_t compression = 0,
             std::vector<uint32_t> masks = {}, std::vector<uint32_t> palette = {}, uint32_t headerSize = 40) {
  BmpSpec spec;
  spec.Width = w;
  spec.Height = h;
  spec.BitCount = bits;
  spec.Rows = std::move(rows);
  spec.Compression = compression;
  spec.Masks = std::move(masks);
  spec.Palette = std::move(palette);
  spec.HeaderSize = headerSize;
  return spec;
}

// In the 1-bit case the file is bottom-up, so the second row 0x40 (bits 0, 1, 0) becomes the top
// row: black, white, black. The 4-bit byte 0x21 takes its high nibble first: entry 2, then entry
// 1. In the 4-4-4-4 case the little-endian word 0x800F gives alpha 8 and blue F, and each nibble
// is doubled into 0x88 and 0xFF.
std::vector<BmpCase> BmpCases() {
  return {
      {"1 bit, bottom-up",
       Spec(3, 2, 1, {Bytes({0xA0}), Bytes({0x40})}, 0, {}, {0x000000, 0xFFFFFF}),
       {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF},
       D3DFMT_P8,
       false},
      {"4 bit",
       Spec(2, 1, 4, {Bytes({0x21})}, 0, {}, {0x000000, 0x112233, 0x445566}),
       {0xFF445566, 0xFF112233},
       D3DFMT_P8,
       false},
      {"8 bit, core header",
       Spec(2, 1, 8, {Bytes({1, 0})}, 0, {}, {0xABCDEF, 0x102030}, 12),
       {0xFF102030, 0xFFABCDEF},
       D3DFMT_P8,
       false},
      {"16 bit 5-5-5",
       Spec(2, 1, 16, {Bytes({0x00, 0x7C, 0x1F, 0x00})}),
       {0xFFFF0000, 0xFF0000FF},
       D3DFMT_X1R5G5B5,
       false},
      {"16 bit 5-6-5 bit fields",
       Spec(2, 1, 16, {Bytes({0xE0, 0x07, 0x00, 0xF8})}, 3, {0xF800, 0x07E0, 0x001F}),
       {0xFF00FF00, 0xFFFF0000},
       D3DFMT_R5G6B5,
       false},
      {"16 bit 4-4-4-4 with alpha",
       Spec(1, 1, 16, {Bytes({0x0F, 0x80})}, 6, {0x0F00, 0x00F0, 0x000F, 0xF000}),
       {0x880000FF},
       D3DFMT_A4R4G4B4,
       true},
      {"24 bit, top-down",
       Spec(2, -2, 24, {Bytes({1, 2, 3, 4, 5, 6}), Bytes({7, 8, 9, 10, 11, 12})}),
       {0xFF030201, 0xFF060504, 0xFF090807, 0xFF0C0B0A},
       D3DFMT_R8G8B8,
       false},
      {"32 bit plain with alpha",
       Spec(2, 1, 32, {Bytes({1, 2, 3, 0x80, 4, 5, 6, 0})}),
       {0x80030201, 0x00060504},
       D3DFMT_A8R8G8B8,
       true},
      {"32 bit plain, alpha unused",
       Spec(1, 1, 32, {Bytes({1, 2, 3, 0})}),
       {0xFF030201},
       D3DFMT_X8R8G8B8,
       false},
      {"32 bit bit fields with alpha, V4 header",
       Spec(1, 1, 32, {Bytes({0x11, 0x22, 0x33, 0x44})}, 3, {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000},
            {}, 108),
       {0x44112233},
       D3DFMT_A8R8G8B8,
       true},
  };
}

TEST(BmpReader, DecodesEveryDepthAndLayout) {
  for (const BmpCase& c : BmpCases()) {
    SCOPED_TRACE(c.Name);
    const std::string bytes = testimages::BuildBmp(c.Spec);
    DecodedImage image = MustDecode(bytes);
    ASSERT_EQ(image.Levels.size(), 1u);
    EXPECT_EQ(image.Levels[0].Argb, c.Expected);
    EXPECT_EQ(image.Info.Format, c.Format);
    // The two plain 32-bit cases expect the fourth byte to serve as alpha when some pixel has it
    // non-zero. When every pixel has it zero, the image must read as opaque X8R8G8B8.
    EXPECT_EQ(image.HasAlpha, c.HasAlpha);
    EXPECT_EQ(image.Info.ImageFileFormat, D3DXIFF_BMP);
    D3DXIMAGE_INFO info;
    // From the header alone, ReadImageInfo must agree with the decoder on size and format. Height
    // is compared as an absolute value because top-down files store it negative.
    ASSERT_EQ(ReadImageInfo(bytes, &info, nullptr), D3D_OK);
    EXPECT_EQ(info.Width, static_cast<UINT>(c.Spec.Width));
    EXPECT_EQ(info.Height, static_cast<UINT>(std::abs(c.Spec.Height)));
    EXPECT_EQ(info.Format, c.Format);
  }
}

TEST(BmpWriter, RoundTripsThirtyTwoBitsWithAlpha) {
  ImagePixels image;
  image.Width = 3;
  image.Height = 2;
  image.Argb = {0x00000000, 0x80FF0000, 0xFF00FF00, 0x400000FF, 0xFFFFFFFF, 0x12345678};
  const std::string bytes = EncodeBmp32(image);
  DecodedImage decoded = MustDecode(bytes);
  EXPECT_EQ(decoded.Levels[0].Argb, image.Argb);
  EXPECT_TRUE(decoded.HasAlpha);
  EXPECT_EQ(decoded.Info.Format, D3DFMT_A8R8G8B8);
  // What common viewers look at: a V5 header with bit fields that include alpha.
  EXPECT_EQ(ReadU32(bytes, 14), 124u);
  EXPECT_EQ(ReadU16(bytes, 28), 32u);
  EXPECT_EQ(ReadU32(bytes, 30), 3u);
  EXPECT_EQ(ReadU32(bytes, 66), 0xFF000000u);
}

// Flags are DDS pixel-format flags: 0x40 RGB, 0x1 alpha present, 0x20000 luminance and 0x2 alpha
// only.
struct DdsCase {
  const char* Name;
  uint32_t Flags;
  uint32_t BitCount;
  uint32_t Masks[4];
  std::string Pixel;
  uint32_t Expected;
  D3DFORMAT Format;
};

TEST(DdsReader, DecodesUncompressedFormats) {
  // R5G6B5 bytes 1F F8 form the word 0xF81F, which is full red and full blue. A1R5G5B5 word 0x03E0
  // is full green with the alpha bit clear. A4R4G4B4 word 0xF321 doubles each nibble to
  // 0xFF332211. L8 copies 0x7F into red, green and blue.
  const DdsCase cases[] = {
      {"A8R8G8B8",
       0x41,
       32,
       {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
       Bytes({1, 2, 3, 4}),
       0x04030201,
       D3DFMT_A8R8G8B8},
      {"X8R8G8B8", 0x40, 32, {0xFF0000, 0xFF00, 0xFF, 0}, Bytes({1, 2, 3, 4}), 0xFF030201, D3DFMT_X8R8G8B8},
      {"R5G6B5", 0x40, 16, {0xF800, 0x07E0, 0x001F, 0}, Bytes({0x1F, 0xF8}), 0xFFFF00FF, D3DFMT_R5G6B5},
      {"A1R5G5B5",
       0x41,
       16,
       {0x7C00, 0x03E0, 0x001F, 0x8000},
       Bytes({0xE0, 0x03}),
       0x0000FF00,
       D3DFMT_A1R5G5B5},
      {"A4R4G4B4",
       0x41,
       16,
       {0x0F00, 0x00F0, 0x000F, 0xF000},
       Bytes({0x21, 0xF3}),
       0xFF332211,
       D3DFMT_A4R4G4B4},
      {"L8", 0x20000, 8, {0xFF, 0, 0, 0}, Bytes({0x7F}), 0xFF7F7F7F, D3DFMT_L8},
      {"A8", 0x2, 8, {0, 0, 0, 0xFF}, Bytes({0x9A}), 0x9A000000, D3DFMT_A8},
  };
  for (const DdsCase& c : cases) {
    SCOPED_TRACE(c.Name);
    DdsSpec spec;
    spec.Width = 1;
    spec.Height = 1;
    spec.PixelFlags = c.Flags;
    spec.BitCount = c.BitCount;
    for (int i = 0; i < 4; ++i) spec.Masks[i] = c.Masks[i];
    spec.Data = c.Pixel;
    DecodedImage image = MustDecode(testimages::BuildDds(spec));
    ASSERT_EQ(image.Levels.size(), 1u);
    EXPECT_EQ(image.Levels[0].Argb[0], c.Expected);
    EXPECT_EQ(image.Info.Format, c.Format);
    // Only the alpha-only format may set AlphaOnly.
    EXPECT_EQ(image.AlphaOnly, c.Format == D3DFMT_A8);
  }
}

// The levels are 4x2, 2x1 and 1x1. At 32 bits they take 32, 8 and 4 bytes, each filled with its
// own byte value so that a level read from the wrong offset shows up. The masks have no alpha, so
// the decoded alpha is 0xFF.
TEST(DdsReader, ReadsEveryMipLevel) {
  DdsSpec spec;
  spec.Width = 4;
  spec.Height = 2;
  spec.MipCount = 3;
  spec.Data = std::string(4 * 2 * 4, '\x10') + std::string(2 * 1 * 4, '\x20') + std::string(4, '\x30');
  DecodedImage image = MustDecode(testimages::BuildDds(spec));
  ASSERT_EQ(image.Levels.size(), 3u);
  EXPECT_EQ(image.Info.MipLevels, 3u);
  EXPECT_EQ(image.Levels[1].Width, 2u);
  EXPECT_EQ(image.Levels[1].Height, 1u);
  EXPECT_EQ(image.Levels[1].Argb[0], 0xFF202020u);
  EXPECT_EQ(image.Levels[2].Argb[0], 0xFF303030u);
}

// A DXT colour block: two 5-6-5 end points and sixteen 2-bit indices, row by row.
std::string ColourBlock(uint16_t c0, uint16_t c1, uint32_t indices) {
  std::string block;
  AppendU16(block, c0);
  AppendU16(block, c1);
  AppendU32(block, indices);
  return block;
}

// PixelFlags 0x4 means the FourCC field names the format. The default 4x4 size is exactly one
// block.
DecodedImage DecodeBlock(uint32_t fourCC, const std::string& block) {
  DdsSpec spec;
  spec.PixelFlags = 0x4;
  spec.FourCC = fourCC;
  spec.Data = block;
  return MustDecode(testimages::BuildDds(spec));
}

TEST(DdsReader, DecodesKnownDxt1Blocks) {
  // Opaque block (c0 > c1): index 0 red, 1 blue, 2 two thirds red, 3 one third red.
  DecodedImage opaque = DecodeBlock(D3DFMT_DXT1, ColourBlock(0xF800, 0x001F, 0b11100100));
  const auto& p = opaque.Levels[0].Argb;
  EXPECT_EQ(p[0], 0xFFFF0000u);
  EXPECT_EQ(p[1], 0xFF0000FFu);
  // Two thirds of 255 is 170 and one third is 85. The tolerance of 2 leaves room for rounding of
  // the interpolated colours.
  EXPECT_EQ(p[2] >> 24, 0xFFu);
  EXPECT_NEAR(static_cast<int>((p[2] >> 16) & 0xFF), 170, 2);
  EXPECT_NEAR(static_cast<int>(p[2] & 0xFF), 85, 2);
  EXPECT_NEAR(static_cast<int>((p[3] >> 16) & 0xFF), 85, 2);
  EXPECT_EQ(p[4], 0xFFFF0000u);  // second row uses index 0
  EXPECT_FALSE(opaque.HasAlpha);
  EXPECT_EQ(opaque.Info.Format, D3DFMT_DXT1);
  // Punch-through block (c0 <= c1): index 3 is transparent black.
  DecodedImage punched = DecodeBlock(D3DFMT_DXT1, ColourBlock(0x001F, 0xF800, 0b11));
  EXPECT_EQ(punched.Levels[0].Argb[0], 0x00000000u);
  EXPECT_TRUE(punched.HasAlpha);
}

TEST(DdsReader, DecodesKnownDxt3AndDxt5Alpha) {
  // DXT3: explicit 4-bit alpha; first pixel 0xF, second 0x8.
  std::string dxt3 = Bytes({0x8F, 0, 0, 0, 0, 0, 0, 0}) + ColourBlock(0x07E0, 0x07E0, 0);
  DecodedImage three = DecodeBlock(D3DFMT_DXT3, dxt3);
  EXPECT_EQ(three.Levels[0].Argb[0], 0xFF00FF00u);
  EXPECT_EQ(three.Levels[0].Argb[1], 0x8800FF00u);
  EXPECT_EQ(three.Levels[0].Argb[2], 0x0000FF00u);
  // DXT5: alpha end points 255 and 0 (eight-step ramp); pixel 0 index 0, pixel 1 index 1.
  std::string dxt5 = Bytes({255, 0, 0b00001000, 0, 0, 0, 0, 0}) + ColourBlock(0x001F, 0x001F, 0);
  DecodedImage five = DecodeBlock(D3DFMT_DXT5, dxt5);
  EXPECT_EQ(five.Levels[0].Argb[0], 0xFF0000FFu);
  EXPECT_EQ(five.Levels[0].Argb[1], 0x000000FFu);
  EXPECT_TRUE(five.HasAlpha);
}

// Compresses an 8x8 gradient with an opaque upper half and a transparent lower half, then uses
// squish's own decompression as the reference, so the reader must match it exactly. squish works
// in RGBA byte order, which is rebuilt into ARGB below.
TEST(DdsReader, MatchesSquishCompressionOfAnImage) {
  std::vector<uint8_t> rgba(8 * 8 * 4);
  for (size_t i = 0; i < 64; ++i) {
    rgba[i * 4 + 0] = static_cast<uint8_t>(i * 4);
    rgba[i * 4 + 1] = static_cast<uint8_t>(255 - i * 4);
    rgba[i * 4 + 2] = 0x40;
    rgba[i * 4 + 3] = static_cast<uint8_t>(i < 32 ? 255 : 0);
  }
  std::string blocks(squish::GetStorageRequirements(8, 8, squish::kDxt5), '\0');
  squish::CompressImage(rgba.data(), 8, 8, blocks.data(), squish::kDxt5);
  std::vector<uint8_t> expected(rgba.size());
  squish::DecompressImage(expected.data(), 8, 8, blocks.data(), squish::kDxt5);
  DdsSpec spec;
  spec.Width = 8;
  spec.Height = 8;
  spec.PixelFlags = 0x4;
  spec.FourCC = D3DFMT_DXT5;
  spec.Data = blocks;
  DecodedImage image = MustDecode(testimages::BuildDds(spec));
  for (size_t i = 0; i < 64; ++i) {
    const uint32_t want = (static_cast<uint32_t>(expected[i * 4 + 3]) << 24) |
                          (static_cast<uint32_t>(expected[i * 4]) << 16) |
                          (static_cast<uint32_t>(expected[i * 4 + 1]) << 8) | expected[i * 4 + 2];
    ASSERT_EQ(image.Levels[0].Argb[i], want) << i;
  }
}

// Two levels written by EncodeDdsArgb must come back unchanged, alpha included, and that includes
// the 1x1 level.
TEST(DdsWriter, RoundTripsLevels) {
  std::vector<ImagePixels> levels(2);
  levels[0] = {2, 2, {0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10}};
  levels[1] = {1, 1, {0x80808080}};
  DecodedImage image = MustDecode(EncodeDdsArgb(levels));
  ASSERT_EQ(image.Levels.size(), 2u);
  EXPECT_EQ(image.Levels[0].Argb, levels[0].Argb);
  EXPECT_EQ(image.Levels[1].Argb, levels[1].Argb);
}

// Write callback for the stbi_write_*_to_func calls: it appends each piece of output to the
// std::string passed as context.
void AppendToString(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

TEST(StbReaders, ReadPngTgaAndJpeg) {
  // Four RGBA pixels with alpha 255, 128, 0 and 255. PNG and TGA are lossless, so both must decode
  // to exactly the ARGB values below. The PNG row stride is 8 bytes: 2 pixels of 4 bytes.
  const uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 255};
  std::string png;
  ASSERT_TRUE(stbi_write_png_to_func(AppendToString, &png, 2, 2, 4, rgba, 8));
  std::string tga;
  ASSERT_TRUE(stbi_write_tga_to_func(AppendToString, &tga, 2, 2, 4, rgba));
  const std::vector<uint32_t> expected = {0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFF0A141E};
  for (const std::string* file : {&png, &tga}) {
    DecodedImage image = MustDecode(*file);
    EXPECT_EQ(image.Levels[0].Argb, expected);
    EXPECT_TRUE(image.HasAlpha);
    EXPECT_EQ(image.Info.Format, D3DFMT_A8R8G8B8);
  }
  EXPECT_EQ(MustDecode(png).Info.ImageFileFormat, D3DXIFF_PNG);
  EXPECT_EQ(MustDecode(tga).Info.ImageFileFormat, D3DXIFF_TGA);

  // JPEG is lossy, so a flat grey picture at quality 95 is checked only to within 3, at pixel 17
  // (row 1, column 1). Three components mean no alpha.
  std::vector<uint8_t> grey(16 * 16 * 3, 200);
  std::string jpeg;
  ASSERT_TRUE(stbi_write_jpg_to_func(AppendToString, &jpeg, 16, 16, 3, grey.data(), 95));
  DecodedImage photo = MustDecode(jpeg);
  EXPECT_EQ(photo.Info.ImageFileFormat, D3DXIFF_JPG);
  EXPECT_FALSE(photo.HasAlpha);
  EXPECT_NEAR(static_cast<int>(photo.Levels[0].Argb[17] & 0xFF), 200, 3);
  EXPECT_EQ(photo.Levels[0].Argb[17] >> 24, 0xFFu);
}

// Empty IDAT chunks are allowed anywhere among the data chunks and change nothing.
TEST(StbReaders, EmptyDataChunksOfAPngChangeNothing) {
  const uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 255};
  std::string png;
  ASSERT_TRUE(stbi_write_png_to_func(AppendToString, &png, 2, 2, 4, rgba, 8));
  // A complete zero-length IDAT chunk: the 4-byte length, the type and the 4-byte CRC field.
  const std::string emptyData("\0\0\0\0IDAT\x35\xAF\x06\x1E", 12);
  // 8 signature bytes plus the 25-byte IHDR chunk (12 framing bytes and 13 data bytes). beforeEnd
  // is the start of the zero-length IEND chunk that ends every PNG.
  const size_t afterHeader = 8 + 25;
  const size_t beforeEnd = png.size() - 12;
  std::string padded = png;
  // Inserting at the later offset first leaves afterHeader valid. Two empty chunks then precede
  // the real data chunk, which is the arrangement WithoutEmptyDataChunks strips before decoding.
  padded.insert(beforeEnd, emptyData);
  padded.insert(afterHeader, emptyData + emptyData);
  EXPECT_EQ(MustDecode(padded).Levels[0].Argb, MustDecode(png).Levels[0].Argb);
}

// MessageStart must be a prefix of the error text.
struct BrokenCase {
  const char* Name;
  std::string Bytes;
  const char* MessageStart;
};

TEST(ImageReaders, RejectBrokenAndUnsupportedInput) {
  BmpSpec good = Spec(2, 2, 24, {Bytes({1, 2, 3, 4, 5, 6}), Bytes({7, 8, 9, 10, 11, 12})});
  const std::string goodBmp = testimages::BuildBmp(good);
  BmpSpec huge = good;
  // A width this large must be refused as unsupported, not as malformed.
  huge.Width = 100000;
  BmpSpec rle = good;
  // Compression 1 on 8-bit data is run-length encoding, which the reader must refuse.
  rle.BitCount = 8;
  rle.Compression = 1;
  DdsSpec cube;
  // Caps2 0x200 marks a cube map.
  cube.Caps2 = 0x200;
  cube.Data = std::string(64, '\0');
  DdsSpec shortDxt;
  shortDxt.PixelFlags = 0x4;
  shortDxt.FourCC = D3DFMT_DXT5;
  // A 4x4 DXT5 image needs one 16-byte block, but only 8 bytes are given.
  shortDxt.Data = std::string(8, '\0');
  DdsSpec dx10;
  dx10.PixelFlags = 0x4;
  // The DX10 FourCC announces an extended header.
  dx10.FourCC = MAKEFOURCC('D', 'X', '1', '0');
  const BrokenCase cases[] = {
      {"empty", "", "Image malformed"},
      {"BMP truncated pixels", goodBmp.substr(0, goodBmp.size() - 3), "BMP malformed"},
      {"BMP header only", goodBmp.substr(0, 20), "BMP malformed"},
      {"BMP huge", testimages::BuildBmp(huge), "BMP unsupported"},
      {"BMP run-length", testimages::BuildBmp(rle), "BMP unsupported"},
      {"DDS cube map", testimages::BuildDds(cube), "DDS unsupported"},
      {"DDS truncated blocks", testimages::BuildDds(shortDxt), "DDS malformed"},
      {"DDS DX10", testimages::BuildDds(dx10), "DDS unsupported"},
      {"DDS short header", "DDS \x7c", "DDS malformed"},
      {"PNG broken", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16), "PNG malformed"},
      {"unknown", "hello, this is not a picture", "Image unsupported"},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.Name);
    DecodedImage image;
    std::string error;
    EXPECT_EQ(DecodeImage(c.Bytes, &image, &error), D3DXERR_INVALIDDATA);
    // rfind starting at position 0 can only match at the start, so this checks for a prefix.
    EXPECT_EQ(error.rfind(c.MessageStart, 0), 0u) << error;
    D3DXIMAGE_INFO info;
    // The truncated cases keep valid headers, so ReadImageInfo, which reads headers only, still
    // succeeds on them.
    if (std::string(c.Name).find("truncated") == std::string::npos) {
      EXPECT_EQ(ReadImageInfo(c.Bytes, &info, nullptr), D3DXERR_INVALIDDATA);
    } else {
      EXPECT_EQ(ReadImageInfo(c.Bytes, &info, nullptr), D3D_OK);  // headers only
    }
  }
}

TEST(Resample, TriangleFilterAveragesWhenShrinking) {
  ImagePixels source{4, 1, {0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF}};
  // Shrinking 4 to 2 gives destination 0 the weights 8192, 6144 and 2048 on pixels 0, 1 and 2, so
  // blue is (2048 x 255 + 8192) >> 14 = 32, below 0x40.
  ImagePixels half = ResizeImage(source, 2, 1, D3DX_DEFAULT);
  ASSERT_EQ(half.Argb.size(), 2u);
  EXPECT_LT(half.Argb[0] & 0xFF, 0x40u);
  EXPECT_GT(half.Argb[1] & 0xFF, 0xC0u);
  // Shrinking to one pixel gives radius 4 and center 1.5. Black pixels 0 and 1 collect 0.125 +
  // 0.375 + 0.625 + 0.875 = 2.0 of weight, and the clamped taps give white the same 2.0. So each
  // side gets 8192, and (255 x 8192 + 8192) >> 14 = 128.
  ImagePixels one = ResizeImage(source, 1, 1, D3DX_FILTER_TRIANGLE);
  EXPECT_NEAR(static_cast<int>(one.Argb[0] & 0xFF), 128, 1);
  EXPECT_EQ(one.Argb[0] >> 24, 0xFFu);
}

TEST(Resample, FiltersKeepFlatImagesFlatAndPointPicksPixels) {
  // Normalised weights sum exactly to WeightOne, so every filter must reproduce 0x80406020
  // exactly. The sizes include shapes that enlarge one axis while shrinking the other.
  ImagePixels flat{3, 5, std::vector<uint32_t>(15, 0x80406020)};
  for (DWORD filter : {D3DX_FILTER_POINT, D3DX_FILTER_LINEAR, D3DX_FILTER_TRIANGLE, D3DX_FILTER_BOX}) {
    for (auto [w, h] : {std::pair{7u, 2u}, std::pair{1u, 11u}, std::pair{6u, 10u}}) {
      ImagePixels out = ResizeImage(flat, w, h, filter);
      EXPECT_EQ(out.Argb, std::vector<uint32_t>(static_cast<size_t>(w) * h, 0x80406020)) << filter;
    }
  }
  ImagePixels source{2, 1, {0x11111111, 0x22222222}};
  // Point sampling enlarging 2 to 4 picks source pixels 0, 0, 1, 1.
  EXPECT_EQ(ResizeImage(source, 4, 1, D3DX_FILTER_POINT).Argb,
            (std::vector<uint32_t>{0x11111111, 0x11111111, 0x22222222, 0x22222222}));
  // Filter NONE keeps the overlap and fills the rest with zeros.
  EXPECT_EQ(ResizeImage(source, 3, 2, D3DX_FILTER_NONE).Argb,
            (std::vector<uint32_t>{0x11111111, 0x22222222, 0, 0, 0, 0}));
}

TEST(Resample, HalvingAveragesTwoByTwo) {
  // Per channel, alpha (0 + 4 + 8 + 252 + 2) >> 2 = 66 = 0x42, and blue (0 + 16 + 32 + 240 + 2) >>
  // 2 = 72 = 0x48.
  ImagePixels source{2, 2, {0x00000000, 0x04080C10, 0x08101820, 0xFCF8F4F0}};
  ImagePixels half = HalveImage(source);
  ASSERT_EQ(half.Argb.size(), 1u);
  EXPECT_EQ(half.Argb[0], 0x42444648u);
  // Only rows 0 and 1 are used, and the third row is dropped: (0 + 0 + 255 + 255 + 2) >> 2 = 128
  // per colour channel.
  ImagePixels column{1, 3, {0xFF000000, 0xFFFFFFFF, 0xFF000000}};
  ImagePixels halfColumn = HalveImage(column);
  EXPECT_EQ(halfColumn.Width, 1u);
  EXPECT_EQ(halfColumn.Height, 1u);
  EXPECT_EQ(halfColumn.Argb[0], 0xFF808080u);
}

}  // namespace

}  // namespace zarv::platform
