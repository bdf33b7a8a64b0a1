/*
 * Runs one conversion for the converter's window: it loads the .x file into the session's Root,
 * optionally lists the object tree in the log, converts it, and switches the view's busy light
 * around the work. Multi-line text is split at CR LF so the view gets one line per call.
 */
#include "engine/meshformats/xconv_session.h"

#include "engine/foundation/namespaces.h"
#include "platform/fs/content_path.h"
#include "platform/ui/prompt.h"

namespace zarv::engine {

namespace {

// Splits at CR LF only: "a\r\nb" gives "a" and "b", a trailing CR LF adds an empty last line, and
// an empty text gives one empty line.
std::vector<std::string> SplitAtCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
}

}  // namespace

void AddLogText(TXConvView& view, const std::string& text) {
  for (const std::string& line : SplitAtCrLf(text)) view.AddLogLine(line);
}

std::vector<std::string> DetailLines(const std::string& path, const TXFileData& root) {
  std::vector<std::string> lines;
  lines.push_back("Object:            " + ExtractFileName(path));
  lines.push_back("");
  std::string tree;
  DescribeTree(root, tree, " ");
  // The two added CR LFs end the list with two blank lines: a tree text "x" gives "x", "", "".
  tree += "\r\n\r\n";
  for (std::string& line : SplitAtCrLf(tree)) lines.push_back(std::move(line));
  return lines;
}

TConvertFileOutcome TXConvSession::ConvertFile(const std::string& path, const ConvertOptions& options,
                                               bool showDetails, TXConvView& view) {
  TConvertFileOutcome outcome;
  view.SetBusyLight(true);
  view.ClearLog();
  // Root is replaced by the load and kept in the session after the call; the busy light is
  // switched off on both return paths.
  outcome.Loaded = LoadXFile(path, Root);
  if (!outcome.Loaded) {
    view.AddLogLine("Datei " + path + " konnte nicht geladen werden!");
    view.SetBusyLight(false);
    return outcome;
  }
  if (showDetails)
    for (const std::string& line : DetailLines(path, *Root)) view.AddLogLine(line);
  view.RepaintBusyLight();
  outcome.Converted = ConvertXToZ3d(Root.get(), path, options, &outcome.Report);
  if (!outcome.Converted) ShowMessageBox(PromptIcon::None, XConvApplicationTitle, XConvExportFailedText);
  view.SetBusyLight(false);
  return outcome;
}

}  // namespace zarv::engine
