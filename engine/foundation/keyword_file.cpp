/*
 * Implements the reader on top of a vector of lines loaded in one go. Open or OpenText fills
 * lines_ and resets the cursor; RawLine hands lines out in order and counts them; NextLine adds
 * the skipping of disabled regions; and the Read functions take the next raw line as a value. The
 * file also builds the two standard error texts and looks up texture files in two folders.
 */
#include "engine/foundation/keyword_file.h"

#include "engine/foundation/log.h"
#include "engine/foundation/namespaces.h"
#include "platform/fs/content_folders.h"
#include "platform/fs/content_path.h"

namespace zarv::engine {

using namespace zarv::platform;

bool TKeywordReader::Open(std::string_view path) {
  return Open(WorkingFolderLookup(), path);
}

// State is reset before the read, so a failed open leaves an empty reader whose AtEnd is true and
// whose LineNumber is 0.
bool TKeywordReader::Open(const TContentFolders& folders, std::string_view path) {
  lines_.clear();
  next_ = 0;
  lineNumber_ = 0;
  std::string bytes;
  if (!folders.ReadFileBytes(path, bytes)) return false;
  lines_ = SplitLines(bytes);
  return true;
}

void TKeywordReader::OpenText(std::string_view text) {
  lines_ = SplitLines(text);
  next_ = 0;
  lineNumber_ = 0;
}

bool TKeywordReader::RawLine(std::string& line) {
  if (next_ >= lines_.size()) return false;
  line = lines_[next_++];
  ++lineNumber_;
  return true;
}

// A disabled marker and every line up to and including the next enabled marker are consumed. The
// outer loop then carries on, so back-to-back regions are skipped too. Markers do not nest: the
// first enabled marker closes the region. An unclosed region runs to the end of the file and gives
// false.
bool TKeywordReader::NextLine(std::string& line) {
  while (RawLine(line)) {
    if (!skipDisabled_ || line != "-<DISABLED>-") return true;
    std::string skipped;
    while (RawLine(skipped) && skipped != "-<ENABLED>-") {
    }
  }
  return false;
}

// Uses RawLine, not NextLine, so a value line is never taken as a region marker.
std::string TKeywordReader::ReadText() {
  std::string line;
  if (!RawLine(line)) return {};
  return line;
}

float TKeywordReader::ReadFloat() {
  return StrToFloat32(ReadText(), decimalSeparator_);
}
double TKeywordReader::ReadDouble() {
  return StrToFloat(ReadText(), decimalSeparator_);
}
int TKeywordReader::ReadInt() {
  return StrToInt(ReadText());
}

std::string FileNotLoadedText(std::string_view path) {
  return "The file \"" + std::string(path) + "\" could not be loaded!";
}

std::string LineErrorText(std::string_view path, int line) {
  return "In \"" + std::string(path) + "\" there was an error in line " + std::to_string(line) + "!";
}

bool TextureFileExists(const TContentFolders& folders, std::string_view path) {
  // For example "a.bmp" counts as present when only "a.dds" exists, and the caller still gets the
  // path with the original extension.
  return folders.FileExists(path) || folders.FileExists(ChangeFileExt(path, ".dds"));
}

std::string ResolveTexturePath(const TContentFolders& folders, std::string_view configPath,
                               std::string_view name) {
  // The config's own texture folder is tried before the main folder's.
  std::string besideConfig = ExtractFilePath(configPath) + "texture\\" + std::string(name);
  if (TextureFileExists(folders, besideConfig)) return besideConfig;
  std::string inMainFolder = "texture\\" + std::string(name);
  if (TextureFileExists(folders, inMainFolder)) return inMainFolder;
  WriteLog("Did not find texture file \"" + std::string(name) + "\"!", LogLevel::Warning);
  return std::string(name);
}

}  // namespace zarv::engine
