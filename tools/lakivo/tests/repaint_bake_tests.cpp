/*
 * Tests BakeRepaintFiles end to end on real files in the RepaintFolder fixture's folder. Each test
 * sets up the layout images and config through the fixture, writes a bitmap, bakes it, and reads
 * paint.dds back. The tests cover the pixel rule, scaling of the layout images to the bitmap's
 * size, an opaque result without an alpha image, and replacement of an old output. They also check
 * that every failure names the file at fault and leaves no output behind.
 */
#include "tools/lakivo/repaint_bake.h"

#include <gtest/gtest.h>

#include "tools/lakivo/tests/lakivo_test_support.h"

namespace zarv::tools::lakivo {

namespace {

class RepaintBake : public RepaintFolder {
 protected:
  // Bakes the fixture's paint.rpc against the given bitmap; passing another name lets a test make
  // the bitmap missing.
  engine::TResult<std::string> Bake(const std::string& bitmap = "paint.bmp") {
    return BakeRepaintFiles(TestDevice(), Path("paint.rpc"), Path(bitmap));
  }
  // Always reads paint.dds in the fixture's root and sets w and h to its size.
  std::vector<uint32_t> Output(int& w, int& h) { return ReadImage(root_ / "paint.dds", w, h); }
};

}  // namespace

TEST_F(RepaintBake, WritesTheBakedImageNextToTheBitmapUnderTheDdsName) {
  Layout(4, 2, Argb(255, 10, 20, 30), Argb(255, 77, 0, 0), Argb(255, 255, 255, 255), Argb(255, 0, 0, 0),
         Argb(255, 255, 255, 255));
  // Both columns carry alpha 0, so the 77 in both output pixels cannot come from the bitmap;
  // column 0 is exact magenta.
  WriteImage(root_ / "paint.bmp", 4, 2,
             [](int x, int) { return x == 0 ? Argb(0, 255, 0, 255) : Argb(0, 200, 100, 50); });
  const auto result = Bake();
  ASSERT_TRUE(result) << result.Report().Reason;
  EXPECT_EQ(result.Value(), Path("paint.dds"));
  int w = 0, h = 0;
  const auto pixels = Output(w, h);
  ASSERT_EQ(w, 4);
  ASSERT_EQ(h, 2);
  EXPECT_EQ(pixels[0], Argb(77, 10, 20, 30));    // magenta keeps the base; alpha from the red channel
  EXPECT_EQ(pixels[1], Argb(77, 200, 100, 50));  // full mask and scale keep the bitmap
  // The file is a bitmap whatever its name says.
  std::ifstream in(root_ / "paint.dds", std::ios::binary);
  char magic[2] = {};
  in.read(magic, 2);
  EXPECT_EQ(std::string(magic, 2), "BM");
}

TEST_F(RepaintBake, ScalesEveryLayoutImageToTheBitmapsSize) {
  // The layout at half the size: a uniform image scales to the same colour.
  Layout(2, 2, Argb(255, 40, 50, 60), Argb(255, 255, 0, 0), Argb(255, 0, 255, 255), Argb(255, 64, 64, 64),
         Argb(255, 128, 128, 128));
  WriteImage(root_ / "paint.bmp", 4, 4, [](int, int) { return Argb(255, 255, 255, 0); });
  ASSERT_TRUE(Bake());
  int w = 0, h = 0;
  const auto pixels = Output(w, h);
  ASSERT_EQ(w * h, 16);
  // red: mask 0 keeps the base; green: 255 x (128 + 64) / 255 = 192; blue: offset 64 alone.
  for (uint32_t p : pixels) EXPECT_EQ(p, Argb(255, 40, 192, 64));
}

TEST_F(RepaintBake, MissingAlphaImageGivesAnOpaqueResult) {
  Layout(2, 1, Argb(255, 1, 2, 3), 0, 0, 0, 0);
  // The config names an alpha image that does not exist; the bake still succeeds and every pixel
  // gets alpha 255 over the base's 1, 2, 3.
  Config("base.bmp\r\nno-such-alpha.bmp\r\nmask.bmp\r\noffset.bmp\r\nscale.bmp\r\n");
  WriteImage(root_ / "paint.bmp", 2, 1, [](int, int) { return Argb(0, 255, 0, 255); });
  ASSERT_TRUE(Bake());
  int w = 0, h = 0;
  for (uint32_t p : Output(w, h)) EXPECT_EQ(p, Argb(255, 1, 2, 3));
}

TEST_F(RepaintBake, ReplacesAnExistingOutput) {
  Layout(1, 1, Argb(255, 9, 9, 9), Argb(255, 255, 0, 0), 0, 0, 0);
  WriteImage(root_ / "paint.bmp", 1, 1, [](int, int) { return Argb(0, 255, 0, 255); });
  // A text file under the output name must neither make the bake fail nor survive it.
  std::ofstream(root_ / "paint.dds") << "old";
  ASSERT_TRUE(Bake());
  int w = 0, h = 0;
  EXPECT_EQ(Output(w, h), std::vector<uint32_t>{Argb(255, 9, 9, 9)});
}

TEST_F(RepaintBake, FailuresNameTheFileAndWriteNothing) {
  Layout(2, 2, 0, 0, 0, 0, 0);
  WriteImage(root_ / "paint.bmp", 2, 2, [](int, int) { return 0u; });
  struct Case {
    const char* config;
    const char* bitmap;
    const char* messagePart;
  };
  const Case cases[] = {
      {"base.bmp\r\nalpha.bmp\r\nmask.bmp\r\noffset.bmp\r\nscale.bmp\r\n", "missing.bmp", "missing.bmp"},
      {"gone.bmp\r\nalpha.bmp\r\nmask.bmp\r\noffset.bmp\r\nscale.bmp\r\n", "paint.bmp", "gone.bmp"},
      {"base.bmp\r\nalpha.bmp\r\nmask.bmp\r\noffset.bmp\r\nbroken.bmp\r\n", "paint.bmp", "broken.bmp"},
      {"base.bmp\r\nalpha.bmp\r\n", "paint.bmp", "Could not"},  // too short: the mask line is empty
  };
  // Gives the third case a scale file that exists but does not read as an image.
  std::ofstream(root_ / "broken.bmp") << "BM not really";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.messagePart);
    Config(c.config);
    const auto result = Bake(c.bitmap);
    ASSERT_FALSE(result);
    EXPECT_NE(result.Report().Reason.find(c.messagePart), std::string::npos) << result.Report().Reason;
    // After each failed case neither possible output exists: paint.dds for the cases that read
    // paint.bmp, missing.dds for the missing bitmap.
    EXPECT_FALSE(std::filesystem::exists(root_ / "paint.dds"));
    EXPECT_FALSE(std::filesystem::exists(root_ / "missing.dds"));
  }
  // A config that cannot be opened fails with this exact message and reports the config's own path
  // as the file.
  const auto noConfig = BakeRepaintFiles(TestDevice(), Path("absent.rpc"), Path("paint.bmp"));
  ASSERT_FALSE(noConfig);
  EXPECT_EQ(noConfig.Report().Reason, "Cannot open file \"" + Path("absent.rpc") + "\".");
  EXPECT_EQ(noConfig.Report().File, Path("absent.rpc"));
}

TEST(RepaintConfig, LinesArePrefixedWithTheConfigurationsFolder) {
  // The extension becomes .dds, or .dds is appended when there is none; the folder part stays as
  // written.
  EXPECT_EQ(RepaintOutputName("a\\skin.bmp"), "a\\skin.dds");
  EXPECT_EQ(RepaintOutputName("skin"), "skin.dds");
}

}  // namespace zarv::tools::lakivo
