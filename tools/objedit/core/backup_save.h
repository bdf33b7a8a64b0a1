// Saving a file over its previous version with a time-stamped backup of that version:
// the old file is renamed to the backup name first and only then the new one is written;
// a failed write renames the backup back, so the file is never missing or half-written.
#pragma once

#include <functional>
#include <string>

#include "tools/common/namespaces.h"

namespace zarv::tools::objedit {

// A moment of local time, as the backup name shows it.
struct TLocalTime {
  int Year = 0;
  int Month = 0;  // 1 ... 12
  int Day = 0;    // 1 ... 31
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;
};

using TClock = std::function<TLocalTime()>;
// The system's local time.
TLocalTime CurrentLocalTime();
// One millisecond later, carried into seconds, minutes, ... and the calendar.
TLocalTime AddOneMillisecond(const TLocalTime& time);

// fileName + "_backup_Y-M-D_h-m-s-ms.bu", every number in decimal without leading zeros,
// for example "name.sco_backup_2024-3-7_9-5-12-48.bu".
std::string BackupFileName(const std::string& fileName, const TLocalTime& time);

// Writes the whole file to fileName; false (after telling the user why, if it wants to) or
// an exception when it failed.
using TFileWriter = std::function<bool(const std::string& fileName)>;

enum class TSaveResult {
  SavedWithBackup,     // the old version is kept under BackupName
  SavedWithoutBackup,  // there was no old file to keep
  RenameFailed,        // nothing was written; the old file is untouched
  WriteFailed,         // the old file is back in place (unless RestoreFailed)
};

struct TSaveOutcome {
  TSaveResult Result = TSaveResult::WriteFailed;
  std::string BackupName;      // the name the old version was (or would have been) renamed to
  int ErrorNumber = 0;         // the system's error number of a failed rename
  std::string Error;           // text of an exception the writer raised; empty otherwise
  bool RestoreFailed = false;  // the backup could not be renamed back after a failed write
  bool Saved() const {
    return Result == TSaveResult::SavedWithBackup || Result == TSaveResult::SavedWithoutBackup;
  }
};

// How many later milliseconds are tried when the backup name of this one exists.
constexpr int MaxBackupNameAttempts = 1000;

// The backup name for `time`, or the first one a millisecond later (and so on) that no
// existing file has. Empty when every attempt is taken.
std::string FreeBackupFileName(const std::string& fileName, const TLocalTime& time);

// Renames the existing file to its backup and writes it anew through `writer`; never throws.
TSaveOutcome SaveWithBackup(const std::string& fileName, const TFileWriter& writer, const TClock& clock);
// The same for a file whose bytes are at hand (written through a temporary file).
TSaveOutcome SaveBytesWithBackup(const std::string& fileName, const std::string& bytes, const TClock& clock);

// The texts the window shows for an outcome.
constexpr const char* SavedWithBackupText = "Backup created and successfully saved!";
constexpr const char* SavedWithoutBackupText = "Successfully saved (there was no previous file to back up)!";
constexpr const char* ErrorWhileSavingText = "Error while saving!";
// Empty when the writer failed without an exception: it has told the user itself.
std::string SaveOutcomeMessage(const TSaveOutcome& outcome);

}  // namespace zarv::tools::objedit
