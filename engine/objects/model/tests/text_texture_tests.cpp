// Text textures: the line layout by alignment mode and grid, glyph look-up, the copy
// from the font bitmaps, and the instance's text textures with their bad sizes and
// string variables.
#include "engine/objects/model/text_texture.h"

#include "engine/objects/model/tests/instance_test_support.h"

namespace zarv::engine {
using namespace zarv::platform;

namespace {

// Glyphs A (4 wide), B (6 wide), C (2 wide) and a space (3 wide), 5 pixels high, side by
// side in the bitmaps; the alpha bitmap's blue channel is 200 everywhere, 0 in column 0 of A.
TOFT TestFont(int32_t spacing) {
  TOFT font;
  font.Name = "Test";
  font.Glyphs = {{' ', 0, 0, 3}, {'A', 3, 0, 4}, {'B', 7, 0, 6}, {'C', 13, 0, 2}};
  font.GlyphHeight = 5;
  font.Spacing = spacing;
  font.BitmapWidth = 15;
  font.BitmapHeight = 5;
  font.ColourBitmap.assign(75, 0xFF00FF00);
  font.AlphaBitmap.assign(75, 0xFF0000C8);
  for (int row = 0; row < 5; ++row) font.AlphaBitmap[static_cast<size_t>(row * 15 + 3)] = 0xFFFFFF00;
  return font;
}

TEST(TextLayoutTest, LineWidthAddsSpacingBetweenGlyphs) {
  const TOFT font = TestFont(1);
  EXPECT_EQ(TextLineWidth(font, ""), 0);
  EXPECT_EQ(TextLineWidth(font, "A"), 4);
  EXPECT_EQ(TextLineWidth(font, "AB"), 11);
  EXPECT_EQ(TextLineWidth(font, "ABC"), 14);
}

TEST(TextLayoutTest, GlyphFallsBackToUpperCaseThenGlyphZero) {
  const TOFT font = TestFont(0);
  EXPECT_EQ(GlyphIndexFor(font, 'B'), 2);
  EXPECT_EQ(GlyphIndexFor(font, 'b'), 2);
  EXPECT_EQ(GlyphIndexFor(font, '#'), 0);
  EXPECT_EQ(GlyphIndexFor(TOFT{}, 'A'), -1);
}

TEST(TextLayoutTest, StartByAlignmentModeAndGrid) {
  const TOFT font = TestFont(2);
  // "AB": A 4, spacing 2, B 6 = 12 wide; its middle e = 6. Walking: A ends at 4, 4 + 1 < 6;
  // B ends at 12, 12 + 1 >= 6: b1 = 13, b0 = 13 - 2 - 6 = 5 (closer to 6).
  struct Case {
    uint8_t Align;
    uint16_t Grid;
    int32_t Width, Expected;
  } cases[] = {
      {1, 1, 40, 0},                   // left
      {2, 1, 40, 28},                  // right: 40 - 12
      {0, 1, 40, 14},                  // other values centre: (40 - 12) div 2
      {7, 1, 41, 14}, {3, 1, 40, 15},  // nearest boundary b0 = 5: 20 - 5
      {4, 1, 40, 7},                   // b1 = 13: 20 - 13
      {5, 1, 40, 15},                  // b0
      {4, 1, 20, 0},                   // never left of 0
      {0, 1, 8, 0},   {2, 4, 40, 28},  // a multiple already
      {0, 4, 40, 12},                  // 14 down to 12
      {3, 8, 40, 8},                   // 15 down to 8
      {2, 8, 10, -8},                  // right alignment may start left of the texture: -2 down to -8
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextLineStartX(font, "AB", c.Width, c.Align, c.Grid), c.Expected)
        << "align " << int(c.Align) << " grid " << c.Grid << " width " << c.Width;
  }
}

TEST(TextLayoutTest, TieBetweenBoundariesTakesTheOneBefore) {
  // "CC" without spacing: 4 wide, e = 2; the first C ends at 2: b1 = 2, b0 = 0. b1 is
  // exact, so mode 3 takes it; "AA" (8 wide, e = 4) the same with b1 = 4.
  const TOFT font = TestFont(0);
  EXPECT_EQ(TextLineStartX(font, "CC", 20, 3, 1), 8);
  // "A C A" without spacing: 4 + 3 + 2 + 3 + 4 = 16, e = 8; sums 4, 7, 9 >= 8 at C:
  // b1 = 9, b0 = 7, both 1 away: b0.
  EXPECT_EQ(TextLineStartX(font, "A C A", 32, 3, 1), 16 - 7);
}

TEST(TextLayoutTest, LinesSplitAtTheAtSign) {
  EXPECT_EQ(SplitTextLines("AB@C"), (std::vector<std::string>{"AB", "C"}));
  EXPECT_EQ(SplitTextLines("@"), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(SplitTextLines(""), (std::vector<std::string>{""}));
}

TEST(TextLayoutTest, TwoLinesLeftAlignedAndTheirPixels) {
  const TOFT font = TestFont(1);
  TOFTTex layout;
  layout.Width = 16;
  layout.Height = 12;
  layout.Align = 1;
  layout.Red = 0x10;
  layout.Green = 0x20;
  layout.Blue = 0x30;
  std::vector<uint32_t> pixels(16 * 12, 0);
  DrawTextPixels(font, layout, "AB@C", pixels);
  const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * 16 + x)]; };
  // Two lines of 5 in 12 rows: the first starts at row (12 - 10) div 2 = 1, both at x 0.
  EXPECT_EQ(at(0, 0), 0u);
  EXPECT_EQ(at(0, 1), 0x00102030u);  // column 0 of A: alpha 0
  EXPECT_EQ(at(1, 1), 0xC8102030u);
  EXPECT_EQ(at(4, 1), 0u);           // the spacing
  EXPECT_EQ(at(5, 5), 0xC8102030u);  // B
  EXPECT_EQ(at(0, 6), 0xC8102030u);  // C on the second line, at x 0
  EXPECT_EQ(at(2, 6), 0u);
  EXPECT_EQ(at(0, 11), 0u);
  // Colours from the font bitmap when asked.
  layout.FontColours = true;
  DrawTextPixels(font, layout, "C", pixels);
  EXPECT_EQ(pixels[static_cast<size_t>(4 * 16)], 0xC800FF00u);
}

TEST(TextLayoutTest, GlyphsAreClippedToTheTexture) {
  TOFT font = TestFont(0);
  font.Glyphs[1].TopRow = -3;  // partly outside its bitmap
  TOFTTex layout;
  layout.Width = 3;
  layout.Height = 2;
  layout.Align = 2;
  std::vector<uint32_t> pixels(6, 0);
  DrawTextPixels(font, layout, "ABBA@A", pixels);
  SUCCEED();
  std::vector<uint32_t> tooSmall(2, 0);
  DrawTextPixels(font, layout, "A", tooSmall);  // a buffer short of the size is left alone
  EXPECT_EQ(tooSmall, (std::vector<uint32_t>{0, 0}));
}

// ---------------------------------------------------------------------------------------
// The instance's text textures

class TextTextureTest : public InstanceTest {
 protected:
  void SetUp() override {
    InstanceTest::SetUp();
    fonts_ = {TestFont(1)};
    content_.HostFontList = &fonts_;
  }
  static std::string TextTexture(const std::string& var, int width, int height) {
    return "[texttexture]\r\n" + var + "\r\nTest\r\n" + std::to_string(width) + "\r\n" +
           std::to_string(height) + "\r\n1\r\n255\r\n255\r\n255\r\n";
  }
  std::vector<TOFT> fonts_;
};

TEST_F(TextTextureTest, DrawnOnTheFirstUpdateAndRedrawnOnRequestWhenChanged) {
  ASSERT_TRUE(LoadInstance(TextTexture("Line", 16, 8) + "[mesh]\r\nhouse.z3d\r\n", {}, {"Line"}));
  instance_->StringValues = {"AB"};
  instance_->Update(IdentityMatrix, 1);
  ASSERT_TRUE(instance_->TextTextureObjects[0]);
  EXPECT_TRUE(instance_->TextsDrawn);
  EXPECT_EQ(instance_->TextTextureStrings[0], "AB");
  IDirect3DTexture9* first = instance_->TextTextureObjects[0].Get();
  D3DLOCKED_RECT locked;
  ASSERT_EQ(first->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Centred (plain [texttexture]): x = (16 - 11) div 2 = 2; row (8 - 5) div 2 = 1; column 1
  // of A in the font's own colour.
  const auto* row =
      reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + locked.Pitch);
  EXPECT_EQ(row[3], 0xC800FF00u);
  EXPECT_EQ(row[1], 0u);
  first->UnlockRect(0);
  EXPECT_GT(first->GetLevelCount(), 1u);
  // A changed string waits for the request.
  instance_->StringValues = {"C"};
  instance_->Update(IdentityMatrix, 1);
  EXPECT_EQ(instance_->TextTextureStrings[0], "AB");
  instance_->TextRefreshRequest = 1;
  instance_->Update(IdentityMatrix, 1);
  EXPECT_EQ(instance_->TextTextureStrings[0], "C");
  EXPECT_EQ(instance_->TextRefreshRequest, 0);
  EXPECT_NE(instance_->TextTextureObjects[0].Get(), first);
}

TEST_F(TextTextureTest, UnusableSizesAndStringVariablesAreSkipped) {
  D3DCAPS9 caps;
  context_.D3DDevice->GetDeviceCaps(&caps);
  const int tooWide = static_cast<int>(caps.MaxTextureWidth) + 1;
  ASSERT_TRUE(LoadInstance(TextTexture("Line", 0, 8) + TextTexture("Line", 16, -4) +
                               TextTexture("Line", tooWide, 8) + TextTexture("5", 16, 8) +
                               TextTexture("Line", 16, 8) + "[mesh]\r\nhouse.z3d\r\n",
                           {}, {"Line"}));
  ASSERT_EQ(model_->TextTextures.size(), 5u);
  ASSERT_EQ(model_->TextTextures[3].StringVar, 5);  // no such string variable
  instance_->StringValues = {"A"};
  instance_->Update(IdentityMatrix, 1);
  for (size_t n = 0; n < 4; ++n) EXPECT_FALSE(instance_->TextTextureObjects[n]) << n;
  EXPECT_TRUE(instance_->TextTextureObjects[4]);
  EXPECT_TRUE(Logged("Text texture 0 has an unusable size 0 x 8 and is skipped!"));
  EXPECT_TRUE(Logged("Text texture 1 has an unusable size 16 x -4 and is skipped!"));
  EXPECT_TRUE(
      Logged("Text texture 2 has an unusable size " + std::to_string(tooWide) + " x 8 and is skipped!"));
  // A redraw request with the index out of range reads nothing.
  instance_->TextRefreshRequest = 1;
  instance_->Update(IdentityMatrix, 1);
}

TEST_F(TextTextureTest, WithoutTheFontTheTextureStaysEmpty) {
  content_.HostFontList = nullptr;  // the editor's case
  ASSERT_TRUE(LoadInstance(TextTexture("Line", 4, 4) + "[mesh]\r\nhouse.z3d\r\n", {}, {"Line"}));
  instance_->StringValues = {"AB"};
  instance_->Update(IdentityMatrix, 1);
  ASSERT_TRUE(instance_->TextTextureObjects[0]);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(instance_->TextTextureObjects[0]->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  for (int y = 0; y < 4; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(row[x], 0u);
  }
  instance_->TextTextureObjects[0]->UnlockRect(0);
}

}  // namespace
}  // namespace zarv::engine
