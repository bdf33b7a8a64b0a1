/*
 * Tests the texture manager in two halves: registration and `.cfg` reading without a device, and
 * loading on a null device. On registration a name is matched without regard to letter case and
 * may be backed by a `.dds` file beside it. Season and night variant folders and a `.surf` surface
 * map are probed, and each hit becomes a further entry that the base item points to by index.
 * Loading through `GetD3DTexture` is lazy and limited to one per round, unless the load-now option
 * or `TextureLoadAllowance` permits it. The loading fixture unbinds every texture stage before
 * teardown so that releasing textures sees no extra device references.
 */
#include "engine/render/texture_manager.h"

#include <gtest/gtest.h>

#include "engine/foundation/keyword_file.h"
#include "engine/foundation/namespaces.h"
#include "engine/render/d3d_init.h"
#include "engine/render/testing/render_test_support.h"
#include "platform/fs/content_path.h"
#include "platform/gfx/image/image_codec.h"

namespace zarv::engine {

using namespace zarv::platform;

using rendertest::SolidBmp;

namespace {

class TextureManagerTest : public rendertest::ContentFolderTest {
 protected:
  void SetUp() override {
    ContentFolderTest::SetUp();
    // Only the main texture manager is created here; the device comes from `CreateNullDevice` in
    // the tests or the fixture that need one.
    context_.TextureManager = std::make_unique<TTextureMan>(context_);
  }
  TTextureMan& Manager() { return *context_.TextureManager; }
  // The `GetTexture` flags, as the tests below use them, are variants, alpha-only, load-now and
  // managed, in that order. `Register` turns on only variant probing, or nothing when
  // `withVariants` is false.
  int32_t Register(const std::string& name, bool withVariants = true) {
    return Manager().GetTexture(name, withVariants, false, false, false);
  }
  // `GetD3DTexture` leaves its out-parameter untouched when it has nothing to give, so the pointer
  // starts null to make "not loaded" read as null.
  IDirect3DTexture9* Request(int32_t index) {
    IDirect3DTexture9* texture = nullptr;
    Manager().GetD3DTexture(index, texture);
    return texture;
  }
};

}  // namespace

// The lookup ignores letter case, so all three spellings give the same index and `FindTexture`
// returns -1 only for an unknown name.
TEST_F(TextureManagerTest, SameNameInAnyLetterCaseIsOneEntry) {
  WriteFile("texture\\a.bmp", SolidBmp(2, 2, 0xFF0000));
  const int32_t first = Register("texture\\a.bmp");
  EXPECT_EQ(Register("texture\\a.bmp"), first);
  EXPECT_EQ(Register("TEXTURE\\A.BMP"), first);
  EXPECT_EQ(Manager().FindTexture("Texture\\A.bmp"), first);
  EXPECT_EQ(Manager().FindTexture("texture\\b.bmp"), -1);
  EXPECT_EQ(Manager().Count(), 1);
  // AddTexture always appends; the lookup keeps finding the first entry.
  EXPECT_EQ(Manager().AddTexture("texture\\A.bmp", false, false, false, false), 1);
  EXPECT_EQ(Manager().FindTexture("texture\\a.bmp"), first);
}

// `AddTexture(name, true, true, false, true)` gives `HasVariants` false here only because no
// variant files exist. `State` 0 means not loaded, and every variant index and the surface map
// start at -1.
TEST_F(TextureManagerTest, NewItemFields) {
  WriteFile("texture\\a.bmp", SolidBmp(2, 2, 0xFF0000));
  const TTextureItem& item = Manager().Item(Manager().AddTexture("texture\\a.bmp", true, true, false, true));
  EXPECT_EQ(item.Name, "texture\\a.bmp");
  EXPECT_EQ(item.File, "texture\\a.bmp");
  EXPECT_EQ(item.State, 0);
  EXPECT_FALSE(item.Texture);
  EXPECT_FALSE(item.Failed);
  EXPECT_FALSE(item.HasVariants);
  EXPECT_TRUE(item.AlphaOnly);
  EXPECT_TRUE(item.Managed);
  // `TextureVariantFolders` pairs each folder with a member pointer into `TTextureItem`, so all
  // seven index fields are checked in one loop.
  for (const auto& variant : TextureVariantFolders) EXPECT_EQ(item.*variant.Field, -1);
  EXPECT_EQ(item.SurfaceMap, -1);
}

// Only the existence of the `.dds` matters at registration: its contents are not valid image data
// and are never read here.
TEST_F(TextureManagerTest, DdsBesideTheFileIsLoadedInstead) {
  WriteFile("texture\\a.bmp", SolidBmp(2, 2, 0xFF0000));
  WriteFile("texture\\A.DDS", "not read at registration");
  const int32_t index = Register("texture\\a.bmp");
  // The name stays the key; the file is the .dds one, as the folder spells it.
  EXPECT_EQ(Manager().Item(index).Name, "texture\\a.bmp");
  EXPECT_EQ(Manager().Item(index).File, "texture\\a.dds");
  EXPECT_EQ(Manager().FindTexture("texture\\a.bmp"), index);
  EXPECT_EQ(Manager().FindTexture("texture\\a.dds"), -1);
}

// A file that is absent at registration marks the item `Failed` at once, and a request then yields
// null without trying to load.
TEST_F(TextureManagerTest, MissingFileFailsAtRegistration) {
  const int32_t index = Register("texture\\missing.bmp");
  EXPECT_TRUE(Manager().Item(index).Failed);
  EXPECT_EQ(Request(index), nullptr);
}

// The variants are registered right after the base item in a fixed probe order: night, WinterSnow,
// Fall, Spring, Winter, SummerDry, WinterSnowfall. With the base at index 0 they take indices 1 to
// 7, and their names use the probe spelling, not the one on disk.
TEST_F(TextureManagerTest, SevenVariantFoldersInTheirOrder) {
  WriteFile("texture\\a.bmp", SolidBmp(2, 2, 0xFF0000));
  // Written in a different order from the probe order, and in mixed letter case.
  for (const char* folder :
       {"WinterSnowfall", "SUMMERDRY", "Winter", "spring", "Fall", "WinterSnow", "night"}) {
    WriteFile(std::string("texture\\") + folder + "\\a.bmp", SolidBmp(2, 2, 0x00FF00));
  }
  const int32_t index = Register("texture\\a.bmp");
  const TTextureItem& item = Manager().Item(index);
  EXPECT_TRUE(item.HasVariants);
  const std::pair<int32_t TTextureItem::*, std::string> expected[] = {
      {&TTextureItem::NightVariant, "texture\\night\\a.bmp"},
      {&TTextureItem::WinterSnowVariant, "texture\\WinterSnow\\a.bmp"},
      {&TTextureItem::FallVariant, "texture\\Fall\\a.bmp"},
      {&TTextureItem::SpringVariant, "texture\\Spring\\a.bmp"},
      {&TTextureItem::WinterVariant, "texture\\Winter\\a.bmp"},
      {&TTextureItem::SummerDryVariant, "texture\\SummerDry\\a.bmp"},
      {&TTextureItem::WinterSnowfallVariant, "texture\\WinterSnowfall\\a.bmp"},
  };
  int32_t expectedIndex = index + 1;
  for (const auto& [field, name] : expected) {
    SCOPED_TRACE(name);
    ASSERT_EQ(item.*field, expectedIndex);
    EXPECT_EQ(Manager().Item(expectedIndex).Name, name);
    // Variants are registered without variants of their own.
    EXPECT_FALSE(Manager().Item(expectedIndex).HasVariants);
    ++expectedIndex;
  }
}

// The variant is named with `.bmp` like its base, but its `File` is the `.dds` that exists, and it
// is not marked failed.
TEST_F(TextureManagerTest, VariantOnlyAsDdsIsRegisteredUnderTheOriginalExtension) {
  WriteFile("texture\\a.bmp", SolidBmp(2, 2, 0xFF0000));
  WriteFile("texture\\night\\a.dds", "dds");
  const TTextureItem& item = Manager().Item(Register("texture\\a.bmp"));
  ASSERT_GE(item.NightVariant, 0);
  const TTextureItem& night = Manager().Item(item.NightVariant);
  EXPECT_EQ(night.Name, "texture\\night\\a.bmp");
  EXPECT_EQ(night.File, "texture\\night\\a.dds");
  EXPECT_FALSE(night.Failed);
}

// The night variant inherits `Managed` from the base item but not `AlphaOnly`.
TEST_F(TextureManagerTest, VariantsTakeTheManagedFlagOfTheirItem) {
  WriteFile("texture\\a.bmp", SolidBmp(2, 2, 0xFF0000));
  WriteFile("texture\\night\\a.bmp", SolidBmp(2, 2, 0));
  const int32_t index = Manager().AddTexture("texture\\a.bmp", true, true, false, true);
  const TTextureItem& night = Manager().Item(Manager().Item(index).NightVariant);
  EXPECT_TRUE(night.Managed);
  EXPECT_FALSE(night.AlphaOnly);
}

// Without the variants option, neither variant folders nor the `.surf` surface map are probed, and
// the manager holds just the one entry.
TEST_F(TextureManagerTest, NoVariantsWithoutTheOption) {
  WriteFile("texture\\a.bmp", SolidBmp(2, 2, 0xFF0000));
  WriteFile("texture\\night\\a.bmp", SolidBmp(2, 2, 0));
  WriteFile("texture\\a.bmp.surf", SolidBmp(2, 2, 0));
  const TTextureItem& item = Manager().Item(Register("texture\\a.bmp", false));
  EXPECT_EQ(item.NightVariant, -1);
  EXPECT_EQ(item.SurfaceMap, -1);
  EXPECT_EQ(Manager().Count(), 1);
}

// A surface map is found as "<name>.surf" or, failing that, as the `.dds` form of the name plus
// ".surf". Finding one also sets `HasVariants`.
TEST_F(TextureManagerTest, SurfaceMapBesideTheNameOrItsDdsForm) {
  WriteFile("texture\\a.bmp", SolidBmp(2, 2, 0xFF0000));
  WriteFile("texture\\a.bmp.surf", SolidBmp(2, 2, 0));
  WriteFile("texture\\b.bmp", SolidBmp(2, 2, 0xFF0000));
  WriteFile("texture\\b.dds.surf", SolidBmp(2, 2, 0));
  const int32_t a = Register("texture\\a.bmp");
  const int32_t b = Register("texture\\b.bmp");
  ASSERT_GE(Manager().Item(a).SurfaceMap, 0);
  ASSERT_GE(Manager().Item(b).SurfaceMap, 0);
  EXPECT_TRUE(Manager().Item(a).HasVariants);
  EXPECT_EQ(Manager().Item(Manager().Item(a).SurfaceMap).Name, "texture\\a.bmp.surf");
  EXPECT_EQ(Manager().Item(Manager().Item(b).SurfaceMap).Name, "texture\\b.dds.surf");
  // Surface maps always live in the managed pool.
  EXPECT_TRUE(Manager().Item(Manager().Item(a).SurfaceMap).Managed);
}

// Variants found by the bump manager go into the context's main `TextureManager`: the night
// variant is index 0 there, while the bump manager still holds only its own entry.
TEST_F(TextureManagerTest, BumpManagerRegistersVariantsInTheMainManager) {
  WriteFile("texture\\bump.bmp", SolidBmp(2, 2, 0xFF0000));
  WriteFile("texture\\night\\bump.bmp", SolidBmp(2, 2, 0));
  context_.BumpTextureManager = std::make_unique<TTextureMan>(context_);
  const int32_t index =
      context_.BumpTextureManager->GetTexture("texture\\bump.bmp", true, false, false, false);
  EXPECT_EQ(context_.BumpTextureManager->Count(), 1);
  const int32_t night = context_.BumpTextureManager->Item(index).NightVariant;
  ASSERT_EQ(night, 0);
  EXPECT_EQ(Manager().Item(night).Name, "texture\\night\\bump.bmp");
}

// A missing texture still has its `.cfg` applied (moisture, surface 3), but probing of variants
// and the surface map is skipped, so nothing is added.
TEST_F(TextureManagerTest, MissingTextureStillReadsItsConfigurationButProbesNothing) {
  WriteFile("texture\\a.bmp.cfg", "[moisture]\r\n[surface]\r\n3\r\n");
  WriteFile("texture\\night\\a.bmp", SolidBmp(2, 2, 0));
  WriteFile("texture\\a.bmp.surf", SolidBmp(2, 2, 0));
  const TTextureItem& item = Manager().Item(Register("texture\\a.bmp"));
  EXPECT_TRUE(item.Failed);
  EXPECT_TRUE(item.Moisture);
  EXPECT_EQ(item.Surface, 3);
  EXPECT_EQ(item.NightVariant, -1);
  EXPECT_EQ(item.SurfaceMap, -1);
  EXPECT_EQ(Manager().Count(), 1);
}

// `a.bmp.cfg` is absent, so the configuration of the `.dds` form of the name is read.
TEST_F(TextureManagerTest, ConfigurationOfTheDdsFormWhenOnlyThatExists) {
  WriteFile("texture\\a.bmp", SolidBmp(2, 2, 0xFF0000));
  WriteFile("texture\\a.dds.cfg", "[terrainmapping]\r\n");
  EXPECT_TRUE(Manager().Item(Register("texture\\a.bmp")).TerrainMapping);
}

// `[puddles]` alone sets both `Puddles` and `Moisture`. The `...Now` fields stay zero until the
// texture is requested; the surface read as 5 then becomes 5 + 48 = 53.
TEST_F(TextureManagerTest, PuddlesAloneGiveMoistureAndTheSurfaceFlags) {
  WriteFile("texture\\a.bmp", SolidBmp(2, 2, 0xFF0000));
  WriteFile("texture\\a.bmp.cfg", "[surface]\r\n5\r\n[puddles]\r\n");
  CreateNullDevice();
  const int32_t index = Register("texture\\a.bmp");
  const TTextureItem& item = Manager().Item(index);
  EXPECT_TRUE(item.Moisture);
  EXPECT_TRUE(item.Puddles);
  EXPECT_EQ(item.SurfaceNow, 0);  // computed when the texture is requested
  Request(index);
  EXPECT_TRUE(item.MoistureNow);
  EXPECT_TRUE(item.PuddlesNow);
  EXPECT_EQ(item.SurfaceNow, 5 + 48);
}

namespace {

// One row of the keyword table: the configuration text and the fields expected after reading it.
struct ConfigCase {
  const char* Text;
  bool Moisture, Puddles, TerrainMapping, TerrainMappingAlpha;
  int Surface;
};
// Gives gtest a fixed name to print for a row instead of the raw bytes of the struct.
void PrintTo(const ConfigCase&, std::ostream* out) {
  *out << "ConfigCase";
}

}  // namespace

class TextureConfigKeywords : public ::testing::TestWithParam<ConfigCase> {};

// The text is parsed from memory with `ReadTextureConfigFrom`, so no file or manager is involved;
// the name is passed only for messages.
TEST_P(TextureConfigKeywords, SetTheirFields) {
  const ConfigCase& c = GetParam();
  TKeywordReader reader;
  reader.OpenText(c.Text);
  TTextureItem item;
  ReadTextureConfigFrom(reader, "a.bmp.cfg", item);
  EXPECT_EQ(item.Moisture, c.Moisture);
  EXPECT_EQ(item.Puddles, c.Puddles);
  EXPECT_EQ(item.TerrainMapping, c.TerrainMapping);
  EXPECT_EQ(item.TerrainMappingAlpha, c.TerrainMappingAlpha);
  EXPECT_EQ(item.Surface, c.Surface);
}

// 263 keeps its low 8 bits: 263 & 0xFF = 7. In the last row `[moisture]` is taken as the value of
// `[surface]`, so no keyword after it is read. LF-only line ends give the same result, with no
// field set and `Surface` left 0.
INSTANTIATE_TEST_SUITE_P(
    Table, TextureConfigKeywords,
    ::testing::Values(ConfigCase{"[moisture]\r\n", true, false, false, false, 0},
                      ConfigCase{"[puddles]\r\n", true, true, false, false, 0},
                      ConfigCase{"[surface]\r\n7\r\n", false, false, false, false, 7},
                      ConfigCase{"[surface]\r\n263\r\n", false, false, false, false, 7},  // low 8 bits
                      ConfigCase{"[terrainmapping]\r\n", false, false, true, false, 0},
                      ConfigCase{"[terrainmapping_alpha]\r\n", false, false, false, true, 0},
                      // Exact, case-sensitive whole lines only.
                      ConfigCase{"[Moisture]\r\n [puddles]\r\n[surface] \r\n9\r\n", false, false, false,
                                 false, 0},
                      // A value line is never a keyword.
                      ConfigCase{"[surface]\n[moisture]\n", false, false, false, false, 0}));

// "1,5" is not a valid surface value, so reading stops at the fourth keyword line. Surface 7 and
// moisture from earlier lines are kept, and the later `[puddles]` is never applied.
TEST_F(TextureManagerTest, ConfigurationErrorNamesTheKeywordLineAndKeepsEarlierValues) {
  WriteFile("texture\\a.bmp", SolidBmp(2, 2, 0xFF0000));
  // Lines looked at as keywords: 1 "x", 2 "[surface]", 3 "[moisture]", 4 "[surface]";
  // the value line "7" is not counted.
  WriteFile("texture\\a.bmp.cfg", "x\r\n[surface]\r\n7\r\n[moisture]\r\n[surface]\r\n1,5\r\n[puddles]\r\n");
  const TTextureItem& item = Manager().Item(Register("texture\\a.bmp"));
  EXPECT_EQ(item.Surface, 7);
  EXPECT_TRUE(item.Moisture);
  EXPECT_FALSE(item.Puddles);
  EXPECT_EQ(LogMessages(),
            std::vector<std::string>{"In \"texture\\a.bmp.cfg\" there was an error in line 4!"});
}

TEST_F(TextureManagerTest, SurfaceWithoutValueAtTheEndIsAnError) {
  WriteFile("a.cfg", "[surface]");
  Manager().AddTexture("none.bmp", false, false, false, false);
  Manager().ReadTextureConfig(0, "a.cfg");
  EXPECT_EQ(LogMessages(), std::vector<std::string>{"In \"a.cfg\" there was an error in line 1!"});
}

// A file that cannot be read logs one message and leaves the defaults in place. For index 7, which
// does not exist, the call returns before even trying the file.
TEST_F(TextureManagerTest, UnreadableConfigurationIsLoggedAndKeepsDefaults) {
  Manager().AddTexture("none.bmp", false, false, false, false);
  Manager().ReadTextureConfig(0, "texture\\gone.cfg");
  Manager().ReadTextureConfig(7, "texture\\gone.cfg");  // no such item: nothing at all
  EXPECT_EQ(LogMessages(), std::vector<std::string>{"The file \"texture\\gone.cfg\" could not be loaded!"});
  EXPECT_FALSE(Manager().Item(0).Moisture);
}

// -----------------------------------------------------------------------------------------
// Loading

namespace {

// Loading needs a device, so the null device is created after the base setup has built the
// manager.
class TextureLoadingTest : public TextureManagerTest {
 protected:
  void SetUp() override {
    TextureManagerTest::SetUp();
    CreateNullDevice();
  }
  // Unbinding all eight stages first means that releasing textures at teardown finds no extra
  // references held by the device.
  void TearDown() override {
    for (DWORD stage = 0; stage < 8; ++stage) context_.D3DDevice->SetTexture(stage, nullptr);
    TextureManagerTest::TearDown();
  }
  // The colour of the top-left pixel of the loaded texture.
  static uint32_t FirstPixel(IDirect3DTexture9* texture) { return texture->LevelPixels(0)[0]; }
};

}  // namespace

// `State` goes from 0 on registration to 2 after the first request, and that load uses the round.
// A 4 x 2 image gets three levels: 4x2, 2x1, 1x1. A texture that is not managed lands in the
// default pool, and the second request returns the same pointer without reloading.
TEST_F(TextureLoadingTest, FirstRequestLoadsAndLaterOnesShareTheTexture) {
  WriteFile("texture\\a.bmp", SolidBmp(4, 2, 0x336699));
  const int32_t index = Register("texture\\a.bmp");
  EXPECT_EQ(Manager().Item(index).State, 0);
  IDirect3DTexture9* first = Request(index);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Manager().Item(index).State, 2);
  EXPECT_TRUE(context_.TextureLoadedThisRound);
  EXPECT_EQ(first->LevelWidth(0), 4u);
  EXPECT_EQ(first->LevelHeight(0), 2u);
  EXPECT_EQ(first->GetLevelCount(), 3u);  // full mip chain
  EXPECT_EQ(first->Pool(), D3DPOOL_DEFAULT);
  EXPECT_EQ(FirstPixel(first) & 0xFFFFFF, 0x336699u);
  EXPECT_EQ(Request(index), first);
}

// The file is found on disk regardless of the letter case of the folder and file name.
TEST_F(TextureLoadingTest, FileInAnotherLetterCaseIsFound) {
  WriteFile("TEXTURE\\Sign.BMP", SolidBmp(2, 2, 0x112233));
  const int32_t index = Register("texture\\sign.bmp");
  EXPECT_FALSE(Manager().Item(index).Failed);
  ASSERT_NE(Request(index), nullptr);
}

// The blue pixel proves the `.dds` was loaded and not the red bitmap beside it.
TEST_F(TextureLoadingTest, DdsBesideTheBitmapIsWhatLoads) {
  WriteFile("texture\\a.bmp", SolidBmp(2, 2, 0xFF0000));
  ImagePixels pixels;
  pixels.Width = 2;
  pixels.Height = 2;
  pixels.Argb.assign(4, 0xFF0000FFu);
  WriteFile("texture\\a.dds", EncodeDdsArgb({pixels}));
  IDirect3DTexture9* texture = Request(Register("texture\\a.bmp"));
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(FirstPixel(texture), 0xFF0000FFu);
}

TEST_F(TextureLoadingTest, VariantThatExistsOnlyAsDdsLoadsTheDds) {
  WriteFile("texture\\a.bmp", SolidBmp(2, 2, 0xFF0000));
  ImagePixels pixels;
  pixels.Width = 1;
  pixels.Height = 1;
  pixels.Argb.assign(1, 0xFF00FF00u);
  WriteFile("texture\\night\\a.dds", EncodeDdsArgb({pixels}));
  const int32_t night = Manager().Item(Register("texture\\a.bmp")).NightVariant;
  IDirect3DTexture9* texture = Request(night);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(FirstPixel(texture), 0xFF00FF00u);
}

// The alpha-only option gives an `A8` format, and the managed option puts the texture in
// `D3DPOOL_MANAGED`.
TEST_F(TextureLoadingTest, AlphaOnlyAndManagedOptions) {
  WriteFile("texture\\mask.bmp", SolidBmp(2, 2, 0x808080));
  const int32_t index = Manager().GetTexture("texture\\mask.bmp", false, true, false, true);
  IDirect3DTexture9* texture = Request(index);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->Format(), D3DFMT_A8);
  EXPECT_EQ(texture->Pool(), D3DPOOL_MANAGED);
}

// A held-back request leaves `b` unloaded (`State` 0) and not failed, so it is retried. Clearing
// `TextureLoadedThisRound` stands for the start of a new round. For `c`, the flag is already set
// by `b`'s load, yet an allowance of 1 still lets it load.
TEST_F(TextureLoadingTest, OneLazyLoadPerRoundUnlessAllowed) {
  WriteFile("texture\\a.bmp", SolidBmp(2, 2, 0xFF0000));
  WriteFile("texture\\b.bmp", SolidBmp(2, 2, 0x00FF00));
  const int32_t a = Register("texture\\a.bmp");
  const int32_t b = Register("texture\\b.bmp");
  EXPECT_NE(Request(a), nullptr);
  EXPECT_EQ(Request(b), nullptr);  // held back until the next round
  EXPECT_EQ(Manager().Item(b).State, 0);
  EXPECT_FALSE(Manager().Item(b).Failed);
  context_.TextureLoadedThisRound = false;
  EXPECT_NE(Request(b), nullptr);

  WriteFile("texture\\c.bmp", SolidBmp(2, 2, 0x0000FF));
  const int32_t c = Register("texture\\c.bmp");
  context_.TextureLoadAllowance = 1;
  EXPECT_NE(Request(c), nullptr);
}

// The load-now option loads during registration even though the round's load is already used.
TEST_F(TextureLoadingTest, LoadNowLoadsWhateverTheRoundSays) {
  WriteFile("texture\\a.bmp", SolidBmp(2, 2, 0xFF0000));
  context_.TextureLoadedThisRound = true;
  const int32_t index = Manager().GetTexture("texture\\a.bmp", false, false, true, false);
  EXPECT_EQ(Manager().Item(index).State, 2);
  EXPECT_TRUE(Manager().Item(index).Texture);
  EXPECT_TRUE(context_.TextureLoadedThisRound);
}

// The file exists, so registration does not fail. Decoding fails on the request, which marks the
// item `Failed` without using the round or logging anything.
TEST_F(TextureLoadingTest, UnreadableImageFailsSilently) {
  WriteFile("texture\\a.bmp", "this is no image");
  const int32_t index = Register("texture\\a.bmp");
  EXPECT_FALSE(Manager().Item(index).Failed);
  EXPECT_EQ(Request(index), nullptr);
  EXPECT_TRUE(Manager().Item(index).Failed);
  EXPECT_FALSE(context_.TextureLoadedThisRound);
  EXPECT_TRUE(LogMessages().empty());
}

// Without a device, creating the texture fails after the load has used the round. The warning is
// logged once, and the second request, with the item already `Failed`, adds nothing.
// `ReleaseTexture` clears `Failed`, so once a device exists again the next request loads.
TEST_F(TextureLoadingTest, FailedLoadWarnsOnceAndTriesAgainAfterRelease) {
  WriteFile("texture\\a.bmp", SolidBmp(8, 8, 0xFF0000));
  const int32_t index = Register("texture\\a.bmp");
  // Without a device the texture cannot be created.
  context_.D3DDevice->Release();
  context_.D3DDevice = nullptr;
  EXPECT_EQ(Request(index), nullptr);
  EXPECT_TRUE(Manager().Item(index).Failed);
  EXPECT_TRUE(context_.TextureLoadedThisRound);
  context_.TextureLoadedThisRound = false;
  EXPECT_EQ(Request(index), nullptr);
  EXPECT_EQ(LogMessages(), std::vector<std::string>{"Texture \"texture\\a.bmp\" failed!"});

  CreateNullDevice();
  Manager().ReleaseTexture(index);
  EXPECT_FALSE(Manager().Item(index).Failed);
  context_.TextureLoadedThisRound = false;
  EXPECT_NE(Request(index), nullptr);
  EXPECT_TRUE(reports_.empty());
}

// Release returns the item to `State` 0 with no texture, and a later request reloads it. Indices
// -1 and 99 are outside the list and are ignored without a report.
TEST_F(TextureLoadingTest, ReleaseDropsTheTextureAndLoadsAgain) {
  WriteFile("texture\\a.bmp", SolidBmp(2, 2, 0xFF0000));
  const int32_t index = Register("texture\\a.bmp");
  ASSERT_NE(Request(index), nullptr);
  Manager().ReleaseTexture(index);
  EXPECT_EQ(Manager().Item(index).State, 0);
  EXPECT_FALSE(Manager().Item(index).Texture);
  context_.TextureLoadedThisRound = false;
  EXPECT_NE(Request(index), nullptr);
  Manager().ReleaseTexture(-1);
  Manager().ReleaseTexture(99);
  EXPECT_TRUE(reports_.empty());
}

// The device's binding adds a reference, so `ReleaseAll` finds a count of 2 and reports it. The
// item is still reset to `State` 0.
TEST_F(TextureLoadingTest, ReleasingATextureSomeoneStillHoldsTellsTheCount) {
  WriteFile("texture\\a.bmp", SolidBmp(2, 2, 0xFF0000));
  const int32_t index = Register("texture\\a.bmp");
  context_.D3DDevice->SetTexture(0, Request(index));  // the device holds a reference too
  Manager().ReleaseAll();
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].Reason, "Textur-Release-Counter = 2");
  EXPECT_EQ(Manager().Item(index).State, 0);
}

// 0x1234 is only a marker compared by value and never dereferenced. With an empty list, both -1
// and 0 are out of range and leave it as it was.
TEST_F(TextureLoadingTest, IndexOutsideTheListLeavesTheTextureAlone) {
  IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(0x1234);
  Manager().GetD3DTexture(-1, texture);
  Manager().GetD3DTexture(0, texture);
  EXPECT_EQ(texture, reinterpret_cast<IDirect3DTexture9*>(0x1234));
}

TEST_F(TextureManagerTest, BrokenConfigurationFixture) {
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(std::string(ZARV_TESTDATA_DIR) + "/broken/bad_surface.cfg", bytes));
  WriteFile("texture\\a.bmp.cfg", bytes);
  const TTextureItem& item = Manager().Item(Register("texture\\a.bmp"));
  EXPECT_EQ(item.Surface, 0);
  EXPECT_EQ(LogMessages(),
            std::vector<std::string>{"In \"texture\\a.bmp.cfg\" there was an error in line 1!"});
}

}  // namespace zarv::engine
