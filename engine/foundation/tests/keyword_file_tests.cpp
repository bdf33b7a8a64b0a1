/*
 * Pins how TKeywordReader walks keyword files and how texture names are resolved against content
 * folders. LoadText drives the reader the way loaders do. NextLine yields each line, and an exact
 * keyword match makes the loader pull the following line as that keyword's value. A failed
 * conversion ends the load with the reader's current line number. The TextureLookup fixture builds
 * a throwaway content tree under the temp folder and points the main folder at it. It also
 * installs a log sink whose file lives in that tree, so lookups and their warnings can both be
 * checked.
 */
#include "engine/foundation/keyword_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/foundation/log.h"
#include "platform/fs/content_folders.h"
#include "platform/fs/content_path.h"

namespace zarv::engine {

namespace {

// A tiny loader in the shape every engine loader follows.
struct Loaded {
  std::vector<std::string> Names;
  std::vector<float> Sizes;
  int ErrorLine = 0;
};

Loaded LoadText(const std::string& text, bool skipDisabled) {
  Loaded out;
  TKeywordReader r;
  r.SetSkipDisabledRegions(skipDisabled);
  r.OpenText(text);
  std::string line;
  try {
    // ReadText and ReadFloat consume the next line, so this loop never sees a value line as a
    // keyword.
    while (r.NextLine(line)) {
      if (line == "[name]") {
        out.Names.push_back(r.ReadText());
      } else if (line == "[size]") {
        out.Sizes.push_back(r.ReadFloat());
      }
    }
  } catch (const EConvertError&) {
    // Only conversion errors are caught, and Names and Sizes keep what was read before the failing
    // line.
    out.ErrorLine = r.LineNumber();
  }
  return out;
}

}  // namespace

TEST(KeywordReader, KeywordsMatchWholeLinesExactly) {
  const auto l = LoadText(
      "comment\r\n[name]\r\nBus stop\r\n[name] \r\n[size]\r\n[NAME]\r\nx\r\n[size]\r\n2.5\r\n", false);
  // "[name] " is no keyword, so "[size]" after it starts a block whose value is "[NAME]".
  EXPECT_EQ(l.Names, std::vector<std::string>{"Bus stop"});
  EXPECT_EQ(l.ErrorLine, 6);
  EXPECT_TRUE(l.Sizes.empty());
}

TEST(KeywordReader, ValueLinesAreNeverKeywords) {
  const auto l = LoadText("[name]\n[size]\n[size]\n1e2\n", false);
  EXPECT_EQ(l.Names, std::vector<std::string>{"[size]"});
  EXPECT_EQ(l.Sizes, std::vector<float>{100.0f});
}

TEST(KeywordReader, DisabledRegionsAreSkippedOnlyWhenEnabled) {
  const std::string text = "[size]\n1\n-<DISABLED>-\n[size]\n2\n-<ENABLED>-\n[size]\n3\n";
  EXPECT_EQ(LoadText(text, true).Sizes, (std::vector<float>{1, 3}));
  EXPECT_EQ(LoadText(text, false).Sizes, (std::vector<float>{1, 2, 3}));
  // Without a closing line the rest of the file is skipped, and the load still ends cleanly.
  const auto open = LoadText("[size]\n1\n-<DISABLED>-\n[size]\n2\n", true);
  EXPECT_EQ(open.Sizes, std::vector<float>{1});
  // An unclosed region just makes NextLine run out of lines, so no error line is recorded.
  EXPECT_EQ(open.ErrorLine, 0);
}

TEST(KeywordReader, FormatErrorStopsWithTheLineNumberAndKeepsEarlierValues) {
  const auto l = LoadText("[size]\n1.5\n\n[size]\n1,5\n[size]\n3\n", false);
  EXPECT_EQ(l.Sizes, std::vector<float>{1.5f});
  EXPECT_EQ(l.ErrorLine, 5);
  // A value missing at the end of the file is a format error too.
  EXPECT_EQ(LoadText("[size]\n", false).ErrorLine, 1);
}

TEST(KeywordReader, ErrorTexts) {
  EXPECT_EQ(FileNotLoadedText("a\\b.sco"), "The file \"a\\b.sco\" could not be loaded!");
  EXPECT_EQ(LineErrorText("a.cfg", 12), "In \"a.cfg\" there was an error in line 12!");
  TKeywordReader r;
  EXPECT_FALSE(r.Open("no\\such\\file.cfg"));
}

class TextureLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time from sharing one tree.
    root_ = std::filesystem::temp_directory_path() / ("zarv_tex_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "texture");
    std::filesystem::create_directories(root_ / "Sceneryobjects" / "Demo" / "texture");
    Touch("texture/both.bmp");
    Touch("Sceneryobjects/Demo/texture/both.bmp");
    Touch("texture/main.bmp");
    Touch("Sceneryobjects/Demo/texture/compressed.dds");
    folders_.MainFolder = platform::ToContentPath(root_.string());
    logSink_.LogFileName = (root_ / "log.txt").string();
    logSink_.LogEnabled = true;
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  void Touch(const std::string& rel) { std::ofstream(root_ / rel) << "x"; }
  std::string Log() {
    std::ifstream in(root_ / "log.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path root_;
  // Relative names mean the content folder, wherever the test runs.
  platform::TContentFolders folders_;
  TLogSink logSink_;
  // Declared after logSink_, so it is built after the sink and destroyed before it. The previous
  // sink is restored while logSink_ still exists.
  ScopedLogSink installedLog_{logSink_};
};

TEST_F(TextureLookup, PrefersTheFolderBesideTheConfiguration) {
  const std::string cfg = "Sceneryobjects\\Demo\\model.cfg";
  EXPECT_EQ(ResolveTexturePath(folders_, cfg, "both.bmp"), "Sceneryobjects\\Demo\\texture\\both.bmp");
  EXPECT_EQ(ResolveTexturePath(folders_, cfg, "main.bmp"), "texture\\main.bmp");
  // Only compressed.dds exists beside the configuration, yet the .bmp name resolves there, so a
  // file with another extension counts as a match.
  EXPECT_EQ(ResolveTexturePath(folders_, cfg, "compressed.bmp"),
            "Sceneryobjects\\Demo\\texture\\compressed.bmp");
  // The name differs from compressed.dds in case and extension and still counts as present.
  EXPECT_TRUE(TextureFileExists(folders_, "Sceneryobjects\\Demo\\texture\\COMPRESSED.tga"));
  EXPECT_EQ(Log(), "");
  // An unresolvable name comes back unchanged and leaves a warning in the sink's log.
  EXPECT_EQ(ResolveTexturePath(folders_, cfg, "gone.bmp"), "gone.bmp");
  EXPECT_NE(Log().find("Warning:       Did not find texture file \"gone.bmp\"!"), std::string::npos);
}

}  // namespace zarv::engine
