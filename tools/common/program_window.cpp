// The window half of the program start (program_start.h): it runs inside a program's
// window library, or in tests.
#include <QApplication>

#include <cstdio>
#include <cstring>

#include "platform/ui/prompt.h"
#include "tools/common/namespaces.h"
#include "tools/common/program_start.h"
#include "tools/common/qt_prompter.h"
#include "tools/common/report_boxes.h"

namespace zarv::tools {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

// A function-local static is built on first call and lives until the program exits, so the pointer
// handed to SetPrompter stays valid for the whole window run.
QtPrompter& WindowPrompter() {
  static QtPrompter prompter;
  return prompter;
}

}  // namespace

// A batch run returns StartBatchMode's options and setup instead. Only a window run applies the
// options here, turns every report into a box and installs the Qt prompter. mode is an
// out-parameter and is set before either path is taken.
TCommonOptions StartProgramMode(const std::vector<std::string>& args, TProgramMode& mode, TLogSink& sink) {
  TCommonOptions options = ParseCommonOptions(args);
  mode = options.NoWindow ? TProgramMode::NoWindow : TProgramMode::Window;
  if (mode == TProgramMode::NoWindow) return StartBatchMode(args, sink);
  ApplyCommonOptions(options, sink);
  ShowReportsInBoxes(sink);
  SetPrompter(&WindowPrompter());
  return options;
}

int RunProgram(int argc, char** argv, const TProgramInfo& program, const BatchMain& batch,
               const WindowMain& window) {
  if (const std::optional<int> status = AnswerHelpOrUsageProblem(program, ProgramArguments(argc, argv))) {
    return *status;
  }
  // Delegates to the title overload and wraps window so that it sees a copy of the options with
  // toolkit options taken out of Rest. The caller's options are not changed.
  return RunProgram(argc, argv, program.Title, batch, [&](QApplication& app, const TCommonOptions& options) {
    TCommonOptions own = options;
    own.Rest = WithoutToolkitOptions(options.Rest);
    return window(app, own);
  });
}

int RunProgram(int argc, char** argv, const std::string& applicationTitle, const BatchMain& batch,
               const WindowMain& window) {
  TProgramMode mode = TProgramMode::Window;
  // The program's log sink lives as long as the run; the engine reports through it.
  TLogSink sink;
  ScopedLogSink installed(sink);
  // The no-window switch is checked before any display check and before a QApplication exists, so
  // a batch run needs no display.
  if (HasNoWindowSwitch(argc, argv)) {
    TCommonOptions options = StartProgramMode(ProgramArguments(argc, argv), mode, sink);
    if (!options.Error.empty()) return ReportOptionsError(argc > 0 ? argv[0] : "", options.Error);
    return batch(options);
  }
  if (!HasDisplayFor(ProgramArguments(argc, argv))) {
    // strrchr finds the last '/', so "/usr/bin/tool" is reported as "tool". Without a slash the
    // whole argv[0] is used, and with no arguments the name is empty.
    const char* slash = argc > 0 ? std::strrchr(argv[0], '/') : nullptr;
    return ReportNoDisplay({slash ? slash + 1 : (argc > 0 ? argv[0] : ""), applicationTitle, "", nullptr});
  }
  // The application is built before StartProgramMode, so the boxes and prompter installed there
  // have an application to run in.
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName(FromWin1252(applicationTitle));
  TCommonOptions options = StartProgramMode(ProgramArguments(argc, argv), mode, sink);
  if (!options.Error.empty()) return ReportOptionsError(argc > 0 ? argv[0] : "", options.Error);
  int status = window(app, options);
  // Unhooks the function-local prompter before app is destroyed at the return.
  SetPrompter(nullptr);
  return status;
}

int RunWindowProgram(int argc, char** argv, const TProgramInfo& program, const WindowMain& window) {
  const BatchMain refuseBatch = [&](const TCommonOptions&) {
    std::fprintf(stderr, "%s: --no-window runs are the program's own, not its window library's\n",
                 program.Name.c_str());
    return 1;
  };
  return RunProgram(argc, argv, program, refuseBatch, window);
}

}  // namespace zarv::tools
