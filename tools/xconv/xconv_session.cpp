/*
 * Runs the per-file flow. ConvertFile clears the view, loads the X file into the session's Root,
 * hands the tree to AddDetails on request, flags a partial read, converts it to z3d, and passes
 * the report's problems and written files to the view. The busy light is set at the start and
 * turned off on both return paths. MakeDetailText hands the details to a callback in pieces, while
 * AddLogText and the default AddDetails feed whole lines to AddLogLine.
 */
#include "tools/xconv/xconv_session.h"

#include "engine/foundation/numbers.h"
#include "engine/foundation/strings.h"
#include "engine/meshformats/x_details.h"
#include "platform/fs/content_path.h"
#include "platform/ui/prompt.h"

namespace zarv::tools::xconv {

using namespace zarv::platform;

using namespace zarv::engine;

// Views that keep the whole log use this default, which adds every details line at once;
// ConsoleView overrides it to stream the pieces instead.
void TXConvView::AddDetails(const std::string& path, const TXFileData& root) {
  for (const std::string& line : DetailLines(path, root)) AddLogLine(line);
}

// The walk of DescribeTree, an object at a time.
void MakeDetailText(const std::string& path, const TXFileData& root,
                    const std::function<bool(std::string_view text)>& take) {
  // A false from take, for the header or for any object, ends the walk without the two closing
  // blank lines.
  if (!take("Object:            " + ExtractFileName(path) + "\r\n\r\n")) return;
  if (!DescribeTreeInPieces(root, " ", take)) return;
  take("\r\n\r\n");
}

void AddLogText(TXConvView& view, const std::string& text) {
  for (const std::string& line : SplitAtCrLf(text)) view.AddLogLine(line);
}

std::string ReadInPartText(const std::string& path, const TXFileData& root) {
  return "Warning: \"" + path + "\" was read only up to line " +
         IntToStr(static_cast<long long>(root.StopLine)) + " (" + root.StopReason +
         "); what came before it was converted.";
}

TConvertFileOutcome TXConvSession::ConvertFile(const std::string& path, const ConvertOptions& options,
                                               bool showDetails, TXConvView& view) {
  TConvertFileOutcome outcome;
  view.SetBusyLight(true);
  view.ClearLog();
  outcome.Loaded = LoadXFile(path, Root);
  if (!outcome.Loaded) {
    view.AddLogLine("Datei " + path + " konnte nicht geladen werden!");
    view.SetBusyLight(false);
    return outcome;
  }
  // The details come before any problem line, so the tree is shown even when the reading stopped
  // early.
  if (showDetails) view.AddDetails(path, *Root);
  // A non-empty StopReason alone marks the partial read; conversion still runs, but Succeeded is
  // then false.
  outcome.ReadInPart = !Root->StopReason.empty();
  if (outcome.ReadInPart) view.AddProblemLine(ReadInPartText(path, *Root));
  view.RepaintBusyLight();
  outcome.Converted = ConvertXToZ3d(Root.get(), path, options, &outcome.Report);
  if (!outcome.Converted) {
    view.AddProblemLine("Export of \"" + path + "\" failed: " + outcome.Report.Error);
    // The problem line goes out before the message box, so a console view has already reported the
    // error when the prompt appears.
    ShowMessageBox(PromptIcon::None, XConvApplicationTitle, XConvExportFailedText);
  }
  for (const std::string& problem : outcome.Report.Problems) view.AddProblemLine(problem);
  for (const std::string& written : outcome.Report.WrittenFiles) view.AddNoteLine("Written: " + written);
  view.SetBusyLight(false);
  return outcome;
}

}  // namespace zarv::tools::xconv
