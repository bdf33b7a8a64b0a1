/*
 * Saves a file by renaming its existing version to a free time-stamped backup name and then
 * running the caller's writer under the original name. SaveWithBackup resolves a symbolic link,
 * catches every exception and calls SaveWithBackupUnguarded. That function handles the no-old-file
 * case, the rename and the write. When the write fails, it deletes what the writer left and
 * renames the backup back. RunWriter turns writer exceptions into text, and SaveOutcomeMessage
 * turns the resulting outcome into what the user sees.
 */
#include "tools/objedit/core/backup_save.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <exception>
#include <filesystem>
#include <system_error>

#include "platform/fs/content_path.h"

namespace zarv::tools::objedit {

using namespace zarv::platform;

namespace {

// True only when the writer returns true. A false return leaves error empty; an exception sets it
// to its text, or to the generic saving text when that text is empty or the exception is not a
// std::exception.
bool RunWriter(const TFileWriter& writer, const std::string& fileName, std::string& error) noexcept {
  try {
    if (writer(fileName)) return true;
  } catch (const std::exception& e) {
    error = e.what();
    if (error.empty()) error = ErrorWhileSavingText;
  } catch (...) {
    error = ErrorWhileSavingText;
  }
  return false;
}

// A writer that fails may leave something of its own under the name; the backup is the
// good version, so it takes the name back.
bool RestoreBackup(const std::string& fileName, const std::string& backupName) {
  // If the leftover cannot be deleted, the backup stays under its own name and false is returned.
  if (FileExists(fileName) && !DeleteFile(fileName)) return false;
  return RenameFile(backupName, fileName);
}

TSaveOutcome SaveWithBackupUnguarded(const std::string& fileName, const TFileWriter& writer,
                                     const TClock& clock) {
  TSaveOutcome outcome;
  // With no file to keep, no backup name is made and the clock is never called.
  if (!FileExists(fileName)) {
    if (RunWriter(writer, fileName, outcome.Error)) {
      outcome.Result = TSaveResult::SavedWithoutBackup;
    } else {
      // Whatever a failed writer left under the name is no good version of anything.
      outcome.Result = TSaveResult::WriteFailed;
      if (FileExists(fileName)) DeleteFile(fileName);
    }
    return outcome;
  }

  // An empty clock falls back to the system's local time.
  const TLocalTime now = clock ? clock() : CurrentLocalTime();
  outcome.BackupName = FreeBackupFileName(fileName, now);
  // Every one of the MaxBackupNameAttempts names is taken: report EEXIST with the first
  // candidate's name, having renamed nothing.
  if (outcome.BackupName.empty()) {
    outcome.BackupName = BackupFileName(fileName, now);
    outcome.ErrorNumber = EEXIST;
    outcome.Result = TSaveResult::RenameFailed;
    return outcome;
  }
  // A failed rename leaves the old file untouched and writes nothing; RenameFile fills in the
  // error number.
  if (!RenameFile(fileName, outcome.BackupName, outcome.ErrorNumber)) {
    outcome.Result = TSaveResult::RenameFailed;
    return outcome;
  }
  if (RunWriter(writer, fileName, outcome.Error)) {
    outcome.Result = TSaveResult::SavedWithBackup;
    return outcome;
  }
  outcome.Result = TSaveResult::WriteFailed;
  // If the rename back fails too, the old version remains under BackupName.
  outcome.RestoreFailed = !RestoreBackup(fileName, outcome.BackupName);
  return outcome;
}

// The file a symbolic link names (through any chain of links), as a content path: the
// backup and the new version go where the file is, and the link keeps naming it. Any
// other name is kept as it is.
std::string LinkedFileName(const std::string& fileName) {
  std::error_code ec;
  const std::filesystem::path osPath = ResolveContentPath(fileName);
  // A query error counts as not a link, and a failed resolution keeps the name as given.
  if (!std::filesystem::is_symlink(osPath, ec)) return fileName;
  const std::filesystem::path target = std::filesystem::weakly_canonical(osPath, ec);
  return ec ? fileName : ToContentPath(target.string());
}

}  // namespace

TLocalTime CurrentLocalTime() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto sinceEpoch = now.time_since_epoch();
  // Milliseconds within the current second; before the epoch the remainder is negative, and 0 is
  // used instead.
  const int millisecond = static_cast<int>(duration_cast<milliseconds>(sinceEpoch).count() % 1000);
  return TLocalTime{local.tm_year + 1900,
                    local.tm_mon + 1,
                    local.tm_mday,
                    local.tm_hour,
                    local.tm_min,
                    local.tm_sec,
                    millisecond < 0 ? 0 : millisecond};
}

TLocalTime AddOneMillisecond(const TLocalTime& time) {
  using namespace std::chrono;
  // The chrono calendar carries across months and leap days: 2024-2-29 23:59:59.999 becomes
  // 2024-3-1 0:0:0.0.
  const local_days day{year{time.Year} / month{static_cast<unsigned>(time.Month)} /
                       std::chrono::day{static_cast<unsigned>(time.Day)}};
  const auto moment = day + hours{time.Hour} + minutes{time.Minute} + seconds{time.Second} +
                      milliseconds{time.Millisecond} + milliseconds{1};
  const local_days newDay = floor<days>(moment);
  const year_month_day date{newDay};
  const hh_mm_ss<milliseconds> clockTime{floor<milliseconds>(moment - newDay)};
  return TLocalTime{static_cast<int>(date.year()),
                    static_cast<int>(static_cast<unsigned>(date.month())),
                    static_cast<int>(static_cast<unsigned>(date.day())),
                    static_cast<int>(clockTime.hours().count()),
                    static_cast<int>(clockTime.minutes().count()),
                    static_cast<int>(clockTime.seconds().count()),
                    static_cast<int>(clockTime.subseconds().count())};
}

std::string BackupFileName(const std::string& fileName, const TLocalTime& time) {
  return fileName + "_backup_" + std::to_string(time.Year) + "-" + std::to_string(time.Month) + "-" +
         std::to_string(time.Day) + "_" + std::to_string(time.Hour) + "-" + std::to_string(time.Minute) +
         "-" + std::to_string(time.Second) + "-" + std::to_string(time.Millisecond) + ".bu";
}

std::string FreeBackupFileName(const std::string& fileName, const TLocalTime& time) {
  TLocalTime candidate = time;
  for (int attempt = 0; attempt < MaxBackupNameAttempts; ++attempt) {
    std::string name = BackupFileName(fileName, candidate);
    // A directory of that name also blocks it. If the name ending _12-48.bu exists, the next try
    // ends _12-49.bu.
    if (!FileExists(name) && !DirectoryExists(name)) return name;
    candidate = AddOneMillisecond(candidate);
  }
  return {};
}

TSaveOutcome SaveWithBackup(const std::string& fileName, const TFileWriter& writer, const TClock& clock) {
  try {
    return SaveWithBackupUnguarded(LinkedFileName(fileName), writer, clock);
  } catch (const std::exception& e) {
    // Only the clock or a name allocation can get here, before anything was renamed.
    TSaveOutcome outcome;
    outcome.Result = TSaveResult::WriteFailed;
    outcome.Error = e.what();
    return outcome;
  } catch (...) {
    TSaveOutcome outcome;
    outcome.Result = TSaveResult::WriteFailed;
    outcome.Error = ErrorWhileSavingText;
    return outcome;
  }
}

TSaveOutcome SaveBytesWithBackup(const std::string& fileName, const std::string& bytes, const TClock& clock) {
  return SaveWithBackup(
      fileName, [&bytes](const std::string& name) { return WriteFileBytes(name, bytes); }, clock);
}

std::string SaveOutcomeMessage(const TSaveOutcome& outcome) {
  switch (outcome.Result) {
    case TSaveResult::SavedWithBackup:
      return SavedWithBackupText;
    case TSaveResult::SavedWithoutBackup:
      return SavedWithoutBackupText;
    case TSaveResult::RenameFailed:
      // A rename failure is described by its error number and the backup name it aimed at.
      return ErrorNumberText(outcome.ErrorNumber) + " - " + SystemSpelling(outcome.BackupName);
    case TSaveResult::WriteFailed:
      break;
  }
  // A write failure gives the generic text, then the exception text when it differs, then the
  // restore note. A writer that returned false, with the restore working, gives an empty message.
  std::string text;
  if (!outcome.Error.empty()) {
    text = ErrorWhileSavingText;
    if (outcome.Error != ErrorWhileSavingText) text += "\n" + outcome.Error;
  }
  if (outcome.RestoreFailed) {
    if (!text.empty()) text += "\n";
    text += "The previous version could not be put back; it is kept as " + SystemSpelling(outcome.BackupName);
  }
  return text;
}

}  // namespace zarv::tools::objedit
