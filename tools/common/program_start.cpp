#include "tools/common/program_start.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

#include "platform/ui/prompt.h"
#include "tools/common/namespaces.h"
#include "tools/common/qt_prompter.h"

namespace zarv::tools {

namespace {

QtPrompter& WindowPrompter() {
  static QtPrompter prompter;
  return prompter;
}

int ReportOptionsError(const char* argv0, const std::string& error) {
  const char* slash = std::strrchr(argv0, '/');
  std::fprintf(stderr, "%s: %s\n", slash ? slash + 1 : argv0, error.c_str());
  return 1;
}

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

bool HasNoWindowSwitch(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--no-window") == 0) return true;
  return false;
}

TCommonOptions StartProgramMode(const std::vector<std::string>& args, TProgramMode& mode) {
  TCommonOptions options = ParseCommonOptions(args);
  mode = options.NoWindow ? TProgramMode::NoWindow : TProgramMode::Window;
  ApplyCommonOptions(options);
  SetPrompter(mode == TProgramMode::NoWindow ? nullptr : &WindowPrompter());
  return options;
}

int RunProgram(int argc, char** argv, const std::string& applicationTitle, const BatchMain& batch,
               const WindowMain& window) {
  TProgramMode mode = TProgramMode::Window;
  if (HasNoWindowSwitch(argc, argv)) {
    TCommonOptions options = StartProgramMode(ProgramArguments(argc, argv), mode);
    if (!options.Error.empty()) return ReportOptionsError(argc > 0 ? argv[0] : "", options.Error);
    return batch(options);
  }
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName(FromWin1252(applicationTitle));
  TCommonOptions options = StartProgramMode(ProgramArguments(argc, argv), mode);
  if (!options.Error.empty()) return ReportOptionsError(argc > 0 ? argv[0] : "", options.Error);
  int status = window(app, options);
  SetPrompter(nullptr);
  return status;
}

}  // namespace zarv::tools
