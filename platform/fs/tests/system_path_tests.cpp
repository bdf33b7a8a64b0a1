#include "platform/fs/system_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/fs/content_path.h"

namespace zarv::platform {
namespace {

namespace stdfs = std::filesystem;

class UserNamedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = stdfs::current_path();
    root_ = stdfs::temp_directory_path() / ("zarv_system_path_" + std::to_string(::getpid()));
    stdfs::remove_all(root_);
    stdfs::create_directories(root_ / "back");
    stdfs::current_path(root_);
    Write(root_ / "back\\slash.x", "one file");
    Write(root_ / "back" / "slash.x", "a file in a folder");
  }
  void TearDown() override {
    stdfs::current_path(previous_);
    stdfs::remove_all(root_);
  }
  static void Write(const stdfs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }
  static std::string Read(const stdfs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  stdfs::path previous_, root_;
};

// A backslash in a name the user gives is a character of that name, never a separator:
// reading, writing and the names derived from it all keep to the file it names.
TEST_F(UserNamedFiles, ABackslashInANameIsACharacter) {
  const std::string contentPath = ContentPathOf(SystemPath("back\\slash.x"));
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(contentPath, bytes));
  EXPECT_EQ(bytes, "one file");
  EXPECT_EQ(ResolveContentPath(contentPath), "back\\slash.x");
  const std::string output = ChangeFileExt(contentPath, ".z3d");
  EXPECT_TRUE(WriteFileBytes(output, "mesh"));
  EXPECT_EQ(Read(root_ / "back\\slash.z3d"), "mesh");
  EXPECT_FALSE(stdfs::exists(root_ / "back" / "slash.z3d"));
  EXPECT_EQ(ExtractFileName(output), output);  // no folder in it
  // Messages show the name as the system spells it.
  EXPECT_EQ(Win1252ToUtf8(output), "back\\slash.z3d");
  EXPECT_EQ(SystemPathOf(output), SystemPath("back\\slash.z3d"));
  EXPECT_EQ(SystemSpelling(ContentPathOf(SystemPath("/tmp/a b/c.x"))), "/tmp/a b/c.x");
  // The same name read from a content file is a path with a folder.
  ASSERT_TRUE(ReadFileBytes("back\\slash.x", bytes));
  EXPECT_EQ(bytes, "a file in a folder");
  // Absolute paths and the working folder keep such names too.
  const std::string absolute = ToContentPath((root_ / "back\\slash.x").string());
  ASSERT_TRUE(ReadFileBytes(absolute, bytes));
  EXPECT_EQ(bytes, "one file");
  EXPECT_EQ(ExtractFileName(absolute), ExtractFileName(contentPath));
  EXPECT_EQ(FindFiles(GetCurrentDir(), "*slash.x"), std::vector<std::string>{contentPath});
}

TEST(SystemPaths, KeepEachArgumentAsGiven) {
  const std::vector<SystemPath> paths = SystemPaths({"a\\b.txt", "/c/d.txt", ""});
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(paths[0].Name(), "a\\b.txt");
  EXPECT_EQ(paths[1].Name(), "/c/d.txt");
  EXPECT_TRUE(paths[2].Empty());
}

}  // namespace
}  // namespace zarv::platform
