// The reader every keyword-file loader uses: lines with a counter, value lines parsed as
// numbers or taken as text, and "-<DISABLED>-" ... "-<ENABLED>-" regions skipped where the
// loader enables them.
//
// A loader looks like:
//   TKeywordReader r;
//   if (!r.Open(path)) { WriteLog(FileNotLoadedText(path), LogLevel::Error); return false; }
//   std::string line;
//   try {
//     while (r.NextLine(line)) {
//       if (line == "[texture]") Texture = r.ReadText();
//       else if (line == "[size]") Size = r.ReadFloat();
//     }
//   } catch (const EConvertError&) { WriteLog(LineErrorText(path, r.LineNumber()), LogLevel::Error); }
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/numbers.h"

namespace zarv::platform {
class TContentFolders;
}

namespace zarv::engine {

class TKeywordReader {
 public:
  // decimalSeparator: that of the numbers in the file (the content context's).
  explicit TKeywordReader(char decimalSeparator = ContentDecimalSeparator)
      : decimalSeparator_(decimalSeparator) {}

  // Reads the whole file through the content-path layer; false when it cannot be opened.
  // A relative path means a file of the folders' main folder.
  bool Open(const platform::TContentFolders& folders, std::string_view path);
  // The same for a path outside any content context (a relative one means the working folder).
  bool Open(std::string_view path);
  // From memory, for tests and fuzzing.
  void OpenText(std::string_view text);

  // Loaders of scenery objects, models, paths and passenger cabins skip disabled regions.
  void SetSkipDisabledRegions(bool skip) { skipDisabled_ = skip; }

  // The next line that a loader looks at as a possible keyword; false at the end of the
  // file. A disabled region (when skipped) is passed over, its lines counted.
  bool NextLine(std::string& line);
  // A value line: the next line as it stands. At the end of the file: the empty text.
  std::string ReadText();
  // The next line parsed as a number; throws EConvertError when it is not one (also at
  // the end of the file, where the text is empty).
  float ReadFloat();
  double ReadDouble();
  int ReadInt();
  // A value line read as a number into a bool: non-zero is true (files write 0 or 1).
  bool ReadBool() { return ReadInt() != 0; }

  bool AtEnd() const { return next_ >= lines_.size(); }
  // The 1-based number of the line read last (0 before the first).
  int LineNumber() const { return lineNumber_; }

 private:
  bool RawLine(std::string& line);

  std::vector<std::string> lines_;
  size_t next_ = 0;
  int lineNumber_ = 0;
  bool skipDisabled_ = false;
  char decimalSeparator_;
};

// "The file \"<path>\" could not be loaded!"
std::string FileNotLoadedText(std::string_view path);
// "In \"<path>\" there was an error in line <n>!"
std::string LineErrorText(std::string_view path, int line);

// True when the file exists, or a file of the same name with the extension ".dds".
bool TextureFileExists(const platform::TContentFolders& folders, std::string_view path);
// The folder of configPath + "texture\\" + name when it exists (TextureFileExists), else
// "texture\\" + name (in the main folder) when it exists, else a level-1 warning and the
// bare name.
std::string ResolveTexturePath(const platform::TContentFolders& folders, std::string_view configPath,
                               std::string_view name);

}  // namespace zarv::engine
