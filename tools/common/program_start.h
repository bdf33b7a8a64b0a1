// The start of every program: the common options ("--no-window", "--log FILE"), the
// prompter that fits the mode, and the choice between a batch run and a window.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/command_line.h"
#include "tools/common/namespaces.h"

class QApplication;

namespace zarv::tools {

enum class TProgramMode { Window, NoWindow };

// argv[1..] as strings (UTF-8, as the system passes them).
std::vector<std::string> ProgramArguments(int argc, char** argv);
bool HasNoWindowSwitch(int argc, char** argv);

// Parses the common options, switches the log on when asked and installs the prompter
// of the mode: the stderr one for --no-window, Qt message boxes otherwise. An options
// error is left in options.Error.
TCommonOptions StartProgramMode(const std::vector<std::string>& args, TProgramMode& mode);

using BatchMain = std::function<int(const TCommonOptions& options)>;
using WindowMain = std::function<int(QApplication& app, const TCommonOptions& options)>;

// Runs the program: with --no-window `batch` runs without any QApplication (so no
// display is needed); otherwise a QApplication is made (it takes its own options off
// the command line first; `applicationTitle` is the name shown for the program) and
// `window` runs. A malformed command line prints the problem to stderr and gives exit
// status 1.
int RunProgram(int argc, char** argv, const std::string& applicationTitle, const BatchMain& batch,
               const WindowMain& window);

}  // namespace zarv::tools
