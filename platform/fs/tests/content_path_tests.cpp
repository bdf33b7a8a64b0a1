#include "platform/fs/content_path.h"
#include "platform/fs/file_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarv::platform {

namespace stdfs = std::filesystem;

namespace {

// A temporary content folder with mixed-case and non-ASCII names; the working folder
// is moved into it for the test and restored afterwards.
class ContentFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = stdfs::current_path();
    root_ = stdfs::temp_directory_path() / ("zarv_fs_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    stdfs::remove_all(root_);
    stdfs::create_directories(root_ / "Sceneryobjects" / "Haltestelle");
    stdfs::create_directories(root_ / "texture");
    Write(root_ / "Sceneryobjects" / "Haltestelle" / "Schild.SCO", "sco");
    Write(root_ / "texture" / u8"Stra\u00dfe.bmp", "bmp");
    stdfs::current_path(root_);
  }
  void TearDown() override {
    stdfs::current_path(previous_);
    stdfs::remove_all(root_);
  }
  static void Write(const stdfs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }

  stdfs::path previous_, root_;
};

// Sorted names of a folder's entries.
std::vector<std::string> FolderNames(const stdfs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : stdfs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Makes writes past `bytes` fail with EFBIG while it lives (even for root, whom no
// permission stops).
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = previous_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  struct rlimit previous_ {};
  void (*previousHandler_)(int) = nullptr;
};

}  // namespace

TEST(Win1252, ConvertsBothWaysAndKeepsEveryByte) {
  EXPECT_EQ(Win1252ToUtf8("Stra\xDF"
                          "e \x80"),
            "Stra\xC3\x9F"
            "e \xE2\x82\xAC");
  EXPECT_EQ(Utf8ToWin1252("Stra\xC3\x9F"
                          "e \xE2\x82\xAC"),
            "Stra\xDF"
            "e \x80");
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToWin1252(Win1252ToUtf8(all)), all);
  EXPECT_EQ(Utf8ToWin1252("\xE4\xB8\xAD"), "?");  // no 1252 byte
  EXPECT_EQ(Utf8ToWin1252("a\xFF"
                          "b"),
            "a\xFF"
            "b");  // invalid UTF-8 survives as bytes
}

TEST(Win1252, CaseFoldsAsciiAndAccentedLetters) {
  EXPECT_TRUE(SameTextNoCase("\xC4rger.BMP", "\xE4rger.bmp"));
  EXPECT_TRUE(SameTextNoCase("\x8A", "\x9A"));
  EXPECT_FALSE(SameTextNoCase("\xD7", "\xF7"));  // multiplication and division signs
  EXPECT_FALSE(SameTextNoCase("abc", "abcd"));
}

TEST(PathStrings, SplitLikeWindows) {
  struct Case {
    const char* path;
    const char* filePath;
    const char* dir;
    const char* name;
    const char* ext;
  };
  const Case cases[] = {
      {"a\\b\\c.txt", "a\\b\\", "a\\b", "c.txt", ".txt"},
      {"a/b/c.tar.gz", "a/b/", "a/b", "c.tar.gz", ".gz"},
      {"c.x", "", "", "c.x", ".x"},
      {"dir.v2\\name", "dir.v2\\", "dir.v2", "name", ""},
      {"C:\\file.", "C:\\", "C:\\", "file.", "."},
      {"\\root.sco", "\\", "\\", "root.sco", ".sco"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ExtractFilePath(c.path), c.filePath);
    EXPECT_EQ(ExtractFileDir(c.path), c.dir);
    EXPECT_EQ(ExtractFileName(c.path), c.name);
    EXPECT_EQ(ExtractFileExt(c.path), c.ext);
  }
  EXPECT_EQ(ChangeFileExt("texture\\bus.bmp", ".dds"), "texture\\bus.dds");
  EXPECT_EQ(ChangeFileExt("dir.v2\\bus", ".dds"), "dir.v2\\bus.dds");
  EXPECT_EQ(IncludeTrailingBackslash("a"), "a\\");
  EXPECT_EQ(IncludeTrailingBackslash("a\\"), "a\\");
  EXPECT_EQ(IncludeTrailingBackslash(""), "");
}

TEST(Lines, SplitOnEveryLineEnd) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitLines("a\r\nb\r\n"), (V{"a", "b"}));
  EXPECT_EQ(SplitLines("a\nb"), (V{"a", "b"}));
  EXPECT_EQ(SplitLines("a\r\n\r\nb\rc"), (V{"a", "", "b", "c"}));
  EXPECT_EQ(SplitLines(""), V{});
  EXPECT_EQ(JoinLinesCrLf({"x", ""}), "x\r\n\r\n");
}

TEST(Wildcards, MatchIgnoringCase) {
  EXPECT_TRUE(MatchesWildcard("Ampel.CTI", "*.cti"));
  EXPECT_TRUE(MatchesWildcard("abc", "a?c"));
  EXPECT_TRUE(MatchesWildcard("noext", "*.*"));
  EXPECT_FALSE(MatchesWildcard("a.ctix", "*.cti"));
  EXPECT_TRUE(MatchesWildcard("a.b.cti", "*.cti"));
}

TEST_F(ContentFolder, ResolvesEachComponentIgnoringCase) {
  EXPECT_TRUE(FileExists("sceneryobjects\\HALTESTELLE\\schild.sco"));
  EXPECT_TRUE(FileExists("Sceneryobjects/Haltestelle/Schild.SCO"));
  EXPECT_TRUE(
      FileExists("TEXTURE\\STRA\xDF"
                 "E.BMP"));
  EXPECT_TRUE(DirectoryExists("SCENERYOBJECTS"));
  EXPECT_FALSE(FileExists("sceneryobjects\\missing\\schild.sco"));
  // A new file in an existing folder keeps its own name, in the folder's real spelling.
  EXPECT_EQ(ResolveContentPath("TEXTURE\\new.bmp"), "texture/new.bmp");
}

TEST_F(ContentFolder, WorkingFolderAndAbsolutePaths) {
  const std::string here = GetCurrentDir();
  EXPECT_TRUE(FileExists(here + "\\Sceneryobjects\\haltestelle\\SCHILD.sco"));
  EXPECT_TRUE(SetCurrentDir("sceneryobjects"));
  EXPECT_TRUE(FileExists("haltestelle\\schild.sco"));
  EXPECT_FALSE(SetCurrentDir("nowhere"));
}

TEST_F(ContentFolder, TextFilesReadAnyLineEndAndWriteCrLf) {
  Write(root_ / "mixed.txt", "[a]\r\n1\nlast");
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadTextLines("MIXED.TXT", lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"[a]", "1", "last"}));
  ASSERT_TRUE(WriteTextLines("out.txt", {"x", "y"}));
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes("out.txt", bytes));
  EXPECT_EQ(bytes, "x\r\ny\r\n");
  EXPECT_FALSE(ReadTextLines("absent.txt", lines));
  std::string bytes2;
  EXPECT_FALSE(ReadFileBytes("texture", bytes2));  // a folder is no file
}

TEST_F(ContentFolder, RenameNeverOverwritesAndFindListsMatches) {
  Write(root_ / "texture" / "b.CFG", "");
  Write(root_ / "texture" / "a.cfg", "");
  EXPECT_EQ(FindFiles("Texture", "*.cfg"), (std::vector<std::string>{"a.cfg", "b.CFG"}));
  EXPECT_FALSE(RenameFile("texture\\a.cfg", "texture\\b.cfg"));
  EXPECT_TRUE(RenameFile("texture\\a.cfg", "texture\\c.cfg"));
  EXPECT_TRUE(FileExists("texture\\c.cfg"));
  EXPECT_FALSE(FileExists("texture\\a.cfg"));
  EXPECT_TRUE(DeleteFile("texture\\C.CFG"));
}

TEST_F(ContentFolder, RenameReportsTheErrorNumber) {
  Write(root_ / "a.txt", "a");
  Write(root_ / "b.txt", "b");
  int errorNumber = 0;
  EXPECT_FALSE(RenameFile("a.txt", "b.txt", errorNumber));
  EXPECT_EQ(errorNumber, EEXIST);
  EXPECT_FALSE(RenameFile("missing.txt", "c.txt", errorNumber));
  EXPECT_EQ(errorNumber, ENOENT);
  EXPECT_TRUE(RenameFile("a.txt", "c.txt", errorNumber));
  EXPECT_EQ(errorNumber, 0);
}

TEST_F(ContentFolder, FailedWriteKeepsTheOldFile) {
  Write(root_ / "keep.txt", "old");
  {
    const TFileSizeLimit limit(2);  // the new bytes do not fit
    EXPECT_FALSE(WriteFileBytes("keep.txt", "new"));
    EXPECT_EQ(LastWriteError(), EFBIG);
  }
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes("keep.txt", bytes));
  EXPECT_EQ(bytes, "old");
  EXPECT_EQ(FolderNames(root_), (std::vector<std::string>{"Sceneryobjects", "keep.txt", "texture"}));
}

TEST_F(ContentFolder, WriteFilePartsWritesThePartsInOrder) {
  const std::string big(100000, 'b');
  EXPECT_TRUE(WriteFileParts("texture\\parts.bin", {"head", "", big, "tail"}));
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes("texture\\parts.bin", bytes));
  EXPECT_EQ(bytes, "head" + big + "tail");
  EXPECT_TRUE(WriteFileParts("texture\\parts.bin", {}));
  ASSERT_TRUE(ReadFileBytes("texture\\parts.bin", bytes));
  EXPECT_TRUE(bytes.empty());
}

TEST_F(ContentFolder, FolderChangesAreSeenByLaterLookups) {
  EXPECT_FALSE(FileExists("texture\\LATER.bmp"));
  Write(root_ / "texture" / "later.BMP", "x");
  EXPECT_TRUE(FileExists("texture\\LATER.bmp"));  // right after the change
  // Once the folder has been quiet for a while its listing is kept; a new file must
  // still show up. The folder's last change is moved a second back instead of waiting.
  stdfs::last_write_time(root_ / "texture",
                         stdfs::last_write_time(root_ / "texture") - std::chrono::seconds(1));
  EXPECT_FALSE(FileExists("texture\\AFTER.bmp"));
  Write(root_ / "texture" / "after.bmp", "x");
  EXPECT_TRUE(FileExists("texture\\AFTER.bmp"));
  stdfs::remove(root_ / "texture" / "after.bmp");
  EXPECT_FALSE(FileExists("texture\\AFTER.bmp"));
}

// Two main folders whose "texture" folders carry the same time (a copied tree): a name
// looked up in another letter case in one never finds the other's file, however the
// working folder moves between them.
TEST_F(ContentFolder, LookupsInTwoFoldersOfTheSameTimeFindEachItsOwnFile) {
  for (const char* copy : {"first", "second"}) stdfs::create_directories(root_ / copy / "texture");
  Write(root_ / "first" / "texture" / "Roof.bmp", "first");
  Write(root_ / "second" / "texture" / "roof.BMP", "second");
  const auto time = stdfs::last_write_time(root_ / "first" / "texture") - std::chrono::seconds(5);
  stdfs::last_write_time(root_ / "first" / "texture", time);
  stdfs::last_write_time(root_ / "second" / "texture", time);
  for (int round = 0; round < 2; ++round) {
    for (const char* copy : {"first", "second"}) {
      ASSERT_TRUE(SetCurrentDir(copy));
      std::string bytes;
      EXPECT_TRUE(ReadFileBytes("texture\\ROOF.bmp", bytes)) << copy;
      EXPECT_EQ(bytes, copy);
      ASSERT_TRUE(SetCurrentDir(".."));
    }
  }
}

TEST_F(ContentFolder, FileViewsShowWholeFiles) {
  Write(root_ / "texture" / "Big.bin", std::string(100000, 'z') + "end");
  Write(root_ / "texture" / "empty.bin", "");
  TFileView view;
  ASSERT_TRUE(view.Open("TEXTURE\\big.BIN"));
  EXPECT_EQ(view.Bytes().size(), 100003u);
  EXPECT_EQ(view.Bytes().substr(100000), "end");
  ASSERT_TRUE(view.Open("texture\\empty.bin"));
  EXPECT_TRUE(view.Bytes().empty());
  EXPECT_FALSE(view.Open("texture"));  // a folder
  EXPECT_FALSE(view.Open("texture\\none.bin"));
  EXPECT_TRUE(view.Bytes().empty());
}

}  // namespace zarv::platform

namespace zarv::platform {
namespace {

TEST_F(ContentFolder, WriteFailsWhenTheFinalRenameFails) {
  // A folder where the file should go: the temporary file can be written, the rename cannot.
  stdfs::create_directories(root_ / "out.z3d");
  EXPECT_FALSE(WriteFileBytes("out.z3d", "mesh"));
  EXPECT_TRUE(stdfs::is_directory(root_ / "out.z3d"));
  EXPECT_EQ(LastWriteError(), EISDIR);
  EXPECT_FALSE(WriteTextLines("out.z3d", {"line"}));
  // An ordinary write still succeeds and leaves nothing behind.
  EXPECT_TRUE(WriteFileBytes("fine.z3d", "mesh"));
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes("fine.z3d", bytes));
  EXPECT_EQ(bytes, "mesh");
  EXPECT_EQ(FolderNames(root_),
            (std::vector<std::string>{"Sceneryobjects", "fine.z3d", "out.z3d", "texture"}));
}

// Runs writing the same output at once each get a temporary file of their own: every
// write succeeds, the file holds one of them whole, and nothing is left beside it.
TEST_F(ContentFolder, WritesOfOneFileAtOnceAllSucceed) {
  constexpr int kThreads = 8, kWrites = 25;
  std::vector<std::thread> threads;
  std::vector<int> failures(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      const std::string bytes(4000, static_cast<char>('a' + t));
      for (int i = 0; i < kWrites; ++i) {
        if (!WriteFileBytes("shared.z3d", bytes)) ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes("shared.z3d", bytes));
  ASSERT_EQ(bytes.size(), 4000u);
  EXPECT_EQ(bytes, std::string(4000, bytes[0]));
  EXPECT_EQ(FolderNames(root_), (std::vector<std::string>{"Sceneryobjects", "shared.z3d", "texture"}));
}

// An output that is a symbolic link stays one; the file it names gets the new bytes.
TEST_F(ContentFolder, WritesGoThroughSymbolicLinksToTheirTarget) {
  Write(root_ / "texture" / "real.dds", "old");
  stdfs::create_symlink("texture/real.dds", root_ / "link.dds");
  stdfs::create_symlink("link.dds", root_ / "chain.dds");
  stdfs::create_symlink("texture/new.dds", root_ / "dangling.dds");
  EXPECT_TRUE(WriteFileBytes("link.dds", "through"));
  EXPECT_TRUE(stdfs::is_symlink(root_ / "link.dds"));
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes("texture\\real.dds", bytes));
  EXPECT_EQ(bytes, "through");
  EXPECT_TRUE(WriteFileBytes("chain.dds", "chained"));
  EXPECT_TRUE(stdfs::is_symlink(root_ / "chain.dds"));
  ASSERT_TRUE(ReadFileBytes("texture\\real.dds", bytes));
  EXPECT_EQ(bytes, "chained");
  EXPECT_TRUE(WriteFileBytes("dangling.dds", "created"));
  EXPECT_TRUE(stdfs::is_symlink(root_ / "dangling.dds"));
  ASSERT_TRUE(ReadFileBytes("texture\\new.dds", bytes));
  EXPECT_EQ(bytes, "created");
}

mode_t ModeOf(const stdfs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// A replaced file keeps its permissions; a new one gets the usual ones of the umask.
TEST_F(ContentFolder, ReplacedFilesKeepTheirPermissions) {
  for (const mode_t mode : {mode_t{0600}, mode_t{0755}, mode_t{0640}}) {
    Write(root_ / "kept.sli", "old");
    ASSERT_EQ(::chmod((root_ / "kept.sli").c_str(), mode), 0);
    EXPECT_TRUE(WriteFileBytes("kept.sli", "new"));
    EXPECT_EQ(ModeOf(root_ / "kept.sli"), mode) << std::oct << mode;
  }
  const mode_t mask = ::umask(022);
  EXPECT_TRUE(WriteFileBytes("fresh.sli", "new"));
  EXPECT_EQ(ModeOf(root_ / "fresh.sli"), mode_t{0644});
  ::umask(mask);
}

// While a run's inputs are registered, no write replaces one of them, whatever the
// spelling of the name; afterwards the file can be written again.
TEST_F(ContentFolder, WritesNeverReplaceTheRunsInputs) {
  Write(root_ / "texture" / "painted.dds", "painting");
  stdfs::create_symlink("texture/painted.dds", root_ / "alias.dds");
  const std::vector<std::string> spellings = {"texture\\painted.dds", "TEXTURE\\PAINTED.DDS",
                                              "texture/./painted.dds", "alias.dds",
                                              (root_ / "texture" / "painted.dds").string()};
  {
    TRunInputs inputs;
    inputs.Add("texture\\Painted.dds");
    inputs.Add("texture\\missing.bmp");  // nothing there: nothing to protect
    for (const std::string& name : spellings) {
      EXPECT_TRUE(IsRunInput(name)) << name;
      EXPECT_FALSE(WriteFileBytes(name, "result")) << name;
      EXPECT_EQ(LastWriteError(), WriteTargetIsInput) << name;
    }
    EXPECT_TRUE(WriteFileBytes("texture\\missing.bmp", "other"));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes("texture\\painted.dds", bytes));
    EXPECT_EQ(bytes, "painting");
  }
  EXPECT_FALSE(IsRunInput("texture\\painted.dds"));
  EXPECT_TRUE(WriteFileBytes("texture\\painted.dds", "result"));
}

TEST(WriteErrors, AreGivenInWords) {
  EXPECT_EQ(WriteErrorText(EACCES), "Permission denied");
  EXPECT_EQ(WriteErrorText(EROFS), "Read-only file system");
  EXPECT_EQ(WriteErrorText(ENOSPC), "No space left on device");
  EXPECT_EQ(WriteErrorText(WriteTargetIsInput), "it is one of the files this run reads");
}

// Names outside Windows-1252 (Polish letters here) are the system's own: they open the
// file they name, never one that differs only in such a letter, and derived names keep them.
TEST_F(ContentFolder, NamesOutsideWindows1252ReachTheFileSystemUnchanged) {
  Write(root_ / u8"\u0142a.x", "l-stroke");  // "ła.x"
  Write(root_ / u8"\u015ba.x", "s-acute");   // "śa.x"
  const std::string sAcute = (root_ / u8"\u015ba.x").string();
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(FromOsPath(sAcute), bytes));
  EXPECT_EQ(bytes, "s-acute");
  ASSERT_TRUE(ReadFileBytes(ToContentPath(sAcute), bytes));
  EXPECT_EQ(bytes, "s-acute");
  // The lossy form of either name matches neither file.
  EXPECT_FALSE(FileExists("?a.x"));
  EXPECT_FALSE(FileExists(Utf8ToWin1252(sAcute)));

  const std::string lodz = FromOsPath((root_ / u8"\u0142\u00f3d\u017a.x").string());
  EXPECT_EQ(Win1252ToUtf8(lodz), (root_ / u8"\u0142\u00f3d\u017a.x").string());
  ASSERT_TRUE(WriteFileBytes(ChangeFileExt(lodz, ".z3d"), "mesh"));
  EXPECT_TRUE(stdfs::exists(root_ / u8"\u0142\u00f3d\u017a.z3d"));
  // Listings give names that open their files again.
  const std::vector<std::string> found = FindFiles(".", "*.x");
  ASSERT_EQ(found.size(), 2u);
  for (const std::string& name : found) EXPECT_TRUE(FileExists(name)) << name;
  // Letter case still folds for the Windows-1252 part of such a name.
  EXPECT_TRUE(
      FileExists(FromOsPath("\xC5\x9b"
                            "A.X")));
}

TEST(Win1252, PathsKeepTheSystemsSeparatorsForMessages) {
  EXPECT_EQ(FromOsPath("/home/user/a.x"), "/home/user/a.x");
  EXPECT_EQ(ToOsPath("\\home\\user\\a.x"), "/home/user/a.x");
  EXPECT_EQ(ToContentPath("/home/user/a.x"), "\\home\\user\\a.x");
}

}  // namespace
}  // namespace zarv::platform
