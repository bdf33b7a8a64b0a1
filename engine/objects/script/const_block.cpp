/*
 * Loads named constants and named curves from constant files into one block, either from files
 * looked up through the content folders or from texts held in memory. Both loaders run each file
 * through ReadConstFile, which walks the lines and hands each keyword to a reader that pulls its
 * values from the lines after it. The same block is passed on, so later files add to the lists
 * that earlier ones filled. A file that cannot be opened, or a value that is not a number, stops
 * the loading of the remaining files, and the block keeps what it already has.
 */
#include "engine/objects/script/const_block.h"

#include "engine/foundation/content_context.h"
#include "engine/foundation/keyword_file.h"
#include "engine/foundation/log.h"
#include "engine/foundation/numbers.h"
#include "engine/objects/script/script_messages.h"

namespace zarv::engine {

namespace {

// keywordNumber counts the keywords read so far, starting at 1.
std::string ConstFileErrorText(const TScriptEnvironment& environment, const std::string& fileName,
                               int keywordNumber) {
  return ScriptLanguageText(environment, "SC_ErrorInConstfile") + " " + fileName + ", " +
         ScriptLanguageText(environment, "SC_Command") + " " + IntToStr(keywordNumber);
}

// A bad float throws before either push, so ConstNames and Values keep the same length.
void ReadConstant(TKeywordReader& reader, TXPC_constBlock& block) {
  std::string name = reader.ReadText();
  const float value = reader.ReadFloat();
  block.ConstNames.push_back(std::move(name));
  block.Values.push_back(value);
}

void ReadNewCurve(TKeywordReader& reader, TXPC_constBlock& block) {
  block.CurveNames.push_back(reader.ReadText());
  block.Curves.emplace_back();
}

void ReadPoint(const TScriptEnvironment& environment, TKeywordReader& reader, TXPC_constBlock& block) {
  // A point before any curve has no curve to go to.
  if (block.Curves.empty()) {
    // The two value lines stay unread; the main loop passes over them as plain lines.
    ShowScriptError(environment, ScriptLanguageText(environment, "SC_pnt_before_newcurve"));
    return;
  }
  Vector2f point;
  point.x = reader.ReadFloat();
  point.y = reader.ReadFloat();
  block.Curves.back().Points.push_back(point);
}

// False (after logging) when a value is not a number.
bool ReadConstFile(const TScriptEnvironment& environment, TKeywordReader& reader, const std::string& fileName,
                   TXPC_constBlock& block) {
  int keywordNumber = 1;
  std::string line;
  try {
    while (reader.NextLine(line)) {
      if (line == "[const]") {
        ReadConstant(reader, block);
      } else if (line == "[newcurve]") {
        ReadNewCurve(reader, block);
      } else if (line == "[pnt]") {
        ReadPoint(environment, reader, block);
      } else {
        continue;
      }
      // Only the three keywords are counted, so the number in an error message is the keyword's
      // position in the file, not the line's.
      ++keywordNumber;
    }
  } catch (const EConvertError&) {
    WriteLog(ConstFileErrorText(environment, fileName, keywordNumber), LogLevel::Error);
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<TXPC_constBlock> LoadConstBlock(const TScriptEnvironment& environment,
                                                const TContentContext& content,
                                                const TArrayOfString& fileNames) {
  auto block = std::make_unique<TXPC_constBlock>();
  for (const std::string& fileName : fileNames) {
    TKeywordReader reader(content.DecimalSeparator);
    if (!reader.Open(content.Folders, fileName)) {
      WriteLog(ConstFileErrorText(environment, fileName, 1), LogLevel::Error);
      // The break skips all files after the one that failed.
      break;
    }
    if (!ReadConstFile(environment, reader, fileName, *block)) break;
  }
  return block;
}

std::unique_ptr<TXPC_constBlock> LoadConstBlockFromTexts(const TScriptEnvironment& environment,
                                                         const std::vector<TXPC_SourceFile>& files) {
  auto block = std::make_unique<TXPC_constBlock>();
  for (const TXPC_SourceFile& file : files) {
    TKeywordReader reader;
    reader.OpenText(file.Text);
    if (!ReadConstFile(environment, reader, file.FileName, *block)) break;
  }
  return block;
}

}  // namespace zarv::engine
