// How the programs show what the engine reports: each kind of report as the box its users
// know (caption, icon, buttons), through the installed prompter, so a batch run prints it
// on stderr and a window asks with a message box.
#pragma once

#include "engine/foundation/log.h"
#include "platform/ui/prompt.h"
#include "tools/common/namespaces.h"

namespace zarv::tools {

inline constexpr const char* Z3dReadCaption = "z3d reading failed";
inline constexpr const char* Z3dWriteCaption = "z3d creation failed";
inline constexpr platform::PromptButtons Z3dErrorButtons = platform::PromptButtons::Cancel;
inline constexpr const char* ScriptErrorCaption = "Error";
inline constexpr platform::PromptButtons ScriptErrorButtons = platform::PromptButtons::Cancel;
inline constexpr const char* FatalErrorText = "Fatal Error occoured! ZARV will be closed.\r\n";

// The box a report is shown in.
platform::PromptMessage ReportBoxMessage(const engine::TReport& report);
// Shows the report's box; a fatal report then asks the program to quit.
void ShowReportBox(const engine::TReport& report);
// Makes the sink show every report in its box.
void ShowReportsInBoxes(engine::TLogSink& sink);

}  // namespace zarv::tools
