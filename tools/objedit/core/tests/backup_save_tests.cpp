/*
 * Tests saving with a backup: backup names built from a local time, millisecond carry across the
 * calendar, and SaveBytesWithBackup / SaveWithBackup inside a temporary folder with a fixed clock.
 * The BackupFolder fixture creates a folder unique to the process and test, holding "object.sco"
 * with the bytes "old". The tests check outcomes, user messages, the folder's contents after
 * success and after failed writes or renames, and saving through a symbolic link. One test limits
 * the process's file size to force a write error, then restores the limit.
 */
#include "tools/objedit/core/backup_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <sys/resource.h>
#include <unistd.h>

#include "platform/fs/content_path.h"

namespace zarv::tools::objedit {
using namespace zarv::platform;

namespace {

namespace stdfs = std::filesystem;

// Year, month, day, hour, minute, second, millisecond, in that order, as the expected name
// "2024-3-7_9-5-12-48" shows.
constexpr TLocalTime SaveTime{2024, 3, 7, 9, 5, 12, 48};

TClock FixedClock(const TLocalTime& time) {
  // Returns the same time on every call, so backup names are known in advance and two saves land
  // in the same millisecond.
  return [time] { return time; };
}

std::string ReadAll(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const stdfs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh folder holding "object.sco" with the old version.
class BackupFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs and different tests out of each other's
    // folders; remove_all first clears anything left by an interrupted run.
    root_ = stdfs::temp_directory_path() /
            ("zarv_objedit_backup_" + std::to_string(::getpid()) + "_" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    stdfs::remove_all(root_);
    stdfs::create_directories(root_);
    // The save functions receive the content-path form, while the tests read files back through
    // the native root_ path.
    file_ = ToContentPath((root_ / "object.sco").string());
    WriteAll(root_ / "object.sco", "old");
  }
  void TearDown() override { stdfs::remove_all(root_); }

  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(root_))
      names.push_back(entry.path().filename().string());
    // Sorted so the tests can compare the whole listing exactly, which also shows that no
    // temporary or backup files were left behind.
    std::sort(names.begin(), names.end());
    return names;
  }

  stdfs::path root_;
  std::string file_;
};

TEST(BackupName, NumbersWithoutLeadingZeros) {
  // No field is zero-padded: March shows as "3" and 9:05 as "9-5".
  EXPECT_EQ(BackupFileName("name.sco", SaveTime), "name.sco_backup_2024-3-7_9-5-12-48.bu");
  EXPECT_EQ(BackupFileName("a\\b.sco", TLocalTime{2025, 12, 31, 23, 59, 59, 999}),
            "a\\b.sco_backup_2025-12-31_23-59-59-999.bu");
  EXPECT_EQ(BackupFileName("b.sco", TLocalTime{2025, 1, 1, 0, 0, 0, 0}), "b.sco_backup_2025-1-1_0-0-0-0.bu");
}

TEST(BackupName, OneMillisecondLaterCarriesIntoTheCalendar) {
  struct Case {
    TLocalTime From, To;
  };
  const Case cases[] = {
      {{2024, 3, 7, 9, 5, 12, 48}, {2024, 3, 7, 9, 5, 12, 49}},
      {{2024, 3, 7, 9, 5, 12, 999}, {2024, 3, 7, 9, 5, 13, 0}},
      {{2024, 2, 28, 23, 59, 59, 999}, {2024, 2, 29, 0, 0, 0, 0}},
      {{2023, 2, 28, 23, 59, 59, 999}, {2023, 3, 1, 0, 0, 0, 0}},
      {{2024, 12, 31, 23, 59, 59, 999}, {2025, 1, 1, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BackupFileName("f", AddOneMillisecond(c.From)), BackupFileName("f", c.To))
        << BackupFileName("f", c.From);
  }
}

TEST_F(BackupFolder, TheOldVersionIsKeptUnderTheBackupName) {
  const TSaveOutcome outcome = SaveBytesWithBackup(file_, "new", FixedClock(SaveTime));
  EXPECT_EQ(outcome.Result, TSaveResult::SavedWithBackup);
  EXPECT_EQ(outcome.BackupName, file_ + "_backup_2024-3-7_9-5-12-48.bu");
  EXPECT_EQ(ReadAll(root_ / "object.sco"), "new");
  EXPECT_EQ(ReadAll(root_ / "object.sco_backup_2024-3-7_9-5-12-48.bu"), "old");
  EXPECT_EQ(SaveOutcomeMessage(outcome), "Backup created and successfully saved!");
}

// The second save finds the 48 ms backup name taken, so its backup goes one millisecond later, and
// both older versions survive.
TEST_F(BackupFolder, TwoSavesInOneMillisecondKeepBothVersions) {
  ASSERT_TRUE(SaveBytesWithBackup(file_, "second", FixedClock(SaveTime)).Saved());
  const TSaveOutcome outcome = SaveBytesWithBackup(file_, "third", FixedClock(SaveTime));
  EXPECT_EQ(outcome.Result, TSaveResult::SavedWithBackup);
  EXPECT_EQ(outcome.BackupName, file_ + "_backup_2024-3-7_9-5-12-49.bu");
  EXPECT_EQ(ReadAll(root_ / "object.sco"), "third");
  EXPECT_EQ(ReadAll(root_ / "object.sco_backup_2024-3-7_9-5-12-48.bu"), "old");
  EXPECT_EQ(ReadAll(root_ / "object.sco_backup_2024-3-7_9-5-12-49.bu"), "second");
}

TEST_F(BackupFolder, AMissingFileIsWrittenWithoutABackup) {
  stdfs::remove(root_ / "object.sco");
  const TSaveOutcome outcome = SaveBytesWithBackup(file_, "new", FixedClock(SaveTime));
  EXPECT_EQ(outcome.Result, TSaveResult::SavedWithoutBackup);
  EXPECT_TRUE(outcome.BackupName.empty());
  // Only the object remains, so no empty or placeholder backup was made.
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"object.sco"}));
  EXPECT_EQ(ReadAll(root_ / "object.sco"), "new");
}

TEST_F(BackupFolder, AFailedFirstWriteLeavesNoHalfFile) {
  stdfs::remove(root_ / "object.sco");
  const TSaveOutcome outcome = SaveWithBackup(
      file_,
      [](const std::string& name) {
        // The writer leaves two bytes and reports failure; the empty folder afterward shows that
        // the partial file was removed.
        WriteFileBytes(name, "ha");
        return false;
      },
      FixedClock(SaveTime));
  EXPECT_EQ(outcome.Result, TSaveResult::WriteFailed);
  EXPECT_TRUE(FolderNames().empty());
}

TEST_F(BackupFolder, AFailedWritePutsTheOldVersionBack) {
  struct Case {
    const char* Name;
    TFileWriter Writer;
    std::string Message;
  };
  const std::string folder = ToContentPath(root_.string());
  // A refusing writer gives an empty message, a std::exception adds its what() text, and any other
  // thrown value gives only "Error while saving!". After each case the folder is back to "old"
  // alone, so every case starts from the same state.
  const Case cases[] = {
      {"refuses", [](const std::string&) { return false; }, ""},
      {"throws", [](const std::string&) -> bool { throw std::runtime_error("disk full"); },
       "Error while saving!\ndisk full"},
      {"writes half and throws",
       [](const std::string& name) -> bool {
         WriteFileBytes(name, "ha");
         throw 7;
       },
       "Error while saving!"},
  };
  for (const Case& c : cases) {
    const TSaveOutcome outcome = SaveWithBackup(file_, c.Writer, FixedClock(SaveTime));
    EXPECT_EQ(outcome.Result, TSaveResult::WriteFailed) << c.Name;
    EXPECT_FALSE(outcome.RestoreFailed) << c.Name;
    EXPECT_EQ(SaveOutcomeMessage(outcome), c.Message) << c.Name;
    EXPECT_EQ(ReadAll(root_ / "object.sco"), "old") << c.Name;
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"object.sco"})) << c.Name;
  }
}

TEST_F(BackupFolder, AFailedWriteThroughTheTemporaryFileKeepsTheOldVersion) {
  // A file size limit below the new bytes makes the write fail (permissions stop no root).
  TSaveOutcome outcome;
  {
    struct rlimit previous {};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    // SIGXFSZ is ignored so that exceeding the limit makes the write fail instead of killing the
    // test process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = previous;
    // Two bytes, fewer than the three of "new", so the save's write must fail.
    limit.rlim_cur = 2;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    outcome = SaveBytesWithBackup(file_, "new", FixedClock(SaveTime));
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
  }
  EXPECT_EQ(outcome.Result, TSaveResult::WriteFailed);
  EXPECT_EQ(ReadAll(root_ / "object.sco"), "old");
}

TEST_F(BackupFolder, AFailedRenameWritesNothingAndQuotesTheErrorNumber) {
  // The backup name is too long for the file system; the object's name itself is not.
  const std::string longName(230, 'n');
  WriteAll(root_ / longName, "old");
  const std::string file = ToContentPath((root_ / longName).string());
  bool writerCalled = false;
  const TSaveOutcome outcome = SaveWithBackup(
      file,
      [&](const std::string&) {
        writerCalled = true;
        return true;
      },
      FixedClock(SaveTime));
  EXPECT_EQ(outcome.Result, TSaveResult::RenameFailed);
  // The old version is moved aside before the writer runs, so a failed rename means the writer is
  // never called.
  EXPECT_FALSE(writerCalled);
  EXPECT_EQ(outcome.ErrorNumber, ENAMETOOLONG);
  // The message is the system's text for the error number, then " - " and the backup name in
  // native spelling.
  EXPECT_EQ(SaveOutcomeMessage(outcome),
            "File name too long - " + (root_ / longName).string() + "_backup_2024-3-7_9-5-12-48.bu");
  EXPECT_EQ(ReadAll(root_ / longName), "old");
}

TEST(LocalTime, TheSystemClockGivesAPlausibleTime) {
  const TLocalTime now = CurrentLocalTime();
  // Only loose bounds are checked, because the real clock's value is unknown.
  EXPECT_GE(now.Year, 2020);
  EXPECT_GE(now.Month, 1);
  EXPECT_LE(now.Month, 12);
  EXPECT_GE(now.Millisecond, 0);
  EXPECT_LE(now.Millisecond, 999);
}

}  // namespace
}  // namespace zarv::tools::objedit

namespace zarv::tools::objedit {
namespace {

// Saving through a symbolic link: the linked file is saved (its backup beside it) and the
// link stays a link, naming the new version.
TEST_F(BackupFolder, SavingThroughALinkSavesTheLinkedFile) {
  stdfs::create_directories(root_ / "real");
  WriteAll(root_ / "real" / "object.sco", "linked old");
  // A relative link target, resolved from the link's own folder.
  stdfs::create_symlink("real/object.sco", root_ / "link.sco");
  const std::string link = ToContentPath((root_ / "link.sco").string());
  const TSaveOutcome outcome = SaveBytesWithBackup(link, "new", FixedClock(SaveTime));
  ASSERT_EQ(outcome.Result, TSaveResult::SavedWithBackup);
  EXPECT_TRUE(stdfs::is_symlink(root_ / "link.sco"));
  EXPECT_EQ(ReadAll(root_ / "link.sco"), "new");
  EXPECT_EQ(ReadAll(root_ / "real" / "object.sco_backup_2024-3-7_9-5-12-48.bu"), "linked old");
  // The reported backup name points beside the real file, not beside the link.
  EXPECT_EQ(SystemSpelling(outcome.BackupName),
            (root_ / "real" / "object.sco_backup_2024-3-7_9-5-12-48.bu").string());
}

}  // namespace
}  // namespace zarv::tools::objedit
