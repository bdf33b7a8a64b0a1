#include "tools/xconv/xconv_session.h"

#include "engine/foundation/strings.h"
#include "engine/meshformats/x_details.h"
#include "platform/ui/prompt.h"

namespace zarv::tools::xconv {

void AddLogText(TXConvView& view, const std::string& text) {
  for (const std::string& line : SplitAtCrLf(text)) view.AddLogLine(line);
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
  if (showDetails)
    for (const std::string& line : DetailLines(path, *Root)) view.AddLogLine(line);
  view.RepaintBusyLight();
  outcome.Converted = ConvertXToZ3d(Root.get(), path, options, &outcome.Report);
  if (!outcome.Converted) ShowMessageBox(PromptIcon::None, XConvApplicationTitle, XConvExportFailedText);
  view.SetBusyLight(false);
  return outcome;
}

}  // namespace zarv::tools::xconv
