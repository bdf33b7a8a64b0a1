/*
 * Turns each engine report into the message box its topic calls for, choosing the icon, caption,
 * text and buttons. It also sets a log sink to show every report that way through whatever
 * prompter is current. A fatal report gets FatalErrorText put in front of its reason and, once its
 * box is answered, a quit request.
 */
#include "tools/common/report_boxes.h"

namespace zarv::tools {

using namespace zarv::platform;

using namespace zarv::engine;

PromptMessage ReportBoxMessage(const TReport& report) {
  switch (report.Topic) {
    case ReportTopic::Z3dRead:
      return {PromptIcon::Error, Z3dReadCaption, report.Reason, Z3dErrorButtons};
    case ReportTopic::Z3dWrite:
      return {PromptIcon::Error, Z3dWriteCaption, report.Reason, Z3dErrorButtons};
    case ReportTopic::ObjectSave:
      return {PromptIcon::Error, "Error", report.Reason, PromptButtons::Ok};
    case ReportTopic::Script:
      return {PromptIcon::Error, ScriptErrorCaption, report.Reason, ScriptErrorButtons};
    case ReportTopic::ScriptStackDump:
      // Either answer just closes the box.
      return {PromptIcon::Information, "Information", report.Reason, PromptButtons::OkIgnore};
    case ReportTopic::StreetCompile:
      // One button that ends the compile.
      return {PromptIcon::Error, "Error", report.Reason, PromptButtons::Cancel};
    case ReportTopic::Fatal:
      return {PromptIcon::Error, "Error", FatalErrorText + report.Reason, PromptButtons::Abort};
    case ReportTopic::Message:
      break;
  }
  // Message, and any topic that is not listed, gives a plain box with no icon and no caption and a
  // single Ok button.
  return {PromptIcon::None, "", report.Reason, PromptButtons::Ok};
}

void ShowReportBox(const TReport& report) {
  CurrentPrompter().ShowMessage(ReportBoxMessage(report));
  // The quit is asked for only after ShowMessage returns, so the fatal text is shown first. The
  // answer given in the box is not used.
  if (report.Topic == ReportTopic::Fatal) CurrentPrompter().RequestQuit();
}

void ShowReportsInBoxes(TLogSink& sink) {
  // Replaces any listener the sink already had.
  sink.Listener = ShowReportBox;
}

}  // namespace zarv::tools
