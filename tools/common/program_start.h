// The start of every program: the common options ("--no-window", "--log FILE"), the
// prompter that fits the mode, and the choice between a batch run and a window.
//
// A program file holds no window toolkit: its windows are in a shared library of their own
// (PROGRAM_window.so, see zarv_add_program), which it opens only to show a window. So
// --help, command-line problems and batch runs start as fast as any small program. The
// functions that take a WindowMain run inside that library (or a test) and are defined in
// zarv_tools_common; the others, in zarv_tools_start, need no toolkit.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/command_line.h"
#include "engine/foundation/log.h"
#include "tools/common/namespaces.h"

class QApplication;

namespace zarv::tools {

enum class TProgramMode { Window, NoWindow };

// argv[1..] as strings (UTF-8, as the system passes them).
std::vector<std::string> ProgramArguments(int argc, char** argv);
bool HasNoWindowSwitch(int argc, char** argv);

// Parses the common options, switches the program's log sink on when asked, makes it show
// the engine's reports in boxes and installs the prompter of the mode: the stderr one for
// --no-window, Qt message boxes otherwise. An options error is left in options.Error.
// (Window half.)
engine::TCommonOptions StartProgramMode(const std::vector<std::string>& args, TProgramMode& mode,
                                        engine::TLogSink& sink);
// The same for a batch run: the allocator set for it, the log, the stderr prompter.
engine::TCommonOptions StartBatchMode(const std::vector<std::string>& args, engine::TLogSink& sink);

using BatchMain = std::function<int(const engine::TCommonOptions& options)>;
using WindowMain = std::function<int(QApplication& app, const engine::TCommonOptions& options)>;

// Runs the program: with --no-window `batch` runs without any QApplication (so no
// display is needed); otherwise a QApplication is made (it takes its own options off
// the command line first; `applicationTitle` is the name shown for the program) and
// `window` runs. A malformed command line prints the problem to stderr and gives exit
// status 1.
int RunProgram(int argc, char** argv, const std::string& applicationTitle, const BatchMain& batch,
               const WindowMain& window);

// What a program tells about itself before any window toolkit object exists.
struct TProgramInfo {
  std::string Name;   // the program file's name, for messages ("ZarvXConv")
  std::string Title;  // the name shown for the program (Windows-1252)
  // The text "--help" prints: what the program does and every option it takes.
  std::string Usage;
  // Checks the program's own arguments (options.Rest, the toolkit's own options already
  // taken off in window mode): "" when they are fine, else the problem.
  std::function<std::string(const engine::TCommonOptions& options)> CheckArguments;
};

// The same, and first of all: "--help" or "-h" prints the usage on stdout and gives exit
// status 0; unknown options, malformed arguments and a log file that cannot be created
// are reported on stderr with a hint to --help and give exit status 1. None of this
// needs a display or makes any toolkit object.
int RunProgram(int argc, char** argv, const TProgramInfo& program, const BatchMain& batch,
               const WindowMain& window);

// What a program's main() calls: help, checks and batch runs here; a window through the
// program's window library, whose entry gets the whole command line. When the library
// cannot be opened, the problem is reported on stderr with exit status 1.
int RunProgram(int argc, char** argv, const TProgramInfo& program, const BatchMain& batch);
// The window library's side: the checks again (the library may be opened by anything),
// then the window. A --no-window command line is refused there with exit status 1.
int RunWindowProgram(int argc, char** argv, const TProgramInfo& program, const WindowMain& window);

// The entry every window library exports: extern "C" int ZarvRunWindow(int argc, char** argv).
inline constexpr const char* WindowEntryName = "ZarvRunWindow";
using WindowEntry = int (*)(int argc, char** argv);
// Where a program's window library is looked for, in order: beside the program file, then
// in lib/zarv under the folder above it (an installed tree).
std::vector<std::string> WindowLibraryCandidates(const std::string& programFile,
                                                 const std::string& programName);

// "" when the command line is fine for the program, else the problem: the common options,
// the program's own arguments (toolkit options taken off in window mode), the log file.
std::string CommandLineProblem(const TProgramInfo& program, const engine::TCommonOptions& options);
// Prints "PROGRAM: PROBLEM" and the hint to --help on stderr; returns exit status 1.
int ReportUsageProblem(const TProgramInfo& program, const std::string& problem);
// What every start does first: "--help" prints the usage (status 0), a command-line
// problem is reported (status 1); nothing when the run goes on.
std::optional<int> AnswerHelpOrUsageProblem(const TProgramInfo& program,
                                            const std::vector<std::string>& args);
// Prints "PROGRAM: ERROR" on stderr (the program's name from argv0); returns 1.
int ReportOptionsError(const char* argv0, const std::string& error);

// True when a window can be shown: an X or Wayland display is named, or the toolkit's
// platform is chosen (QT_QPA_PLATFORM or -platform). Without one the toolkit would abort.
bool HasDisplayFor(const std::vector<std::string>& args);
// Prints "PROGRAM: no display: set DISPLAY, or use --no-window for batch work"; returns 1.
int ReportNoDisplay(const TProgramInfo& program);

// The lines every usage text ends with: the common options.
std::string CommonOptionsHelp();
bool IsHelpRequest(const std::vector<std::string>& args);
// The window toolkit's own command-line options (such as "-platform NAME") are taken
// off: they are not the program's.
std::vector<std::string> WithoutToolkitOptions(const std::vector<std::string>& args);
// "" when `args` holds no option (an argument starting with '-'); else the problem
// ("unknown option -x"). After "--" every argument is a file.
std::string UnknownOptionProblem(const std::vector<std::string>& args);
// "" when the log file can be created or appended to; else the problem.
std::string LogFileProblem(const std::string& logFile);

}  // namespace zarv::tools
