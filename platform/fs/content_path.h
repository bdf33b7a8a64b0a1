// Content paths as Windows writes them, on any OS.
//
// Content files name paths with backslashes, in any letter case, with Windows-1252
// bytes. Engine code keeps such strings unchanged (for messages and for writing back)
// and opens files only through these functions, which map separators, resolve each
// component case-insensitively when the exact name does not exist, and convert names
// between Windows-1252 and the OS encoding (UTF-8).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarv::platform {

// Windows-1252 <-> UTF-8. Bytes 0x81, 0x8D, 0x8F, 0x90, 0x9D (undefined in 1252) map to
// the C1 controls of the same number, so every byte string survives a round trip.
std::string Win1252ToUtf8(std::string_view text);
// Characters without a Windows-1252 byte become '?' (for texts that go into content files;
// paths take FromOsPath or ToContentPath, which lose nothing).
std::string Utf8ToWin1252(std::string_view text);

// The OS path (UTF-8, '/' separators) for a content path: relative paths are taken
// against the working folder (content of a content context is looked up through its
// TContentFolders instead, content_folders.h), and each component that does not exist as written is
// replaced by an existing entry whose name differs only in letter case (ASCII and
// Windows-1252 letters). Components that match nothing are kept as written, so the
// result also serves to create new files.
std::string ResolveContentPath(std::string_view contentPath);
// The content path (Windows-1252, '\' separators) for an OS path. Characters of the OS
// name without a Windows-1252 byte are kept as an escape (byte 0x81, "{hex}") that the
// functions here and Win1252ToUtf8 turn back into the character, so such a name opens
// the file it names and never one whose name differs in that character.
std::string ToContentPath(std::string_view osPath);
// The same with the system's separators kept: for paths the user gives (command line,
// dialogs), which messages then show as the user wrote them.
std::string FromOsPath(std::string_view osPath);
// The OS form of a content path as written ('/' separators, UTF-8), for messages.
std::string ToOsPath(std::string_view contentPath);

// A content path as this system spells it, for messages: the system's separators, still
// Windows-1252 text like every message ("\\home\\user\\bus.sco" shows "/home/user/bus.sco").
std::string SystemSpelling(std::string_view contentPath);

// The absolute form of a path the user gave (FromOsPath form, the system's separators):
// a relative one is taken against the working folder, so it names the same file from
// anywhere ("bus.bmp" -> "/home/user/paint/bus.bmp").
std::string AbsoluteUserPath(std::string_view userPath);

bool FileExists(std::string_view contentPath);
bool DirectoryExists(std::string_view contentPath);
bool RenameFile(std::string_view from, std::string_view to);
// The same, with the system's error number when it fails (EEXIST when `to` exists, ENOENT
// when `from` does not), for messages that quote it.
bool RenameFile(std::string_view from, std::string_view to, int& errorNumber);
bool DeleteFile(std::string_view contentPath);
bool CreateDirectories(std::string_view contentPath);

// The working folder as a content path without a trailing separator.
std::string GetCurrentDir();
bool SetCurrentDir(std::string_view contentPath);

// Names (not paths) of the files in `folder` matching `pattern` ('*' and '?', compared
// without regard to case), sorted by their bytes. Sub-folders are not listed.
std::vector<std::string> FindFiles(std::string_view folder, std::string_view pattern);
bool MatchesWildcard(std::string_view name, std::string_view pattern);

// Whole-file input and output of bytes.
bool ReadFileBytes(std::string_view contentPath, std::string& bytes);
// Writes through a temporary file of its own beside the target (unique, so runs writing
// the same output at once never meet), flushed to the disk, and renames it over, so a
// failed write or a crash never leaves a half-written file in place of a good one. A
// target that is a symbolic link is written through to the file it names; an existing
// file's permissions are kept. A target that is one of the run's input files (TRunInputs)
// is refused and nothing is written. False when any step fails, the final rename included
// (the temporary file is removed then); LastWriteError() says why.
bool WriteFileBytes(std::string_view contentPath, std::string_view bytes);
// The same with the file's bytes given as parts in order, so that a writer can send
// big blocks from where they lie instead of gathering them into one string first.
bool WriteFileParts(std::string_view contentPath, const std::vector<std::string_view>& parts);

// Why the last failed write on this thread failed: the system's error number, or
// WriteTargetIsInput.
constexpr int WriteTargetIsInput = -1;
int LastWriteError();
// The reason in words, for messages: "Permission denied", "No space left on device", ...
std::string WriteErrorText(int errorNumber);
// The system's text for an error number (Windows-1252, like every message text).
std::string ErrorNumberText(int errorNumber);

// The files a run reads. While an object of this class is alive, no write replaces any
// of them, whatever spelling the output name has (another letter case, a link): the files
// are known by device and inode. Names of files that do not exist are ignored.
class TRunInputs {
 public:
  TRunInputs() = default;
  ~TRunInputs();
  TRunInputs(const TRunInputs&) = delete;
  TRunInputs& operator=(const TRunInputs&) = delete;
  void Add(std::string_view contentPath);

 private:
  std::vector<std::pair<unsigned long, unsigned long>> added_;  // device, inode
};
// True when the content path names one of the files of a live TRunInputs.
bool IsRunInput(std::string_view contentPath);

// Splits text into lines at CR LF, LF or lone CR. A last line without a line end is a
// line; a file ending in a line end has no empty line after it.
std::vector<std::string> SplitLines(std::string_view text);
bool ReadTextLines(std::string_view contentPath, std::vector<std::string>& lines);
// Each line followed by CR LF.
std::string JoinLinesCrLf(const std::vector<std::string>& lines);
bool WriteTextLines(std::string_view contentPath, const std::vector<std::string>& lines);

// Path-string helpers that work on either separator, in the usual Windows sense.
// "a\\b\\c.txt": ExtractFilePath "a\\b\\", ExtractFileName "c.txt", ExtractFileExt ".txt",
// ChangeFileExt(p, ".dds") "a\\b\\c.dds", ExtractFileDir "a\\b".
std::string ExtractFilePath(std::string_view path);
std::string ExtractFileDir(std::string_view path);
std::string ExtractFileName(std::string_view path);
std::string ExtractFileExt(std::string_view path);
std::string ChangeFileExt(std::string_view path, std::string_view ext);
// Folder with a trailing backslash unless it is empty or already ends in a separator.
std::string IncludeTrailingBackslash(std::string_view folder);
bool IsPathSeparator(char c);
// Case-insensitive comparison in Windows-1252 (ASCII and the accented letters).
bool SameTextNoCase(std::string_view a, std::string_view b);
std::string LowerCase1252(std::string_view text);
std::string UpperCase1252(std::string_view text);

}  // namespace zarv::platform
