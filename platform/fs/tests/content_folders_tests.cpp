/*
 * Tests that each TContentFolders resolves relative content names, ignoring letter case, in its
 * own main folder and never in the process's working folder. The fixture builds two sibling
 * folders under a temporary root, each with Texture/Road.BMP holding its folder's name, plus a
 * file only the second has.
 */
#include "platform/fs/content_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/fs/content_path.h"

namespace zarv::platform {

namespace stdfs = std::filesystem;

namespace {

// Two content folders side by side, each with a texture of the same name and other
// contents, and a working folder that is neither of them.
class TwoMainFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep runs and tests from sharing a root; remove_all clears what a
    // crashed run left.
    root_ = stdfs::temp_directory_path() / ("zarv_folders_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    stdfs::remove_all(root_);
    for (const char* name : {"first", "second"}) {
      stdfs::create_directories(root_ / name / "Texture");
      std::ofstream(root_ / name / "Texture" / "Road.BMP", std::ios::binary) << name;
    }
    std::ofstream(root_ / "second" / "Texture" / "only_second.bmp", std::ios::binary) << "2";
  }
  void TearDown() override { stdfs::remove_all(root_); }

  // The content-path spelling of a fixture folder, as TContentFolders takes it.
  std::string Folder(const char* name) const { return ToContentPath((root_ / name).string()); }

  stdfs::path root_;
};

TEST_F(TwoMainFolders, EachFindsItsOwnRelativeFiles) {
  const TContentFolders first(Folder("first"));
  const TContentFolders second(Folder("second"));
  std::string firstBytes, secondBytes;
  ASSERT_TRUE(first.ReadFileBytes("texture\\road.bmp", firstBytes));
  ASSERT_TRUE(second.ReadFileBytes("texture\\road.bmp", secondBytes));
  EXPECT_EQ(firstBytes, "first");
  EXPECT_EQ(secondBytes, "second");
  EXPECT_FALSE(first.FileExists("texture\\only_second.bmp"));
  EXPECT_TRUE(second.FileExists("TEXTURE\\ONLY_SECOND.BMP"));
  EXPECT_TRUE(first.DirectoryExists("texture"));
  // Listings give each file's real spelling, not the pattern's case.
  EXPECT_EQ(second.FindFiles("texture", "*.bmp"), (std::vector<std::string>{"Road.BMP", "only_second.bmp"}));
  EXPECT_EQ(first.Resolve("texture\\road.bmp"), (root_ / "first" / "Texture" / "Road.BMP").string());
}

TEST_F(TwoMainFolders, RelativeNamesNeverMeanTheWorkingFolder) {
  // The working folder holds a file of the same relative name; the lookup must not see it.
  const stdfs::path previous = stdfs::current_path();
  // The results are stored before the checks so the working folder is restored first.
  stdfs::current_path(root_ / "second");
  const TContentFolders first(Folder("first"));
  const bool found = first.FileExists("texture\\only_second.bmp");
  std::vector<std::string> lines;
  const bool read = first.ReadTextLines("texture\\only_second.bmp", lines);
  stdfs::current_path(previous);
  EXPECT_FALSE(found);
  EXPECT_FALSE(read);
}

TEST_F(TwoMainFolders, AbsoluteNamesAndNoMainFolderStayAsWritten) {
  const TContentFolders first(Folder("first"));
  const std::string absolute = Folder("second") + "\\texture\\road.bmp";
  // An absolute name ignores the main folder and passes through unchanged.
  EXPECT_EQ(first.InMainFolder(absolute), absolute);
  EXPECT_TRUE(first.FileExists(absolute));
  EXPECT_EQ(first.InMainFolder("texture\\a.bmp"), Folder("first") + "\\texture\\a.bmp");
  // Without a main folder, names stay as written, and an empty name stays empty.
  const TContentFolders working;
  EXPECT_EQ(working.InMainFolder("texture\\a.bmp"), "texture\\a.bmp");
  EXPECT_EQ(working.InMainFolder(""), "");
}

}  // namespace

}  // namespace zarv::platform
